#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Helpers the stream server tests share: running the real ffmpeg/ffprobe,
// a bare socket client that speaks MMSH byte by byte, scratch folders.
namespace devstream::test {

struct ProcessResult {
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
    double seconds = 0; // wall time from start to exit
};

// Runs a program (no shell) and collects its output; kills it after `timeoutSeconds`.
ProcessResult runProcess(const std::vector<std::string> &argv, double timeoutSeconds);

// Where generated clips are cached between test runs (the build tree).
std::string mediaDir();

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// One frame or packet line of ffprobe's CSV output: stream index and time.
struct MediaTime {
    int stream = -1;
    double time = 0;
};
// Parses `ffprobe -show_entries frame=stream_index,pts_time -of csv=p=0` output
// (or packet=...), skipping lines without a time.
std::vector<MediaTime> parseTimes(const std::string &csv);
std::vector<double> timesOf(const std::vector<MediaTime> &times, int stream);

class RawClient {
public:
    enum class Result { Ok, Timeout, Closed };
    struct Chunk {
        char type = 0;
        uint16_t length = 0;
        uint32_t location = 0;
        uint8_t incarnation = 0;
        uint8_t afFlags = 0;
        std::vector<uint8_t> payload; // for $E: the 4-byte reason
    };

    ~RawClient();
    bool connect(const std::string &host, int port);
    bool send(const std::string &text);
    // The response head up to the blank line.
    std::optional<std::string> readHead(double timeoutSeconds);
    Result readExact(size_t count, std::vector<uint8_t> &out, double timeoutSeconds);
    Result readChunk(Chunk &chunk, double timeoutSeconds);
    // Everything until the server closes (or the time-out).
    Result readToEnd(std::vector<uint8_t> &out, double timeoutSeconds);

private:
    Result fill(double timeoutSeconds);
    int m_fd = -1;
    std::vector<uint8_t> m_buffer;
};

// Requests as FFmpeg's mmsh client words them.
std::string describeRequest(const std::string &path, int port);
std::string playRequest(const std::string &path, int port, uint32_t streamTimeMs = 0);

// A header value from a response head ("" when absent).
std::string headerValue(const std::string &head, const std::string &name);

} // namespace devstream::test
