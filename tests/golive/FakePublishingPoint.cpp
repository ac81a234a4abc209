/*
 * Serves one loopback client at a time on a background thread, answering push setups and reading
 * push starts frame by frame. The constructor binds, reads back the chosen port and starts run().
 * run() accepts each connection and hands it to serve(), which loops over requests on that socket
 * until one of them ends it. Heads, setup bodies and frames are appended under m_mutex, the
 * accessors return copies, and each new frame wakes waitForFrames. Every blocking read polls in
 * 100 ms steps, so shutDown() can set m_stop and join within about that time.
 */
#include "FakePublishingPoint.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads exactly `size` bytes; false when the peer closed or the point stops.
bool readExactly(int socket, char *out, size_t size, const std::atomic<bool> &stop)
{
    size_t got = 0;
    while (got < size) {
        // Checking stop before each poll ends the read within one 100 ms poll once the flag is
        // set; a poll timeout or error only retries.
        pollfd p{socket, POLLIN, 0};
        if (stop)
            return false;
        if (poll(&p, 1, 100) <= 0)
            continue;
        // recv may return fewer bytes than asked, so `got` advances and the loop asks for the
        // rest; 0 (peer closed) or an error ends the read with false.
        const ssize_t n = recv(socket, out + got, size - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

// Reads one byte at a time so nothing past the blank line is consumed, leaving the setup body or
// push frames in the socket for readExactly; the kept head includes the final CRLFCRLF.
bool readHead(int socket, QByteArray *head, const std::atomic<bool> &stop)
{
    head->clear();
    char c;
    while (!head->endsWith("\r\n\r\n")) {
        if (!readExactly(socket, &c, 1, stop))
            return false;
        head->append(c);
    }
    return true;
}

QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    // Splits on LF only, and trimmed() drops the CR at each line end; names compare
    // case-insensitively, the first match wins, and a missing header yields empty, so a missing
    // Content-Length reads as 0.
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

FakePublishingPoint::FakePublishingPoint()
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0 in the zeroed address, so the system picks a free one, which getsockname
    // reads back into m_port before the thread starts.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(m_listen, 4);
    socklen_t len = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

FakePublishingPoint::~FakePublishingPoint()
{
    shutDown();
}

void FakePublishingPoint::shutDown()
{
    // Set before joining so run() and any read in serve() leave their poll loops; the listening
    // socket is closed only after the join, and a second call finds nothing left to do.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

QString FakePublishingPoint::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakePublishingPoint::run()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int client = accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void FakePublishingPoint::serve(int socket)
{
    QByteArray head;
    while (readHead(socket, &head, m_stop)) {
        const QByteArray type = headerValue(head, "Content-Type");
        {
            std::lock_guard lock(m_mutex);
            m_heads.append(head);
        }
        // The setup body is read first, then answered with the status set at that moment: 204
        // carries the push-id cookie and keeps the socket for the next request, while any other
        // status is sent with Connection: close and ends it.
        if (type == "application/x-wms-pushsetup") {
            QByteArray body(headerValue(head, "Content-Length").toInt(), '\0');
            if (!readExactly(socket, body.data(), size_t(body.size()), m_stop))
                return;
            {
                std::lock_guard lock(m_mutex);
                m_bodies.append(body);
            }
            const int status = m_setupStatus;
            const QByteArray answer = status == 204
                ? QByteArray("HTTP/1.1 204 No Content\r\nServer: Cougar/9.01.01.3814\r\n"
                             "Set-Cookie: push-id=4711\r\nPragma: no-cache, timeout=60000\r\n"
                             "Content-Length: 0\r\n\r\n")
                : QByteArray("HTTP/1.1 ") + QByteArray::number(status)
                    + " Refused\r\nServer: Cougar/9.01.01.3814\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send(socket, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            if (status != 204)
                return;
            continue;
        }
        if (type != "application/x-wms-pushstart")
            return;
        // m_pushes is used only on this thread and numbers push starts from 0; exchange(0) makes a
        // dropAfter setting apply to this push start alone.
        const int connection = m_pushes++;
        const int dropAfter = m_dropAfter.exchange(0);
        int data = 0;
        for (;;) {
            char frameHead[4];
            if (!readExactly(socket, frameHead, 4, m_stop) || frameHead[0] != '$')
                return;
            // The length is little-endian in bytes 2 and 3: bytes 0x10 0x01 give 0x0110 = 272
            // payload bytes.
            const int length = uint8_t(frameHead[2]) | uint8_t(frameHead[3]) << 8;
            QByteArray payload(length, '\0');
            if (!readExactly(socket, payload.data(), size_t(length), m_stop))
                return;
            {
                std::lock_guard lock(m_mutex);
                m_frames.append({connection, frameHead[1], payload});
            }
            m_arrived.notify_all();
            // data counts from 1, so dropAfter 0 never matches; with dropAfter 2 the socket closes
            // right after the second 'D' frame, without any reply.
            if (frameHead[1] == 'D' && ++data == dropAfter)
                return;
            if (frameHead[1] == 'E') {
                const QByteArray done("HTTP/1.1 204 No Content\r\nServer: Cougar/9.01.01.3814\r\n"
                                      "Content-Length: 0\r\n\r\n");
                send(socket, done.constData(), size_t(done.size()), MSG_NOSIGNAL);
                return;
            }
        }
    }
}

QList<QByteArray> FakePublishingPoint::requestHeads() const
{
    std::lock_guard lock(m_mutex);
    return m_heads;
}

QList<QByteArray> FakePublishingPoint::setupBodies() const
{
    std::lock_guard lock(m_mutex);
    return m_bodies;
}

QList<FakePublishingPoint::Frame> FakePublishingPoint::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool FakePublishingPoint::waitForFrames(char type, int count, int ms) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        int n = 0;
        for (const Frame &f : m_frames)
            n += f.type == type;
        return n >= count;
    });
}

int FakePublishingPoint::dataBytes() const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Frame &f : m_frames)
        n += f.payload.size();
    return n;
}
