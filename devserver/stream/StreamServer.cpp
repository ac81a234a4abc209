/*
 * Serves test streams to media players over plain HTTP and MMSH from sources keyed by path. These
 * are live channels looped on a shared clock, on-demand files, and publishing points fed by a
 * PushFeed. start readies every clip, binds the socket and runs an accept thread that gives each
 * connection its own thread. serve reads one request head, picks the source and a way to send it,
 * then paces packets through a Sink while rereading the fault from setFault. A fault change or
 * stop bumps faultGeneration under the one mutex and notifies changed, so paced waits wake early;
 * stop also wakes the accept thread through a pipe and joins every thread.
 */
#include "StreamServer.h"

#include "AsfClip.h"
#include "HttpRequest.h"
#include "MediaLibrary.h"
#include "MmshChunk.h"
#include "PushFeed.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace devstream {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Loop length, in seconds, when addLiveChannel is given none.
constexpr int kDefaultLoopSeconds = 16;
// Sent as the Server header of every response.
constexpr const char *kServerName = "Cougar/9.01.01.3814";
// How much media a connection gets once CloseMidway is on before it is cut.
constexpr int64_t kCloseMidwayMs = 3000;
// On-demand MMSH runs this far ahead of real time on top of the preroll, so
// a player fills its buffer at once and a short clip arrives whole.
constexpr int64_t kOnDemandLeadMs = 2000;
// A request head must arrive in full within this time and size, or the connection closes without a
// reply.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
constexpr size_t kMaxRequestHead = 64 * 1024;
// A send blocked this long fails, so a viewer that stops reading ends its connection instead of
// holding its thread.
constexpr int kSendTimeoutSeconds = 20;

// One served path. For a made clip prepare fills file, clip and header; for a push only feed is
// set and the header comes from the feed.
struct Source {
    std::string path;
    std::string label;
    int seconds = 0;
    bool live = false;
    bool external = false; // a file of someone else's (an uploaded clip): never made, never deleted
    std::string file;
    std::shared_ptr<AsfClip> clip;
    std::vector<uint8_t> header; // the ASF header as served (broadcast for live)
    std::shared_ptr<PushFeed> feed; // a publishing point: what its encoder pushes
};

// Loops until every byte is out, retrying after EINTR. MSG_NOSIGNAL turns a closed peer into a
// failure instead of SIGPIPE, and a zero or failed send, a send timeout included, gives false.
bool sendAll(int fd, const void *data, size_t length)
{
    const char *p = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

bool sendAll(int fd, const std::string &text)
{
    return sendAll(fd, text.data(), text.size());
}
bool sendAll(int fd, const std::vector<uint8_t> &bytes)
{
    return sendAll(fd, bytes.data(), bytes.size());
}

// Strips every leading '/', so "/live/x" and "live/x" name the same source; "/" gives "", which
// setFault takes for all paths.
std::string normalizePath(std::string path)
{
    while (!path.empty() && path.front() == '/')
        path.erase(path.begin());
    return path;
}

// The current time in UTC in HTTP date form, for the Date header.
std::string httpDate()
{
    char buffer[64];
    const time_t now = time(nullptr);
    struct tm tm { };
    gmtime_r(&now, &tm);
    strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buffer;
}

// "host:port" of the peer in numeric form, or "?" when it cannot be read; used only to label log
// lines.
std::string peerName(int fd)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return "?";
    char host[NI_MAXHOST], port[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&address), length, host, sizeof host, port, sizeof port,
            NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return "?";
    return std::string(host) + ":" + port;
}

} // namespace

// Holds all server state shared by the caller, the accept thread and every connection thread; the
// maps, flags, log and connection list are read and changed under mutex.
struct StreamServer::Impl {
    void add(const std::shared_ptr<Source> &source);

    // One accepted socket and its thread; finished is the thread's last step, so reapFinished can
    // join it promptly.
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> finished { false };
    };

    // Why a paced wait ended.
    enum class Wake { Due, Changed, Stopping };

    // The packets a connection writes: $D chunks for MMSH, bare packets for HTTP.
    struct Sink {
        Sink(int socket, bool framed) : fd(socket), mmsh(framed) { }
        int fd;
        bool mmsh;
        uint8_t afCounter = 0;
        uint64_t packets = 0;
        std::vector<uint8_t> buffer;
        // Counts every packet tried, sent or not. An MMSH packet is wrapped in a $D chunk whose AF
        // flags are afCounter, which wraps from 255 to 0; buffer is reused between chunks.
        bool packet(uint32_t location, const uint8_t *data, size_t length)
        {
            ++packets;
            if (!mmsh)
                return sendAll(fd, data, length);
            buffer.clear();
            MmshChunk::appendData(buffer, location, afCounter++, data, length);
            return sendAll(fd, buffer);
        }
    };

    std::string bindAddress;
    int requestedPort = 0;
    std::string mediaDir;

    mutable std::mutex mutex;
    std::condition_variable changed; // a fault changed or the server is stopping
    std::map<std::string, std::shared_ptr<Source>> sources;
    std::vector<std::string> order;
    // A per-path fault overrides allFault; setFault with an empty path replaces allFault and
    // clears every per-path fault.
    std::map<std::string, Fault> faults;
    Fault allFault = Fault::None;
    // Bumped by every setFault and by stop; a paced wait compares it with the value read alongside
    // the fault.
    uint64_t faultGeneration = 0;
    bool running = false;
    bool stopping = false;
    std::string error;
    std::function<void(const std::string &)> log;
    std::list<std::unique_ptr<Connection>> connections;

    int listenFd = -1;
    // A pipe whose read end the accept loop polls, so stop can wake it at once with one byte.
    int wakeRead = -1, wakeWrite = -1;
    int boundPort = 0;
    std::thread acceptThread;
    // Set by start; every live channel measures its place in its loop from here.
    Clock::time_point epoch;
    // Used only under mutex, in clientId.
    std::mt19937 rng { std::random_device {}() };

    // The log function is copied under the lock and called outside it, so a slow log does not hold
    // mutex.
    void say(const std::string &line)
    {
        std::function<void(const std::string &)> sink;
        {
            std::lock_guard lock(mutex);
            sink = log;
        }
        if (sink)
            sink(line);
    }

    // Makes (if needed) and reads the clip of one source. Runs without the lock.
    bool prepare(Source &source, std::string *why)
    {
        // A publishing point has nothing to make; its header comes from the push.
        if (source.feed)
            return true;
        // A caller's file is only opened, never made, and is served with its own header as on
        // demand.
        if (source.external) {
            source.clip = AsfClip::open(source.file, false, why);
            if (!source.clip)
                return false;
            source.header = source.clip->header();
            if (source.header.size() > MmshChunk::kMaxPayload) {
                if (why)
                    *why = source.file + ": ASF header too large for one $H chunk";
                return false;
            }
            return true;
        }
        MediaLibrary library(mediaDir);
        const std::string &name = source.path;
        // Two attempts: a cached clip that does not open is deleted and made again by ensureClip;
        // a second failure ends with the open error.
        for (int attempt = 0; attempt < 2; ++attempt) {
            source.file = library.ensureClip(name, source.label, source.seconds, why);
            if (source.file.empty())
                return false;
            std::string openError;
            source.clip = AsfClip::open(source.file, source.live, &openError);
            if (source.clip)
                break;
            // A damaged cached clip is made again once.
            std::remove(source.file.c_str());
            if (why)
                *why = openError;
        }
        if (!source.clip)
            return false;
        // Live channels serve the broadcast form of the header, files the header as it is.
        source.header = source.live ? source.clip->broadcastHeader() : source.clip->header();
        // A header over kMaxPayload does not fit one $H chunk, so the source is refused.
        if (source.header.size() > MmshChunk::kMaxPayload) {
            if (why)
                *why = source.file + ": ASF header too large for one $H chunk";
            return false;
        }
        return true;
    }

    // A source added while serving; a failure shows in error().
    bool prepareLate(Source &source)
    {
        // On failure the source is not added, and error keeps only the latest such failure.
        std::string why;
        if (prepare(source, &why))
            return true;
        std::lock_guard lock(mutex);
        error = "/" + source.path + ": " + why;
        return false;
    }

    // Exact path first, then each shorter prefix before a '/', longest first. "live/news/News
    // Channel" tries "live/news", then "live"; the loop stops before a slash at position 0, so the
    // empty prefix is never tried.
    std::shared_ptr<Source> find(const std::string &path)
    {
        std::lock_guard lock(mutex);
        if (const auto it = sources.find(path); it != sources.end())
            return it->second;
        // Players may add a description after the stream's own path
        // ("live/news/News Channel"): the longest stream path before it wins.
        for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
             slash = path.rfind('/', slash - 1)) {
            if (const auto it = sources.find(path.substr(0, slash)); it != sources.end())
                return it->second;
        }
        return nullptr;
    }

    // The generation is read under the same lock as the fault, so a sleepUntil given it wakes on
    // any later change.
    std::pair<Fault, uint64_t> faultFor(const std::string &path)
    {
        std::lock_guard lock(mutex);
        const auto it = faults.find(path);
        return { it != faults.end() ? it->second : allFault, faultGeneration };
    }

    bool isStopping()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Sleeps until `when`, waking early when a fault changes after `generation`
    // was read or when the server stops.
    Wake sleepUntil(Clock::time_point when, uint64_t generation)
    {
        // The predicate is checked before waiting, so a change between faultFor and this call is
        // not missed.
        std::unique_lock lock(mutex);
        changed.wait_until(lock, when, [&] { return stopping || faultGeneration != generation; });
        if (stopping)
            return Wake::Stopping;
        return faultGeneration != generation ? Wake::Changed : Wake::Due;
    }

    // Binds the first address from getaddrinfo that accepts bind and listen. An empty bindAddress
    // means every local address; port 0 takes a free port, and boundPort records the one bound.
    bool listen()
    {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo *found = nullptr;
        const std::string port = std::to_string(requestedPort);
        const int rc = ::getaddrinfo(
            bindAddress.empty() ? nullptr : bindAddress.c_str(), port.c_str(), &hints, &found);
        if (rc != 0) {
            error = "cannot resolve " + bindAddress + ": " + gai_strerror(rc);
            return false;
        }
        std::string why = "no address";
        for (addrinfo *ai = found; ai; ai = ai->ai_next) {
            const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
            if (fd < 0) {
                why = std::strerror(errno);
                continue;
            }
            // SO_REUSEADDR lets a restarted server bind the port while old connections linger in
            // TIME_WAIT.
            const int one = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
                why = std::strerror(errno);
                ::close(fd);
                continue;
            }
            sockaddr_storage bound {};
            socklen_t length = sizeof bound;
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
            // Reads the port for whichever family was bound; both fields are in network byte
            // order.
            boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 &>(bound).sin6_port)
                                                    : ntohs(reinterpret_cast<sockaddr_in &>(bound).sin_port);
            listenFd = fd;
            break;
        }
        ::freeaddrinfo(found);
        if (listenFd < 0) {
            error = "cannot listen on " + bindAddress + ":" + port + ": " + why;
            return false;
        }
        return true;
    }

    // Finished connections are moved out under the lock and joined after it, so mutex is not held
    // during a join.
    void reapFinished()
    {
        std::list<std::unique_ptr<Connection>> done;
        {
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                if ((*it)->finished) {
                    done.push_back(std::move(*it));
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto &connection : done)
            connection->thread.join();
    }

    void acceptLoop()
    {
        for (;;) {
            // The 500 ms timeout reaps finished connections even when no one connects; the wake
            // pipe ends the wait at once on stop.
            pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
            ::poll(fds, 2, 500);
            reapFinished();
            if (isStopping())
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // TCP_NODELAY sends small chunks without delay, and the send timeout ends a connection
            // whose viewer stopped reading.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const timeval sendTimeout { kSendTimeoutSeconds, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

            // The stopping check and the insert share one lock, so no connection starts after stop
            // has set stopping.
            std::lock_guard lock(mutex);
            if (stopping) {
                ::close(fd);
                return;
            }
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            Connection *raw = connection.get();
            connections.push_back(std::move(connection));
            // The thread starts after the Connection is in the list; raw stays valid until
            // reapFinished or stop has joined the thread.
            raw->thread = std::thread([this, raw] { runConnection(raw); });
        }
    }

    void runConnection(Connection *connection)
    {
        const std::string peer = peerName(connection->fd);
        std::string outcome;
        try {
            // Exceptions from serve are caught here, because one escaping a std::thread function
            // would end the whole program.
            outcome = serve(connection->fd, peer);
        } catch (const std::exception &e) {
            outcome = std::string("failed: ") + e.what();
        }
        {
            // The socket is closed under mutex, where stop reads fd, so stop never shuts down a
            // closed and reused descriptor.
            std::lock_guard lock(mutex);
            ::shutdown(connection->fd, SHUT_RDWR);
            ::close(connection->fd);
            connection->fd = -1;
        }
        if (!outcome.empty())
            say(peer + " " + outcome);
        // Set last, so reapFinished joins only a thread with nothing left to do.
        connection->finished = true;
    }

    // Reads until a blank line (CRLF or bare LF) within kRequestTimeout overall. A timeout, a head
    // over about kMaxRequestHead, a closed peer or an error gives nothing.
    std::optional<std::string> readHead(int fd)
    {
        std::string head;
        const auto deadline = Clock::now() + kRequestTimeout;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.find("\n\n") == std::string::npos) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || head.size() > kMaxRequestHead)
                return std::nullopt;
            pollfd pfd { fd, POLLIN, 0 };
            const int ready = ::poll(&pfd, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return std::nullopt;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            head.append(buffer, size_t(n));
        }
        return head;
    }

    uint32_t clientId()
    {
        std::lock_guard lock(mutex);
        return uint32_t(rng() & 0x7FFFFFFF);
    }

    // Tells the player whether it gets a broadcast or a seekable file; Content-Length is given
    // only when the body size is known, as for a Describe.
    std::string mmshHead(const std::string &contentType, bool live, std::optional<size_t> length)
    {
        std::string head = "HTTP/1.0 200 OK\r\n"
                           "Content-Type: "
            + contentType
            + "\r\n"
              "Server: "
            + kServerName + "\r\nDate: " + httpDate() + "\r\n";
        if (length)
            head += "Content-Length: " + std::to_string(*length) + "\r\n";
        head += "Cache-Control: no-cache\r\n"
                "Pragma: no-cache, client-id="
            + std::to_string(clientId()) + ", features=\"" + (live ? "broadcast" : "seekable,stridable")
            + "\", timeout=60000\r\n\r\n";
        return head;
    }

    static std::string simpleResponse(
        int status, const std::string &reason, const std::string &body, const std::string &extra = {})
    {
        return "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nServer: " + kServerName
            + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size())
            + "\r\nCache-Control: no-cache\r\n" + extra + "\r\n" + body;
    }

    // Sources in the order they were first added, each marked push, live or file.
    std::string indexText()
    {
        std::lock_guard lock(mutex);
        std::string text = "Kestrel devserver streams\n";
        for (const std::string &path : order)
            text += std::string(sources[path]->feed ? "push "
                            : sources[path]->live   ? "live "
                                                    : "file ")
                + "/" + path + "\n";
        return text;
    }

    // Serves one request; returns a line for the log.
    std::string serve(int fd, const std::string &peer)
    {
        // A head that never arrives is not logged: the empty outcome makes runConnection skip the
        // log line.
        const std::optional<std::string> head = readHead(fd);
        if (!head)
            return {};
        const std::optional<HttpRequest> request = HttpRequest::parse(*head);
        if (!request) {
            sendAll(fd, simpleResponse(400, "Bad Request", "bad request\n"));
            return "bad request";
        }
        const bool mmsh = request->isMmsh();
        const bool play = request->isMmshPlay();
        const bool headOnly = request->method() == "HEAD";
        std::string what = peer + " " + request->method() + " /" + request->path()
            + (mmsh ? (play ? " (MMSH play" : " (MMSH describe") : " (HTTP");
        // Only an MMSH Play with a nonzero start time, or a plain HTTP request with a nonzero
        // range start, adds its position to the log line.
        if (const auto time = request->streamTime(); play && time && *time > 0)
            what += " from " + std::to_string(*time) + " ms";
        if (const auto range = request->byteRange(); !mmsh && range && range->first > 0)
            what += " from byte " + std::to_string(range->first);
        say(what + ")");
        // With DEVSTREAM_TRACE set, the whole request head is logged too.
        if (std::getenv("DEVSTREAM_TRACE"))
            say("request head:\n" + *head);

        if (request->method() != "GET" && !headOnly) {
            sendAll(fd, simpleResponse(405, "Method Not Allowed", "only GET\n", "Allow: GET, HEAD\r\n"));
            return "405";
        }
        // "/list" is the machine's status page, which the servers monitor opens.
        if (request->path().empty() || request->path() == "list") {
            sendAll(fd, simpleResponse(200, "OK", indexText()));
            return "index";
        }
        const std::shared_ptr<Source> source = find(request->path());
        if (!source) {
            sendAll(fd, simpleResponse(404, "Not Found", "no stream at /" + request->path() + "\n"));
            return "404 /" + request->path();
        }
        // Refuse turns away only new requests; connections already streaming read only Stall and
        // CloseMidway in their loops.
        if (faultFor(source->path).first == Fault::Refuse) {
            sendAll(fd, simpleResponse(503, "Service Unavailable", "the server refuses new viewers\n"));
            return "503 (refusing) /" + source->path;
        }

        if (source->feed)
            return servePushed(fd, *source, mmsh, play, headOnly);
        // MMSH without Play is a Describe: the header chunk with its length, then the connection
        // closes.
        if (mmsh && !play) {
            const std::vector<uint8_t> chunk = MmshChunk::header(source->header);
            if (sendAll(fd, mmshHead("application/vnd.ms.wms-hdr.asfv1", source->live, chunk.size()))
                && !headOnly)
                sendAll(fd, chunk);
            return "described /" + source->path;
        }
        // MMSH Play: the header chunk, then paced $D chunks, with no length since the body ends
        // when the stream does.
        if (mmsh) {
            if (!sendAll(fd, mmshHead("application/x-mms-framed", source->live, std::nullopt))
                || !sendAll(fd, MmshChunk::header(source->header)))
                return "gone before the header";
            Sink sink(fd, true);
            const std::string how = source->live
                ? pumpLive(*source, sink)
                : pumpOnDemand(*source, sink, request->streamTime().value_or(0));
            return how + " /" + source->path + " after " + std::to_string(sink.packets) + " packets";
        }
        // A live channel over plain HTTP: the raw header and bare packets, paced as for MMSH.
        if (source->live) {
            const std::string response
                = std::string("HTTP/1.1 200 OK\r\nContent-Type: video/x-ms-asf\r\nServer: ") + kServerName
                + "\r\nDate: " + httpDate()
                + "\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n\r\n";
            if (!sendAll(fd, response) || headOnly || !sendAll(fd, source->header))
                return "HTTP /" + source->path;
            Sink sink(fd, false);
            return pumpLive(*source, sink) + " /" + source->path + " after " + std::to_string(sink.packets)
                + " packets";
        }
        // Anything else is a file over plain HTTP.
        return serveFileRange(fd, *source, *request, headOnly);
    }

    // A publishing point's pushed stream, as it arrives, from the newest key
    // frame on; ended (MMSH $E) when the push ends.
    std::string servePushed(int fd, const Source &source, bool mmsh, bool play, bool headOnly)
    {
        // join is read once, so a viewer gets the header and packets of the push running when it
        // connected.
        const std::optional<PushFeed::Join> join = source.feed->join();
        if (!join) {
            sendAll(
                fd, simpleResponse(404, "Not Found", "nothing is being broadcast at /" + source.path + "\n"));
            return "404 (no push) /" + source.path;
        }
        if (mmsh && !play) {
            const std::vector<uint8_t> chunk = MmshChunk::header(join->header);
            if (sendAll(fd, mmshHead("application/vnd.ms.wms-hdr.asfv1", true, chunk.size())) && !headOnly)
                sendAll(fd, chunk);
            return "described /" + source.path;
        }
        if (mmsh) {
            if (!sendAll(fd, mmshHead("application/x-mms-framed", true, std::nullopt))
                || !sendAll(fd, MmshChunk::header(join->header)))
                return "gone before the header";
        } else {
            const std::string response
                = std::string("HTTP/1.1 200 OK\r\nContent-Type: video/x-ms-asf\r\nServer: ") + kServerName
                + "\r\nDate: " + httpDate()
                + "\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n\r\n";
            if (!sendAll(fd, response) || headOnly || !sendAll(fd, join->header))
                return "HTTP /" + source.path;
        }
        Sink sink(fd, mmsh);
        std::string how = source.feed->pump(
            *join,
            [&](uint32_t location, const uint8_t *data, size_t length) {
                return sink.packet(location, data, length);
            },
            [&] { return isStopping(); });
        // Only an MMSH viewer of a push that ended gets $E; over plain HTTP the closing connection
        // ends the stream.
        if (mmsh && how == "push ended" && !sendAll(fd, MmshChunk::end(0)))
            how += ", viewer gone before the end";
        return how + " /" + source.path + " after " + std::to_string(sink.packets) + " packets";
    }

    // Endless paced stream of a live channel. Every channel runs on the
    // server's clock: pass n of the loop starts n * loopPeriod after start(),
    // packets go out at their send time, and a viewer joins at the newest key
    // frame, so all viewers see the same moment.
    std::string pumpLive(const Source &source, Sink &sink)
    {
        const AsfClip &clip = *source.clip;
        const int64_t count = int64_t(clip.packetCount());
        const int64_t period = clip.loopPeriod();
        const uint32_t firstSend = clip.packetInfo(0).sendTime;
        // Media time of global packet g, counting whole passes. Example: count 400 and period
        // 16000 put g = 850 in pass 2 at packet 50, due 32000 ms plus packet 50's offset after
        // epoch.
        auto mediaTime = [&](int64_t g) {
            return (g / count) * period + int64_t(clip.packetInfo(size_t(g % count)).sendTime - firstSend);
        };
        // Where a new or resumed viewer starts, from the time since epoch.
        auto joinPoint = [&] {
            const int64_t elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - epoch).count();
            const int64_t pass = elapsed / period;
            const int64_t into = elapsed % period;
            // The newest packet already due in this pass...
            int64_t low = 0, high = count - 1;
            // Binary search for the largest index whose send offset from packet 0 is at most into.
            while (low < high) {
                const int64_t mid = (low + high + 1) / 2;
                if (int64_t(clip.packetInfo(size_t(mid)).sendTime - firstSend) <= into)
                    low = mid;
                else
                    high = mid - 1;
            }
            // ...and back to the key frame before it.
            const long key = clip.keyPacketAtOrBefore(size_t(low));
            if (key >= 0)
                return pass * count + key;
            // With no key frame yet in this pass, the last one of the previous pass is used; in
            // pass 0 the viewer starts at the newest due packet.
            const long previous = clip.keyPacketAtOrBefore(size_t(count - 1));
            if (pass > 0 && previous >= 0)
                return (pass - 1) * count + previous;
            return pass * count + low;
        };

        std::vector<uint8_t> packet;
        int64_t g = joinPoint();
        bool joining = true; // the next packet is the viewer's first since (re)joining
        int64_t closeAt = -1;
        for (;;) {
            const auto [fault, generation] = faultFor(source.path);
            // Stall sleeps up to an hour at a time; a fault change or stop wakes it.
            if (fault == Fault::Stall) {
                // Hold the connection without data until the fault is lifted,
                // then carry on from the live edge.
                if (sleepUntil(Clock::now() + std::chrono::hours(1), generation) == Wake::Stopping)
                    return "stopped";
                g = joinPoint();
                joining = true;
                continue;
            }
            if (fault == Fault::CloseMidway) {
                // closeAt is fixed at the first packet under CloseMidway, so about kCloseMidwayMs
                // of media goes out before the cut; lifting the fault resets it.
                if (closeAt < 0)
                    closeAt = mediaTime(g) + kCloseMidwayMs;
                if (mediaTime(g) >= closeAt)
                    return "cut (CloseMidway)";
            } else {
                closeAt = -1;
            }
            const auto due = epoch + milliseconds(mediaTime(g));
            // A packet already due goes out at once, so a viewer joining at a key frame behind the
            // live edge gets the packets up to now in a burst.
            if (due > Clock::now()) {
                const Wake wake = sleepUntil(due, generation);
                if (wake == Wake::Stopping)
                    return "stopped";
                // A changed fault restarts the step, so the new fault is read before anything is
                // sent.
                if (wake == Wake::Changed)
                    continue;
            }
            const int64_t pass = g / count;
            if (!clip.packetAt(size_t(g % count), packet))
                return "read error";
            // rewritePacket is given this pass's time offset and number; the location sent is g,
            // which keeps growing across passes, cut to 32 bits.
            clip.rewritePacket(packet.data(), packet.size(), uint32_t(pass * period), uint64_t(pass));
            // The join packet may carry the frames before the key frame too;
            // a player that decoded those first would start on a broken picture.
            if (joining)
                clip.startAtKeyFrame(packet.data(), packet.size());
            joining = false;
            if (!sink.packet(uint32_t(g), packet.data(), packet.size()))
                return "viewer left";
            ++g;
        }
    }

    // A file over MMSH from `streamTime` (ms): a fast start, then paced a
    // little ahead of real time, ending with $E.
    std::string pumpOnDemand(const Source &source, Sink &sink, uint32_t streamTime)
    {
        const AsfClip &clip = *source.clip;
        const size_t count = clip.packetCount();
        // A start at or past the end skips the loop, so only $E is sent.
        size_t index = clip.packetForTime(streamTime);
        const uint32_t startSend = index < count ? clip.packetInfo(index).sendTime : 0;
        // Packets go out lead ms before their media time: with a preroll of 3000 ms, lead is 5000,
        // so the first 5 s of media goes at once and the rest is paced from base.
        const int64_t lead = int64_t(clip.preroll()) + kOnDemandLeadMs;
        auto base = Clock::now();
        std::vector<uint8_t> packet;
        int64_t closeAt = -1;
        while (index < count) {
            const auto [fault, generation] = faultFor(source.path);
            const int64_t media = int64_t(clip.packetInfo(index).sendTime) - int64_t(startSend);
            if (fault == Fault::Stall) {
                const auto stalled = Clock::now();
                if (sleepUntil(Clock::now() + std::chrono::hours(1), generation) == Wake::Stopping)
                    return "stopped";
                // Time spent stalled moves base on, so pacing resumes where it paused instead of
                // catching up in a burst.
                base += Clock::now() - stalled;
                continue;
            }
            if (fault == Fault::CloseMidway) {
                if (closeAt < 0)
                    closeAt = media + kCloseMidwayMs;
                if (media >= closeAt)
                    return "cut (CloseMidway)";
            } else {
                closeAt = -1;
            }
            const auto due = base + milliseconds(media - lead);
            if (due > Clock::now()) {
                const Wake wake = sleepUntil(due, generation);
                if (wake == Wake::Stopping)
                    return "stopped";
                if (wake == Wake::Changed)
                    continue;
            }
            if (!clip.packetAt(index, packet))
                return "read error";
            if (!sink.packet(uint32_t(index), packet.data(), packet.size()))
                return "viewer left";
            ++index;
        }
        // $E with reason 0 marks the end of the file.
        if (!sendAll(sink.fd, MmshChunk::end(0)))
            return "viewer left at the end";
        return "finished";
    }

    // A file over plain HTTP: its bytes as they are on disk, with byte ranges
    // for seeking, as fast as the viewer reads.
    std::string serveFileRange(int fd, const Source &source, const HttpRequest &request, bool headOnly)
    {
        const AsfClip &clip = *source.clip;
        const uint64_t size = clip.fileSize();
        // Without a Range header the whole file is sent with 200.
        uint64_t first = 0, last = size - 1;
        bool partial = false;
        if (const auto range = request.byteRange()) {
            // A range starting at or past the end gets 416 with the file size. An end past the
            // file is cut to the last byte, e.g. bytes=100-99999 of a 5000-byte file sends
            // 100..4999.
            if (range->first >= size) {
                sendAll(fd,
                    simpleResponse(416, "Range Not Satisfiable", "",
                        "Content-Range: bytes */" + std::to_string(size) + "\r\n"));
                return "416 /" + source.path;
            }
            first = range->first;
            last = std::min(range->second.value_or(size - 1), size - 1);
            partial = true;
        }
        std::string head = std::string("HTTP/1.1 ") + (partial ? "206 Partial Content" : "200 OK")
            + "\r\nContent-Type: video/x-ms-asf\r\nServer: " + kServerName + "\r\nDate: " + httpDate()
            + "\r\nAccept-Ranges: bytes\r\nContent-Length: " + std::to_string(last - first + 1) + "\r\n";
        if (partial)
            head += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/"
                + std::to_string(size) + "\r\n";
        head += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
        if (!sendAll(fd, head) || headOnly)
            return "HTTP /" + source.path;

        const uint64_t packetsStart = clip.firstPacketOffset();
        const uint64_t packetSize = clip.packetSize();
        const uint32_t firstSend = clip.packetInfo(0).sendTime;
        // Maps a byte offset to the media time of its packet, so CloseMidway is measured in media
        // time over plain HTTP too. Header bytes count as 0; offsets past the last packet use the
        // last one.
        auto mediaAt = [&](uint64_t offset) -> int64_t {
            if (offset < packetsStart)
                return 0;
            const uint64_t index
                = std::min<uint64_t>((offset - packetsStart) / packetSize, clip.packetCount() - 1);
            return int64_t(clip.packetInfo(size_t(index)).sendTime) - int64_t(firstSend);
        };
        std::vector<uint8_t> buffer;
        int64_t closeAt = -1;
        uint64_t offset = first;
        while (offset <= last) {
            const auto [fault, generation] = faultFor(source.path);
            // A stalled request sends nothing until the fault changes, and the offset stays put.
            if (fault == Fault::Stall) {
                if (sleepUntil(Clock::now() + std::chrono::hours(1), generation) == Wake::Stopping)
                    return "stopped";
                continue;
            }
            if (fault == Fault::CloseMidway) {
                if (closeAt < 0)
                    closeAt = mediaAt(offset) + kCloseMidwayMs;
                if (mediaAt(offset) >= closeAt)
                    return "cut (CloseMidway) /" + source.path;
            } else {
                closeAt = -1;
            }
            // Up to 16 packets at a time, ending on a packet boundary so faults
            // act between packets.
            uint64_t end = last + 1;
            // Example: packet size 1000, packets from 5000, offset 5500 gives boundary 5000 + (0 +
            // 16) * 1000 = 21000; within the header a read stops at the first packet.
            if (offset >= packetsStart) {
                const uint64_t boundary
                    = packetsStart + ((offset - packetsStart) / packetSize + 16) * packetSize;
                end = std::min(end, boundary);
            } else {
                end = std::min(end, packetsStart);
            }
            buffer.resize(size_t(end - offset));
            if (!clip.readBytes(offset, buffer.size(), buffer.data()))
                return "read error";
            if (!sendAll(fd, buffer))
                return "viewer left /" + source.path;
            offset = end;
        }
        return "sent /" + source.path;
    }

    // Host for the shown addresses: a wildcard bind becomes loopback, and an IPv6 literal gets
    // brackets.
    std::string urlHost() const
    {
        if (bindAddress.empty() || bindAddress == "0.0.0.0")
            return "127.0.0.1";
        if (bindAddress == "::")
            return "[::1]";
        if (bindAddress.find(':') != std::string::npos)
            return "[" + bindAddress + "]";
        return bindAddress;
    }
};

StreamServer::StreamServer(std::string bindAddress, int port, std::string mediaDir)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->bindAddress = std::move(bindAddress);
    m_impl->requestedPort = port;
    m_impl->mediaDir = std::move(mediaDir);
}

// Stopping first joins every thread that uses m_impl.
StreamServer::~StreamServer()
{
    stop();
}

void StreamServer::addLiveChannel(const std::string &path, const std::string &label)
{
    addLiveChannel(path, label, kDefaultLoopSeconds);
}

// running is read and the lock released before prepareLate, since making a clip takes long. A path
// added again replaces its source but keeps its place in order.
void StreamServer::Impl::add(const std::shared_ptr<Source> &source)
{
    bool wasRunning;
    {
        std::lock_guard lock(mutex);
        wasRunning = running;
    }
    // Added while serving: ready it now.
    if (wasRunning && !prepareLate(*source))
        return;
    std::lock_guard lock(mutex);
    if (!sources.count(source->path))
        order.push_back(source->path);
    sources[source->path] = source;
}

void StreamServer::addLiveChannel(const std::string &path, const std::string &label, int loopSeconds)
{
    auto source = std::make_shared<Source>();
    source->path = normalizePath(path);
    source->label = label;
    source->seconds = std::max(1, loopSeconds);
    source->live = true;
    m_impl->add(source);
}

void StreamServer::addFile(const std::string &path, const std::string &label, int seconds)
{
    auto source = std::make_shared<Source>();
    source->path = normalizePath(path);
    source->label = label;
    source->seconds = std::max(1, seconds);
    source->live = false;
    m_impl->add(source);
}

void StreamServer::addPushFeed(const std::string &path, std::shared_ptr<PushFeed> feed)
{
    auto source = std::make_shared<Source>();
    source->path = normalizePath(path);
    source->label = source->path;
    source->live = true;
    source->feed = std::move(feed);
    m_impl->add(source);
}

bool StreamServer::addAsfFile(const std::string &path, const std::string &file, std::string *error)
{
    auto source = std::make_shared<Source>();
    source->path = normalizePath(path);
    source->label = file;
    source->live = false;
    source->external = true;
    source->file = file;
    // Checked now, so that a file the server cannot play is refused before it is listed.
    Source checked = *source;
    // prepare works on a copy, so a file that fails leaves nothing listed; only a readied copy is
    // stored and added.
    if (!m_impl->prepare(checked, error))
        return false;
    *source = checked;
    m_impl->add(source);
    return true;
}

bool StreamServer::start()
{
    Impl &d = *m_impl;
    std::vector<std::shared_ptr<Source>> pending;
    {
        std::lock_guard lock(d.mutex);
        // A second start while running does nothing and reports success.
        if (d.running)
            return true;
        d.error.clear();
        // Only sources without a clip are readied, so a failed start can be retried without making
        // ready clips again.
        for (const std::string &path : d.order)
            if (!d.sources[path]->clip)
                pending.push_back(d.sources[path]);
    }

    // Clips are made a few at a time; each ffmpeg is short-lived.
    std::atomic<size_t> next { 0 };
    std::mutex errorMutex;
    std::string firstError;
    // Each worker takes the next index from the atomic counter until none are left. A source is
    // readied on a copy outside mutex and copied back under it; only the first error is kept.
    auto worker = [&] {
        for (size_t i; (i = next++) < pending.size();) {
            std::string why;
            Source copy = *pending[i];
            if (d.prepare(copy, &why)) {
                std::lock_guard lock(d.mutex);
                *pending[i] = copy;
            } else {
                std::lock_guard lock(errorMutex);
                if (firstError.empty())
                    firstError = "/" + copy.path + ": " + why;
            }
        }
    };
    // At least two workers, more on more cores, but never more than pending sources, and none when
    // nothing is pending.
    const size_t workers
        = std::min<size_t>(pending.size(), std::max(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i)
        threads.emplace_back(worker);
    for (std::thread &t : threads)
        t.join();
    // Any failure ends the start before the socket opens; clips made so far stay ready.
    if (!firstError.empty()) {
        std::lock_guard lock(d.mutex);
        d.error = firstError;
        return false;
    }

    int pipeFds[2];
    // The non-blocking pipe keeps stop's one-byte write from blocking.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::lock_guard lock(d.mutex);
        d.error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (!d.listen()) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    d.wakeRead = pipeFds[0];
    d.wakeWrite = pipeFds[1];
    {
        std::lock_guard lock(d.mutex);
        d.stopping = false;
        d.running = true;
        // The zero of every live channel's clock, set again at each start.
        d.epoch = Clock::now();
    }
    d.acceptThread = std::thread([&d] { d.acceptLoop(); });
    return true;
}

void StreamServer::stop()
{
    Impl &d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        if (!d.running)
            return;
        d.stopping = true;
        // The bump wakes every paced sleepUntil, which then sees stopping.
        ++d.faultGeneration;
    }
    d.changed.notify_all();
    {
        std::lock_guard lock(d.mutex);
        // Push viewers wait on their feed's own condition variable, so each feed is woken too.
        for (const auto &[path, source] : d.sources)
            if (source->feed)
                source->feed->wake();
    }
    const char byte = 1;
    // The byte ends the accept thread's poll at once; the write's result is not needed.
    [[maybe_unused]] const ssize_t ignored = ::write(d.wakeWrite, &byte, 1);
    d.acceptThread.join();

    std::list<std::unique_ptr<Impl::Connection>> connections;
    {
        std::lock_guard lock(d.mutex);
        // Shutting the sockets down makes blocked sends and reads fail, so connection threads
        // return and can be joined; fd is -1 for ones already closed.
        for (auto &connection : d.connections)
            if (connection->fd >= 0)
                ::shutdown(connection->fd, SHUT_RDWR);
        // Taken out and joined without the lock, since each thread takes mutex before it ends.
        connections.swap(d.connections);
    }
    for (auto &connection : connections)
        connection->thread.join();

    ::close(d.listenFd);
    ::close(d.wakeRead);
    ::close(d.wakeWrite);
    d.listenFd = d.wakeRead = d.wakeWrite = -1;
    std::lock_guard lock(d.mutex);
    d.running = false;
}

std::string StreamServer::error() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->error;
}

// The bound port while running, which shows the one picked when port 0 was asked for.
int StreamServer::port() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->running ? m_impl->boundPort : m_impl->requestedPort;
}

std::string StreamServer::mmsAddress(const std::string &path) const
{
    return "mms://" + m_impl->urlHost() + ":" + std::to_string(port()) + "/" + normalizePath(path);
}

std::string StreamServer::httpAddress(const std::string &path) const
{
    return "http://" + m_impl->urlHost() + ":" + std::to_string(port()) + "/" + normalizePath(path);
}

// An empty path, or "/", sets the fault for all paths and drops every per-path one. The bump and
// notify wake paced waits, so the change acts between packets.
void StreamServer::setFault(const std::string &path, Fault fault)
{
    {
        std::lock_guard lock(m_impl->mutex);
        const std::string key = normalizePath(path);
        if (key.empty()) {
            m_impl->allFault = fault;
            m_impl->faults.clear();
        } else {
            m_impl->faults[key] = fault;
        }
        ++m_impl->faultGeneration;
    }
    m_impl->changed.notify_all();
}

// Only the exact path is looked up; find's prefix matching does not apply here.
std::string StreamServer::mediaFile(const std::string &path) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->sources.find(normalizePath(path));
    return it == m_impl->sources.end() ? std::string() : it->second->file;
}

void StreamServer::setLog(std::function<void(const std::string &)> log)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->log = std::move(log);
}

} // namespace devstream
