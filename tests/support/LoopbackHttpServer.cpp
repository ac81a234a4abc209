/*
 * Implements the test HTTP server on raw POSIX sockets. The constructor binds an ephemeral
 * loopback port and starts a worker thread running run(). That thread accepts one connection at a
 * time, reads up to the end of the request head, records the head and replies according to the
 * current mode. The setters on the test thread and the worker share the response, the turns and
 * the request list under m_mutex, while the mode, the delay and the stop flag are atomics. The
 * destructor raises the stop flag, which the worker notices within one 50 ms poll, and joins the
 * thread before closing the socket.
 */
#include "LoopbackHttpServer.h"

#include <QString>
#include <chrono>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 8);
    // The port in addr was left at 0 so the kernel picks one, and getsockname reads back the port
    // it chose.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // This default 200 "ok" answer means a test that never configures a response still gets a
    // reply.
    answer(200, "ok");
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_stop = true;
    // Joining before close keeps the worker from polling a closed descriptor.
    m_thread.join();
    ::close(m_listen);
}

QString LoopbackHttpServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LoopbackHttpServer::answer(int status, const QByteArray &body, const QByteArray &extraHeaders)
{
    std::lock_guard lock(m_mutex);
    // The reason phrase is always X; for example, answer(404, "no") yields "HTTP/1.1 404 X" with
    // Content-Length 2. Each header in extraHeaders must end with its own CRLF, because the blank
    // line follows right after them.
    m_response = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders
                 + "\r\n" + body;
}

void LoopbackHttpServer::answerWithoutLength(int status, const QByteArray &body)
{
    std::lock_guard lock(m_mutex);
    m_response = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n\r\n" + body;
}

void LoopbackHttpServer::answerInTurn(const QList<QByteArray> &bodies)
{
    std::lock_guard lock(m_mutex);
    m_turns = bodies;
    m_inTurn = true;
}

QList<QByteArray> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::run()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        QByteArray head;
        char buf[4096];
        // Only the head is read: a body after the blank line is not waited for, and a client that
        // stays silent for 2 s ends the read with whatever has arrived.
        while (!head.contains("\r\n\r\n")) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 2000) <= 0)
                break;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            head.append(buf, n);
        }
        QByteArray response;
        bool hangUp = false;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(head);
            response = m_response;
            // In turn mode each connection takes one body. Once the bodies run out, the connection
            // is closed unanswered whatever the mode.
            if (m_inTurn) {
                hangUp = m_turns.isEmpty();
                if (!hangUp)
                    response = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + m_turns.takeFirst();
            }
        }
        // Mode::Close has no branch of its own: like a hang-up, it reaches close without sending
        // anything.
        if (hangUp) {
            // nothing more to send
        } else if (m_mode == Mode::Stall) {
            // Stall holds the connection open until the client closes it or the server stops.
            while (!m_stop) {
                pollfd c{fd, POLLIN, 0};
                if (::poll(&c, 1, 50) > 0 && ::read(fd, buf, sizeof buf) <= 0)
                    break; // the client gave up
            }
        } else if (m_mode == Mode::Answer) {
            // The delay starts after the head was read, so it adds to the client's wait for the
            // first byte.
            if (m_delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
            // A client may hang up mid-answer (a size limit): no SIGPIPE for that.
            for (qsizetype sent = 0; sent < response.size();) {
                const ssize_t n =
                    ::send(fd, response.constData() + sent, size_t(response.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        ::close(fd);
    }
}
