#include "HttplibRemoteServer.h"

#include <cerrno>
#include <cstring>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Request threads: each keep-alive connection holds one while it is open, so
// the pool covers a hundred callers at once without making any of them wait.
constexpr size_t kThreads = 128;
constexpr int kKeepAliveMs = 5000;
constexpr size_t kKeepAliveMaxCount = 1000;
constexpr int kReadTimeoutMs = 5000; // for writes too
constexpr size_t kMaxRequestBody = 4096;
// A hundred callers connecting at once must not see their connections
// dropped and retried a second later.
constexpr int kBacklog = 256;

// One accepted connection as the library reads and writes it. Reads are
// buffered: the library reads request lines a byte at a time.
class ConnectionStream final : public httplib::Stream {
public:
    explicit ConnectionStream(int fd) : m_fd(fd) { }

    bool is_readable() const override { return m_begin < m_end || waitFor(POLLIN, kReadTimeoutMs); }
    bool is_writable() const override { return waitFor(POLLOUT, kReadTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_begin == m_end) {
            if (!waitFor(POLLIN, kReadTimeoutMs))
                return -1;
            ssize_t n;
            do
                n = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            m_begin = 0;
            m_end = size_t(n);
        }
        const size_t taken = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer + m_begin, taken);
        m_begin += taken;
        return ssize_t(taken);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
    socket_t socket() const override { return m_fd; }

    // Waits for the next request of a kept-alive connection: false when the
    // caller has closed it or said nothing for the keep-alive time.
    bool nextRequest() const { return m_begin < m_end || waitFor(POLLIN, kKeepAliveMs); }

private:
    bool waitFor(short events, int ms) const
    {
        pollfd wanted { m_fd, events, 0 };
        int n;
        do
            n = ::poll(&wanted, 1, ms);
        while (n < 0 && errno == EINTR);
        return n > 0;
    }

    void address(bool peer, std::string &ip, int &port) const
    {
        sockaddr_storage address {};
        socklen_t size = sizeof address;
        auto *raw = reinterpret_cast<sockaddr *>(&address);
        if ((peer ? ::getpeername(m_fd, raw, &size) : ::getsockname(m_fd, raw, &size)) != 0)
            return;
        char host[NI_MAXHOST];
        char service[NI_MAXSERV];
        if (::getnameinfo(
                raw, size, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV)
            != 0)
            return;
        ip = host;
        port = std::atoi(service);
    }

    int m_fd;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
};

} // namespace

// The library's request parsing and answer writing, fed with the
// connections that our own thread accepts.
class HttplibRemoteServer::Engine final : public httplib::Server {
public:
    explicit Engine(RemoteServer::Handler handler)
    {
        set_payload_max_length(kMaxRequestBody);
        // Every path is the handler's: no routing table, no file serving.
        set_pre_routing_handler(
            [handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
                QByteArray body;
                if (request.method == "GET" || request.method == "HEAD") {
                    QString path = QString::fromUtf8(request.path);
                    if (path.startsWith(u'/'))
                        path.remove(0, 1);
                    body = handler(path, QString::fromStdString(request.remote_addr));
                }
                response.status = 200;
                response.set_content(body.constData(), size_t(body.size()), "text/html; charset=iso-8859-1");
                return httplib::Server::HandlerResponse::Handled;
            });
    }

    // Answers the requests of one connection until the caller closes it,
    // falls silent past the keep-alive time or has sent the most requests one
    // connection may carry.
    void serve(int fd)
    {
        ConnectionStream stream(fd);
        for (size_t left = kKeepAliveMaxCount; left > 0 && stream.nextRequest(); --left) {
            bool closed = false;
            if (!process_request(stream, left == 1, closed, nullptr) || closed)
                break;
        }
    }
};

HttplibRemoteServer::HttplibRemoteServer() = default;

HttplibRemoteServer::~HttplibRemoteServer()
{
    stop();
}

bool HttplibRemoteServer::start(quint16 port, Handler handler, QString *error)
{
    if (isRunning())
        return true;
    stop();
    auto fail = [error, port](int fd) {
        const int cause = errno;
        if (error) {
            *error = QStringLiteral("port %1: %2").arg(port).arg(QString::fromLocal8Bit(strerror(cause)));
            // An ordinary user meets this on the default port 81: say what would let it listen.
            if (cause == EACCES && port > 0 && port < 1024)
                *error += QStringLiteral(" (ports below 1024 need CAP_NET_BIND_SERVICE or "
                                         "net.ipv4.ip_unprivileged_port_start at or below %1; "
                                         "--remote-port chooses another port)")
                              .arg(port);
        }
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    // Close-on-exec from the start: a program the client starts must not
    // keep the port.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return fail(listener);
    // SO_REUSEADDR only: SO_REUSEPORT would let another program bind the
    // same port and take a share of the callers.
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, kBacklog) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return fail(listener);

    m_engine = std::make_unique<Engine>(std::move(handler));
    m_pool = std::make_unique<httplib::ThreadPool>(kThreads);
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_stopping = false;
    m_thread = std::thread([this] { acceptConnections(); });
    return true;
}

void HttplibRemoteServer::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            {
                std::lock_guard lock(m_lock);
                if (m_stopping)
                    return;
            }
            // Out of descriptors or memory: a moment's pause lets connections
            // end instead of spinning on the same failure.
            if (errno != EINTR && errno != ECONNABORTED)
                ::poll(nullptr, 0, 100);
            continue;
        }
        // The head and the page leave in separate writes; without this the
        // second waits for the caller's delayed acknowledgement (about 40 ms).
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        {
            std::lock_guard lock(m_lock);
            if (m_stopping) {
                ::close(fd);
                return;
            }
            m_connections.insert(fd);
        }
        m_pool->enqueue([this, fd] {
            m_engine->serve(fd);
            std::lock_guard lock(m_lock);
            m_connections.erase(fd);
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        });
    }
}

bool HttplibRemoteServer::isRunning() const
{
    return m_thread.joinable();
}

void HttplibRemoteServer::stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    // The listener first, so no new caller comes in; shutting it down wakes
    // the accepting thread.
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
    // Then the open connections: a request thread waiting for a kept-alive
    // caller's next request, or for the rest of a slow one, sees the end at
    // once instead of waiting out its time-out while the client exits.
    {
        std::lock_guard lock(m_lock);
        for (const int fd : m_connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    if (m_pool)
        m_pool->shutdown();
    m_pool.reset();
    m_engine.reset();
    m_port = 0;
}

extern "C" Q_DECL_EXPORT RemoteServer *ktvCreateRemoteServer()
{
    return new HttplibRemoteServer;
}
