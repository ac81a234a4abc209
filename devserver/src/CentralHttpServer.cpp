/*
 * Serves each accepted connection through a stream that turns every "?" after the first in a
 * request line into "&", and otherwise leaves each request to cpp-httplib's own processing.
 * process_and_close_socket runs a keep-alive loop and builds a fresh MendingStream for each
 * request, so the request-line state starts over every time. The stream waits with poll under the
 * server's time-outs before each recv or send; waitFor and addressOf serve both the stream and the
 * loop.
 */
#include "CentralHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace devsrv {

namespace {

// Waits for `events` on one socket, and retries an interrupted poll with the whole time-out again.
// For example, 5 s and 250000 µs give 5250 ms. Hang-up and error count as ready, so the recv or
// send that follows reports the failure itself.
bool waitFor(socket_t sock, short events, time_t seconds, time_t microseconds)
{
    pollfd p { sock, events, 0 };
    const int ms = int(seconds * 1000 + microseconds / 1000);
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
}

void addressOf(const sockaddr_storage &address, std::string &ip, int &port)
{
    // Families other than IPv4 and IPv6 leave `ip` empty and `port` as it was.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// One request's view of the connection: reads and writes the socket with the
// server's time-outs, and mends the request line as it passes.
class MendingStream : public httplib::Stream {
public:
    MendingStream(socket_t sock, time_t readSeconds, time_t readMicroseconds, time_t writeSeconds,
                  time_t writeMicroseconds)
        : m_sock(sock), m_readSeconds(readSeconds), m_readMicroseconds(readMicroseconds),
          m_writeSeconds(writeSeconds), m_writeMicroseconds(writeMicroseconds)
    {
    }

    bool is_readable() const override { return waitFor(m_sock, POLLIN, m_readSeconds, m_readMicroseconds); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeSeconds, m_writeMicroseconds); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (!is_readable())
            return -1;
        ssize_t n;
        do
            n = ::recv(m_sock, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        // Only bytes up to the first newline are touched. For "GET /a?x=1?y=2 HTTP/1.1", the first
        // "?" only sets m_sawQuery, since exchange returns its old false. The second finds it true
        // and becomes "&", giving "/a?x=1&y=2". The flags are members, so a request line split
        // over several recv calls is mended the same way.
        for (ssize_t i = 0; i < n && m_inRequestLine; ++i) {
            if (ptr[i] == '\n')
                m_inRequestLine = false;
            else if (ptr[i] == '?' && std::exchange(m_sawQuery, true))
                ptr[i] = '&';
        }
        return n;
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    socket_t m_sock;
    time_t m_readSeconds, m_readMicroseconds, m_writeSeconds, m_writeMicroseconds;
    bool m_inRequestLine = true;
    bool m_sawQuery = false;
};

} // namespace

bool CentralHttpServer::process_and_close_socket(socket_t sock)
{
    bool ok = true;
    bool closed = false;
    // Keep-alive as the library's own loop does: a few requests per connection,
    // each waited for no longer than the keep-alive time-out.
    for (size_t left = keep_alive_max_count_; left > 0 && !closed && is_running(); --left) {
        // The first request is read without this wait, under the stream's read time-out. Each
        // later one ends the connection if no byte arrives within the keep-alive time.
        if (left != keep_alive_max_count_ && !waitFor(sock, POLLIN, keep_alive_timeout_sec_, 0))
            break;
        MendingStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
        // left == 1 tells the library this is the last request allowed, so it answers with the
        // connection closing; it sets `closed` when either side ends the connection.
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace devsrv
