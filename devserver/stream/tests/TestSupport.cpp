/*
 * Runs helper programs under a deadline, makes scratch folders that are removed on destruction,
 * parses CSV time lists and response heads, and drives a bare socket client. runProcess spawns
 * without a shell and reads both output pipes with poll until both reach end of file, killing the
 * child once the deadline passes. RawClient keeps one socket and one byte buffer. fill appends
 * what a single recv returns, and readHead, readExact, readChunk and readToEnd each take their
 * bytes off the front of that buffer, so bytes received past one reply stay for the next call.
 * connect has to succeed before any send or read.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace devstream::test {

namespace {
using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, clamped at 0 so a passed deadline makes poll return at
// once instead of receiving a negative timeout, which would mean waiting forever.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}
} // namespace

ProcessResult runProcess(const std::vector<std::string> &argv, double timeoutSeconds)
{
    ProcessResult result;
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions below copy the
    // write ends to descriptors 1 and 2, and those copies do not carry close-on-exec.
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    // argv is copied because posix_spawnp wants non-const char pointers; args must outlive the
    // spawn call, argv must not be empty since cargs[0] names the program, and the trailing
    // nullptr ends the list.
    std::vector<std::string> args = argv;
    std::vector<char *> cargs;
    for (std::string &a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so a child that reads input sees end of file instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // Both the reported seconds and the deadline count from before the spawn.
    const auto started = Clock::now();
    pid_t pid = -1;
    // posix_spawnp searches PATH and returns an error number instead of setting errno, hence
    // strerror(rc) below.
    const int rc = ::posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ);
    // After the actions are freed the parent closes its copies of the write ends; each pipe then
    // reaches end of file as soon as the child's copies close.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        result.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }

    // The deadline is counted from the start, e.g. timeoutSeconds 2.5 gives started + 2500 ms.
    const auto deadline = started + std::chrono::milliseconds(int64_t(timeoutSeconds * 1000));
    pollfd fds[2] = { { outPipe[0], POLLIN, 0 }, { errPipe[0], POLLIN, 0 } };
    std::string *sinks[2] = { &result.out, &result.err };
    // Number of pipes not yet at end of file; the loop ends when both are closed, or when a whole
    // second passes after the kill with nothing ready.
    int open = 2;
    bool killed = false;
    char buffer[8192];
    while (open > 0) {
        // After the kill each poll waits at most one second, so pipes that stay open cannot hold
        // the loop forever.
        const int wait = killed ? 1000 : remainingMs(deadline);
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        // poll returned 0: the wait ran out with neither pipe ready.
        if (ready == 0) {
            if (killed)
                break;
            // Out of time: end the program we started.
            ::kill(pid, SIGKILL);
            killed = true;
            result.timedOut = true;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR count too, so a hung-up pipe is read once more; that read
            // returns 0 or -1 and retires the descriptor.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Pipes still open here are those left when the loop stopped after the kill.
    for (auto &fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    // waitpid blocks until the child exits, which also reaps it.
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A child ended by a signal, including the time-out kill, reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A build-time definition of the folder wins; otherwise it is a fixed name under the system
// temporary folder.
std::string mediaDir()
{
#ifdef DEVSTREAM_TEST_MEDIA_DIR
    return DEVSTREAM_TEST_MEDIA_DIR;
#else
    return (std::filesystem::temp_directory_path() / "devstream-test-media").string();
#endif
}

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place; on failure m_path stays empty and the
    // destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "devstream-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload of remove_all reports failure through ec, so the destructor does not
    // throw.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

std::vector<MediaTime> parseTimes(const std::string &csv)
{
    std::vector<MediaTime> times;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        // Each line is "stream,time"; everything after the first comma is the time. "1,0.040000"
        // gives {1, 0.04}; "0,N/A" is skipped because 'N' is not allowed, and a line without a
        // comma is skipped. '\r' is allowed so CRLF output still parses.
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const std::string time = line.substr(comma + 1);
        if (time.empty() || time.find_first_not_of("0123456789.-\r") != std::string::npos)
            continue;
        // atoi yields 0 for a stream field that is not a number.
        times.push_back({ std::atoi(line.substr(0, comma).c_str()), std::atof(time.c_str()) });
    }
    return times;
}

// Keeps the times of one stream index in their original order.
std::vector<double> timesOf(const std::vector<MediaTime> &times, int stream)
{
    std::vector<double> out;
    for (const MediaTime &t : times)
        if (t.stream == stream)
            out.push_back(t.time);
    return out;
}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Only dotted IPv4 text is accepted; a host name such as "localhost" fails inet_pton and connect
// returns false.
bool RawClient::connect(const std::string &host, int port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (m_fd < 0 || ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return false;
    return ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

bool RawClient::send(const std::string &text)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE; a
    // partial send counts as failure and is not retried.
    return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

RawClient::Result RawClient::fill(double timeoutSeconds)
{
    // One poll and at most one recv: no data in time or a poll error gives Timeout, recv of 0
    // (peer closed) or an error gives Closed, otherwise up to 16384 bytes are appended.
    pollfd pfd { m_fd, POLLIN, 0 };
    const int ready = ::poll(&pfd, 1, int(timeoutSeconds * 1000));
    if (ready <= 0)
        return Result::Timeout;
    uint8_t buffer[16384];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return Result::Closed;
    m_buffer.insert(m_buffer.end(), buffer, buffer + n);
    return Result::Ok;
}

std::optional<std::string> RawClient::readHead(double timeoutSeconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(int64_t(timeoutSeconds * 1000));
    for (;;) {
        // The whole buffer is searched again on each pass. The returned head keeps the last header
        // line's CRLF but not the blank line; all four bytes of "\r\n\r\n" are removed, and any
        // body bytes after them stay buffered.
        const std::string text(m_buffer.begin(), m_buffer.end());
        const size_t end = text.find("\r\n\r\n");
        if (end != std::string::npos) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(end + 4));
            return text.substr(0, end + 2);
        }
        // All fills share one deadline; the milliseconds left are turned back into seconds for
        // fill.
        if (fill(remainingMs(deadline) / 1000.0) != Result::Ok)
            return std::nullopt;
    }
}

RawClient::Result RawClient::readExact(size_t count, std::vector<uint8_t> &out, double timeoutSeconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(int64_t(timeoutSeconds * 1000));
    // On failure the buffer is left as it is, so bytes already received are kept; a count of 0
    // returns Ok with an empty out.
    while (m_buffer.size() < count) {
        const Result r = fill(remainingMs(deadline) / 1000.0);
        if (r != Result::Ok)
            return r;
    }
    out.assign(m_buffer.begin(), m_buffer.begin() + long(count));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(count));
    return Result::Ok;
}

RawClient::Result RawClient::readChunk(Chunk &chunk, double timeoutSeconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(int64_t(timeoutSeconds * 1000));
    std::vector<uint8_t> prefix;
    // Frame prefix: '$', a type byte, then a 16-bit little-endian length; bytes '$', 'X', 0x0C,
    // 0x00 give length 12. The prefix read gets the full timeout, and the body read only what is
    // left of the deadline.
    if (const Result r = readExact(4, prefix, timeoutSeconds); r != Result::Ok)
        return r;
    // The chunk is reset only after the prefix arrives, so a time-out before that leaves the
    // caller's chunk as it was.
    chunk = Chunk();
    if (prefix[0] != '$')
        return Result::Closed; // not a chunk: treat as broken framing
    chunk.type = char(prefix[1]);
    chunk.length = uint16_t(prefix[2] | (prefix[3] << 8));
    std::vector<uint8_t> rest;
    if (const Result r = readExact(chunk.length, rest, remainingMs(deadline) / 1000.0); r != Result::Ok)
        return r;
    // Types 'E' and 'C' carry only a payload of length bytes.
    if (chunk.type == 'E' || chunk.type == 'C') {
        chunk.payload = rest;
        return Result::Ok;
    }
    // Every other type starts with 8 bytes: a 32-bit little-endian location (05 00 00 00 gives 5),
    // incarnation, flags, then the length again, which must match the prefix. The payload is the
    // remaining length - 8 bytes.
    if (rest.size() < 8)
        return Result::Closed;
    chunk.location = uint32_t(rest[0] | (rest[1] << 8) | (rest[2] << 16) | (uint32_t(rest[3]) << 24));
    chunk.incarnation = rest[4];
    chunk.afFlags = rest[5];
    const uint16_t repeated = uint16_t(rest[6] | (rest[7] << 8));
    if (repeated != chunk.length)
        return Result::Closed;
    chunk.payload.assign(rest.begin() + 8, rest.end());
    return Result::Ok;
}

// fill is called until it fails: Closed when the server closed, Timeout when it still held the
// connection at the deadline. out receives every buffered byte, including those earlier reads left
// behind; its old contents are dropped by the swap and clear.
RawClient::Result RawClient::readToEnd(std::vector<uint8_t> &out, double timeoutSeconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(int64_t(timeoutSeconds * 1000));
    for (;;) {
        const Result r = fill(remainingMs(deadline) / 1000.0);
        if (r != Result::Ok) {
            out.swap(m_buffer);
            m_buffer.clear();
            return r;
        }
    }
}

// path is given without its leading slash; only the port in Host varies.
std::string describeRequest(const std::string &path, int port)
{
    return "GET /" + path
        + " HTTP/1.1\r\nRange: bytes=0-\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
          "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:"
        + std::to_string(port)
        + "\r\nPragma: "
          "no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,max-duration=0\r\n"
          "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nConnection: Close\r\n\r\n";
}

// streamTimeMs is written in decimal right before "Connection", e.g. 1500 gives
// "stream-time=1500Connection: Close".
std::string playRequest(const std::string &path, int port, uint32_t streamTimeMs)
{
    // The last Pragma runs into the next header, as FFmpeg sends it.
    return "GET /" + path
        + " HTTP/1.1\r\nRange: bytes=0-\r\nConnection: close\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
          "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:"
        + std::to_string(port)
        + "\r\nPragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
          "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nPragma: stream-switch-count=2\r\n"
          "Pragma: stream-switch-entry=ffff:1:0 ffff:2:0 \r\nPragma: no-cache,rate=1.000000,stream-time="
        + std::to_string(streamTimeMs) + "Connection: Close\r\n\r\n";
}

// The first line that begins with "name:", compared without regard to case, gives the value with
// leading spaces and trailing spaces or CR removed; since the colon is part of the key,
// "Content-Type" does not match "Content-Type-X:". A header that is present but empty also gives
// "".
std::string headerValue(const std::string &head, const std::string &name)
{
    std::istringstream in(head);
    std::string line;
    std::string key = name + ":";
    while (std::getline(in, line)) {
        if (line.size() >= key.size() && strncasecmp(line.c_str(), key.c_str(), key.size()) == 0) {
            std::string value = line.substr(key.size());
            while (!value.empty() && (value.front() == ' '))
                value.erase(value.begin());
            while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                value.pop_back();
            return value;
        }
    }
    return {};
}

} // namespace devstream::test
