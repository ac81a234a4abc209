#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace devstream {
class PushFeed;
class StreamServer;
} // namespace devstream

// The devserver's view of the stream server: which paths exist, the
// addresses handed to the client, and the stream faults. Built without the
// stream library (or started with streams off) it still forms the same
// addresses; nothing answers on them then.
namespace devsrv {

class Streams {
public:
    Streams(std::string host, int port, std::string mediaDir, bool serve);
    ~Streams();

    static std::string livePath(const std::string &slug);
    static std::string rerunPath(const std::string &slug, int part);
    static std::string titlePath(const std::string &slug);

    void addLive(const std::string &slug, const std::string &label);
    void addRerun(const std::string &slug, int part, const std::string &label, int seconds);
    // A Go Live publishing point: viewers of `path` get what is pushed into `feed`.
    void addPushFeed(const std::string &path, std::shared_ptr<devstream::PushFeed> feed);
    // A video-on-demand title: a finite, seekable file.
    void addTitle(const std::string &slug, const std::string &label, int seconds);
    // A video-on-demand title played from an uploaded ASF file; false (with
    // `error`) when the stream server cannot play it.
    bool addTitleFile(const std::string &slug, const std::string &file, std::string &error);

    // Starts the stream server when serving; true when nothing failed.
    bool start(std::string &error);
    void stop();
    bool serving() const;
    int port() const { return m_port; }

    // The address handed out for a path: our own server's, or the outside
    // server's address set for that path.
    std::string mmsAddress(const std::string &path) const;
    void setOutside(const std::string &path, const std::string &address);
    std::string httpAddress(const std::string &path) const;

    // One line per stream request and finished connection, from serving threads.
    void setLog(std::function<void(const std::string &)> log);

    // mode: "none", "stall", "close" or "refuse"; path "" = every path.
    bool setFault(const std::string &path, const std::string &mode);

private:
    std::string m_host;
    int m_port;
    std::string m_mediaDir;
    std::map<std::string, std::string> m_outside;
    bool m_serve;
    bool m_started = false;
    struct ServerDeleter {
        void operator()(devstream::StreamServer *server) const;
    };
    std::unique_ptr<devstream::StreamServer, ServerDeleter> m_server;
};

} // namespace devsrv
