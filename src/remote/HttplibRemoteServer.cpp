#include "HttplibRemoteServer.h"

#include <httplib.h>
#include <sys/socket.h>

namespace {
// Request threads: each keep-alive connection holds one while it is open, so
// the pool covers a hundred callers at once without making any of them wait.
constexpr size_t kThreads = 128;
constexpr time_t kKeepAliveSeconds = 5;
constexpr time_t kReadTimeoutSeconds = 5;
constexpr size_t kMaxRequestBody = 4096;
constexpr int kBacklog = 256;
} // namespace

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
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server->set_keep_alive_timeout(kKeepAliveSeconds);
    server->set_keep_alive_max_count(1000);
    server->set_read_timeout(kReadTimeoutSeconds, 0);
    server->set_write_timeout(kReadTimeoutSeconds, 0);
    server->set_payload_max_length(kMaxRequestBody);
    // The head and the page leave in separate writes; without this the second
    // waits for the caller's delayed acknowledgement (about 40 ms a request).
    server->set_tcp_nodelay(true);
    // Every path is the handler's: no routing table, no file serving.
    server->set_pre_routing_handler([handler](const httplib::Request &request, httplib::Response &response) {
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
    // The library's own options add SO_REUSEPORT, which would let another
    // program bind the same port and take a share of the callers: only
    // SO_REUSEADDR here, and the socket is kept to widen its backlog below.
    int listening = -1;
    server->set_socket_options([&listening](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    const int bound = port == 0 ? server->bind_to_any_port("0.0.0.0")
                                : (server->bind_to_port("0.0.0.0", port) ? port : -1);
    if (bound < 0) {
        if (error)
            *error = QStringLiteral("port %1: %2").arg(port).arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The library listens with a backlog of 5: a hundred callers connecting
    // at once would see their connections dropped and retried a second later.
    if (listening >= 0)
        ::listen(listening, kBacklog);
    m_port = quint16(bound);
    m_server = std::move(server);
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    return true;
}

bool HttplibRemoteServer::isRunning() const
{
    return m_server && m_thread.joinable();
}

void HttplibRemoteServer::stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_port = 0;
}

extern "C" Q_DECL_EXPORT RemoteServer *ktvCreateRemoteServer()
{
    return new HttplibRemoteServer;
}
