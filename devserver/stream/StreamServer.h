#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The streaming side of the local demo network: serves Windows Media (ASF)
// content the way a Windows Media server does, on one port, to as many
// viewers as connect:
//   - live channels: an endless stream paced at real time, every viewer
//     joining at the live edge; spoken as MMSH (mms:// rewritten to mmsh://
//     by players) and as plain HTTP ASF on the same path;
//   - files: finite, seekable ASF (re-run parts, video on demand).
// Test clips are made with ffmpeg into a media folder the first time they
// are needed (MediaLibrary).
namespace devstream {

class PushFeed;

enum class Fault {
    None,
    Stall, // stop sending data but keep connections open
    CloseMidway, // close every connection after a few seconds of data
    Refuse, // refuse new connections (answer 503)
};

class StreamServer {
public:
    // mediaDir holds (or receives) the generated clips.
    StreamServer(std::string bindAddress, int port, std::string mediaDir);
    ~StreamServer();
    StreamServer(const StreamServer &) = delete;
    StreamServer &operator=(const StreamServer &) = delete;

    // path like "live/velmar1"; label is drawn into the picture (channel name).
    void addLiveChannel(const std::string &path, const std::string &label);
    // The same with a loop of `loopSeconds` (default 16 s).
    void addLiveChannel(const std::string &path, const std::string &label, int loopSeconds);
    // path like "rerun/velmar1_3_20_1.asf"; a finite clip of about `seconds`.
    void addFile(const std::string &path, const std::string &label, int seconds);
    // A publishing point: viewers of `path` get what is pushed into `feed`
    // (live, from its newest key frame), or 404 while nothing is pushed.
    void addPushFeed(const std::string &path, std::shared_ptr<PushFeed> feed);
    // An existing ASF file (an uploaded clip) served as a finite, seekable
    // file; false (with *error) when it is not an ASF file the server can play.
    bool addAsfFile(const std::string &path, const std::string &file, std::string *error);

    // Generates missing clips, then listens. False (with error()) on failure.
    bool start();
    void stop();
    std::string error() const;
    int port() const;

    // "mms://host:port/path" and "http://host:port/path" for a path added above.
    std::string mmsAddress(const std::string &path) const;
    std::string httpAddress(const std::string &path) const;

    // A fault set for "" applies to every path and clears the per-path ones.
    // Stall and CloseMidway act on running connections too: a stalled one
    // has its response and ASF header but no data (a live one resumes at the
    // live edge when the fault is lifted); a CloseMidway one is closed after
    // about 3 s of media, without the end-of-stream chunk.
    void setFault(const std::string &path, Fault fault); // path "" = every path

    // The clip file serving a path (after start()), "" if unknown.
    std::string mediaFile(const std::string &path) const;
    // One line per request and per finished connection, from the serving threads.
    void setLog(std::function<void(const std::string &)> log);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace devstream
