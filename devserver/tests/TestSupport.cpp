/*
 * Provides the test helpers: a self-deleting temporary folder, a minimal raw HTTP client over
 * loopback TCP, the client's command-to-path encoding, the day token and a wrapper that runs a
 * devserver. A command travels through ask, then target, then get; get opens the socket with
 * connectTo, reads with sendAndRead and then parses the status line and Content-Length.
 * RunningServer picks a random port on its first start and keeps that port for every restart, so
 * clients can keep the same address.
 */
#include "TestSupport.h"

#include "Commands.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace devtest {

TempDir::TempDir()
{
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of a local
    // string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "devserver-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails; a leftover
    // folder is ignored.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

namespace {

// A TCP connection to 127.0.0.1:port, from `sourceAddress` when given; -1 on failure.
int connectTo(int port, const std::string &sourceAddress)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (!sourceAddress.empty()) {
        sockaddr_in local {};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress.c_str(), &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string sendAndRead(
    int fd, const std::string &request, int timeoutMs, const std::function<bool(const std::string &)> &enough)
{
    std::string raw;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A partial send
    // counts as failure and returns an empty string.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return raw;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Without `enough` the loop reads until the server closes, poll fails or the deadline passes.
    // get relies on this together with "Connection: close".
    while (!(enough && enough(raw))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // A return of 0 means the server closed the connection, which is the normal end of an
        // answer.
        if (n <= 0)
            break;
        raw.append(buffer, static_cast<std::size_t>(n));
    }
    return raw;
}

} // namespace

std::string exchange(int port, const std::string &request, int timeoutMs,
    const std::function<bool(const std::string &)> &enough)
{
    const int fd = connectTo(port, {});
    if (fd < 0)
        return {};
    std::string raw = sendAndRead(fd, request, timeoutMs, enough);
    close(fd);
    return raw;
}

Reply get(int port, const std::string &target, int timeoutMs, const std::string &sourceAddress)
{
    Reply reply;
    const int fd = connectTo(port, sourceAddress);
    if (fd < 0)
        return reply;
    const std::string request
        = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: KTVWD\r\nConnection: close\r\n\r\n";
    const std::string raw = sendAndRead(fd, request, timeoutMs, {});
    close(fd);

    const std::size_t headerEnd = raw.find("\r\n\r\n");
    // An answer without a header end or a status line is left with ok false and status 0, so ask
    // reports it as "<failed>".
    if (headerEnd == std::string::npos || raw.compare(0, 9, "HTTP/1.1 ") != 0)
        return reply;
    reply.status = std::atoi(raw.c_str() + 9);
    const std::string headers = raw.substr(0, headerEnd);
    reply.body = raw.substr(headerEnd + 4);
    // The server always sends Content-Length; a shorter body is a broken transfer.
    std::size_t length = std::string::npos;
    // Each header line is found through the "\r\n" before it, which skips the status line. The
    // name is matched without regard to case, and if it appears twice the last value wins.
    for (std::size_t pos = 0; (pos = headers.find("\r\n", pos)) != std::string::npos;) {
        pos += 2;
        if (strncasecmp(headers.c_str() + pos, "Content-Length:", 15) == 0)
            length = std::strtoul(headers.c_str() + pos + 15, nullptr, 10);
    }
    // Example: with "Content-Length: 2" and body "ok", ok is true; if the connection dropped after
    // one byte, ok is false.
    reply.ok = length != std::string::npos && reply.body.size() == length;
    return reply;
}

std::string target(const std::string &commandText)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out = "/";
    for (unsigned char c : commandText) {
        // Example: "chadzelcom^Sport Plus" becomes "/chadzelcom^Sport%20Plus"; '^' and '|' stay
        // raw, while 0xC3 would become "%C3".
        if (c <= 0x20 || c >= 0x7F || c == '%' || c == '#' || c == '?') {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string todayToken()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    // tm_yday counts from 0, so 1 is added before the offset from devsrv; it uses local time, like
    // a client would.
    return std::to_string(tm.tm_yday + 1 + devsrv::kDayTokenOffset);
}

RunningServer::RunningServer(const std::string &dir, bool streams, const std::string &mediaDir, bool ftp)
    : m_dir(dir), m_streams(streams), m_ftp(ftp), m_mediaDir(mediaDir.empty() ? dir + "/media" : mediaDir)
{
    start();
}

RunningServer::~RunningServer()
{
    if (m_server)
        m_server->stop();
}

void RunningServer::start()
{
    // One generator for the whole process, seeded once, so servers in the same run try different
    // ports.
    static std::mt19937 random(std::random_device {}());
    std::string error;
    for (int attempt = 0; attempt < 40; ++attempt) {
        devsrv::DevServerOptions options;
        // Leaves room below for the mapped port 60 and above for the stream port.
        options.port = m_port ? m_port : 21000 + static_cast<int>(random() % 30000);
        options.dbPath = m_dir + "/devserver.db";
        options.mediaDir = m_mediaDir;
        options.serveStreams = m_streams;
        options.ftp = m_ftp;
        options.updateFile = m_dir + "/update.bin";
        m_server = std::make_unique<devsrv::DevServer>(options);
        if (m_server->start(error)) {
            m_port = options.port;
            return;
        }
        m_server.reset();
        // With a known port only one attempt is made, and the caller gets the exception with the
        // last error.
        if (m_port) // a restart must keep its port
            break;
    }
    throw std::runtime_error("devserver did not start: " + error);
}

void RunningServer::restart()
{
    m_server->stop();
    m_server.reset();
    // Retries for about five seconds, 50 times 100 ms, while the old port may still be busy; the
    // last start outside the loop lets its exception reach the test.
    for (int i = 0; i < 50; ++i) {
        try {
            start();
            return;
        } catch (const std::exception &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    start();
}

std::string RunningServer::ask(const std::string &commandText)
{
    // Failures are mapped to "<failed>" or "<status N>" so that an EXPECT_EQ on the body prints
    // what went wrong.
    const Reply r = get(m_port, target(commandText));
    if (!r.ok)
        return "<failed>";
    if (r.status != 200)
        return "<status " + std::to_string(r.status) + ">";
    return r.body;
}

} // namespace devtest
