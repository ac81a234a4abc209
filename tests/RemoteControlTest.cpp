#include "remote/RemoteControl.h"

#include "app/DiagnosticLog.h"
#include "protocol/CurlTransport.h"
#include "remote/HttplibRemoteServer.h"
#include "remote/PinLimiter.h"
#include "remote/RemotePage.h"
#include "remote/RemoteRequest.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
const QStringList kCaptions { QStringLiteral("Kestrel News"), QStringLiteral("Sport Plus*"),
    QStringLiteral("Kids 24"), QStringLiteral("Sport Extra") };

// A caller on a plain socket, so the test decides when it writes, reads and
// closes.
class RawCaller {
public:
    explicit RawCaller(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawCaller()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

    // One request on the kept-alive connection; true once the whole answer ("ok") is in.
    bool ask(const QByteArray &path)
    {
        const QByteArray request = "GET /" + path + " HTTP/1.1\r\nHost: test\r\n\r\n";
        if (::send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            return false;
        QByteArray answer;
        while (!answer.endsWith("\r\n\r\nok")) {
            char buffer[512];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            answer.append(buffer, n);
        }
        return true;
    }
    // True when the server has closed the connection (the end of the stream, or a reset).
    bool closedByServer()
    {
        char byte;
        return ::recv(m_fd, &byte, 1, 0) <= 0;
    }

private:
    int m_fd;
};

QByteArray answerOk(const QString &, const QString &)
{
    return "ok";
}

// The descriptors of this process bound to `port`: the listener and the
// connections it accepted (a caller's own socket has a port of its own).
QList<int> descriptorsOnPort(quint16 port)
{
    QList<int> found;
    const QStringList names
        = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const int fd = name.toInt();
        sockaddr_in address {};
        socklen_t size = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0
            && address.sin_family == AF_INET && ntohs(address.sin_port) == port)
            found.append(fd);
    }
    return found;
}

} // namespace

TEST(RemoteRequest, AnswersAndCommandsByPath)
{
    using A = RemoteRequest::Answer;
    const struct {
        const char *path;
        bool loopback, active;
        A answer;
        int channel;
        const char *command;
    } rows[] = {
        { "4321", false, true, A::Page, -1, "" }, // the PIN alone: the page, nothing else
        { "4321_volu", false, true, A::Page, -1, "volu" }, { "4321_sdpc", false, true, A::Page, -1, "sdpc" },
        { "4321Sport", false, true, A::Page, 1, "" }, // first caption in list order
        { "4321Extra", false, true, A::Page, 3, "" },
        { "4321Weather", false, true, A::Page, -1, "" }, // no caption holds it
        { "43215_volu", false, true, A::Page, -1, "" }, // a fifth digit: a channel text no caption holds
        { "4321_dance", false, true, A::Page, -1, "" }, // not a command word
        { "4321_", false, true, A::Page, -1, "" },
        { "1234_volu", false, true, A::Empty, -1, "" }, // wrong PIN
        { "432", false, true, A::Empty, -1, "" }, { "", false, true, A::Empty, -1, "" },
        { "4321_volu", false, false, A::Empty, -1, "" }, // remote not activated
        { "Kids", true, false, A::Loopback, 2, "" }, // the computer itself: no PIN, channels only
        { "4321_volu", true, true, A::Loopback, -1, "" },
        { "", true, true, A::Loopback, -1, "" }, // an empty path names no channel
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        const RemoteRequest r = RemoteRequest::interpret(
            QString::fromUtf8(row.path), row.loopback, row.active, QStringLiteral("4321"), kCaptions);
        EXPECT_EQ(r.answer, row.answer);
        EXPECT_EQ(r.channelIndex, row.channel);
        EXPECT_EQ(r.command, QString::fromUtf8(row.command));
        EXPECT_EQ(r.wrongPin, !row.loopback && row.active && row.answer == A::Empty);
    }
    // A PIN box that does not hold four characters never opens the page.
    EXPECT_EQ(
        RemoteRequest::interpret(QStringLiteral("12_volu"), false, true, QStringLiteral("12"), kCaptions)
            .answer,
        A::Empty);
    EXPECT_EQ(RemoteRequest::maskedPath(QStringLiteral("4321_volu"), false, QStringLiteral("4321")),
        QStringLiteral("****_volu"));
}

TEST(RemotePage, HasTheFixedLinesAndEndsEveryLineWithCrLf)
{
    const QByteArray page
        = RemotePage::head() + RemotePage::body(QStringLiteral("4321"), kCaptions) + RemotePage::tail();
    EXPECT_TRUE(page.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
                                "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n<html>\r\n"));
    EXPECT_TRUE(page.endsWith("  </table>\r\n</div>\r\n</body>\r\n</html>\r\n"));
    EXPECT_EQ(page.count('\n'), page.count("\r\n"));
    const QByteArray body = RemotePage::body(QStringLiteral("4321"), kCaptions);
    const QList<QByteArray> lines = body.split('\n');
    ASSERT_EQ(lines.size(), 10 + kCaptions.size() + 1);
    EXPECT_EQ(
        lines[0], "        <p class=\"style2\"><a href=\"4321\"><strong>Kestrel TV Remote</strong></p>\r");
    EXPECT_EQ(lines[1], "        <p class=\"style2\"><a href=\"4321_volu\">volume +</a></p>\r");
    EXPECT_EQ(lines[2],
        "        <p class=\"style2\"><a href=\"4321_chap\">&lt;channel</a> <a href=\"4321_mute\">mute</a> "
        "<a href=\"4321_chan\">channel&gt;</a> </p>\r");
    EXPECT_EQ(lines[8], "        <p class=\"style2\"><a href=\"4321_recs\">opreste inregistrarea</a></p>\r");
    EXPECT_EQ(lines[9], "        <br></br>\r");
    EXPECT_EQ(lines[11], "<p class=\"style2\"><a href=\"4321Sport Plus*\">Sport Plus*</a></p>\r");
    EXPECT_EQ(RemotePage::loopbackAnswer(),
        "<style type=\"text/css\">\r\n<!--\r\nbody {\r\n\tbackground-color: "
        "#000000;\r\n}\r\n-->\r\n</style>\r\n");
}

TEST(RemotePage, EscapesCaptionsAndPinThatHoldMarkup)
{
    const QByteArray body = RemotePage::body(QStringLiteral("1\"><"),
        { QStringLiteral("<script>alert('x')</script> & \"TV\""),
            QStringLiteral("Caf\u00e9 #1 100% \u0411?"), QStringLiteral("TV \U0001F4FA") });
    EXPECT_FALSE(body.contains("<script>"));
    EXPECT_FALSE(body.contains("1\"><"));
    EXPECT_TRUE(body.contains(
        "<a href=\"1&quot;&gt;&lt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; "
        "&quot;TV&quot;\">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;TV&quot;</a>"));
    // Latin-1 stays as it is (the page is ISO-8859-1); "#", "%" and "?" would cut the link short.
    EXPECT_TRUE(
        body.contains("href=\"1&quot;&gt;&lt;Caf\xe9 %231 100%25 &#1041;%3F\">Caf\xe9 #1 100% &#1041;?</a>"));
    EXPECT_TRUE(body.contains(">TV &#128250;</a>")) << "one reference for a character beyond the first plane";
}

TEST(PinLimiter, BlocksAnAddressAfterFiveWrongPinsInAMinute)
{
    qint64 now = 1000;
    PinLimiter limiter([&now] { return now; });
    const QString a = QStringLiteral("192.0.2.7"), b = QStringLiteral("192.0.2.8");
    using O = PinLimiter::Outcome;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(limiter.failed(a), O::Counted);
    // Failures spread over more than a minute start a new count.
    now += PinLimiter::kWindowMs;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(limiter.failed(a), O::Counted);
    EXPECT_FALSE(limiter.blocked(a));
    EXPECT_EQ(limiter.failed(a), O::AddressBlocked);
    EXPECT_TRUE(limiter.blocked(a));
    EXPECT_FALSE(limiter.blocked(b)); // other callers are not affected
    now += PinLimiter::kBlockMs - 1;
    EXPECT_TRUE(limiter.blocked(a));
    now += 1;
    EXPECT_FALSE(limiter.blocked(a));
    EXPECT_EQ(limiter.failed(a), O::Counted); // a fresh count after the block
}

// A guesser holding many addresses stays below the limit of each one; the
// budget over all of them locks every address, the owner's too, until its
// window has passed, and says so in the log once.
TEST(RemoteControl, WrongPinsSpreadOverManyAddressesLockEveryAddress)
{
    TempDir dir;
    ASSERT_TRUE(DiagnosticLog::open(dir.file(QStringLiteral("client.log"))));
    const int spreads[] = { 1, 2, PinLimiter::kMaxFailures - 1 }; // wrong PINs per address
    for (const int perAddress : spreads) {
        SCOPED_TRACE(perAddress);
        qint64 now = 0;
        RemoteControl remote(nullptr, 0, [&now] { return now; });
        remote.setPin(QStringLiteral("4321"));
        remote.setActive(true);
        remote.listBuilt(kCaptions);
        int owner = 0; // each of the owner's tries comes from an address that never guessed
        const auto ownerTry = [&] {
            return remote.handle(QStringLiteral("4321"), QStringLiteral("198.51.100.%1").arg(++owner));
        };

        int guesses = 0;
        for (int address = 0; guesses < PinLimiter::kAllMaxFailures; ++address) {
            const QString peer = QStringLiteral("10.0.%1.%2").arg(address / 250).arg(address % 250);
            for (int i = 0; i < perAddress && guesses < PinLimiter::kAllMaxFailures; ++i, ++guesses) {
                EXPECT_TRUE(remote.handle(QStringLiteral("%1").arg(1000 + guesses), peer).isEmpty());
                if (guesses == PinLimiter::kAllMaxFailures / 2) {
                    EXPECT_FALSE(ownerTry().isEmpty()) << "the budget is not spent yet";
                }
            }
            now += 10;
        }
        EXPECT_TRUE(ownerTry().isEmpty()) << "locked: the right PIN is refused too";
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(remote.handle(QStringLiteral("%1").arg(2000 + i), QStringLiteral("10.9.0.%1").arg(i))
                            .isEmpty());
        now = PinLimiter::kAllWindowMs - 1;
        EXPECT_TRUE(ownerTry().isEmpty());
        now = PinLimiter::kAllWindowMs;
        EXPECT_FALSE(ownerTry().isEmpty()) << "the window has passed";
    }
    DiagnosticLog::close();
    EXPECT_EQ(
        dir.read(QStringLiteral("client.log")).count("every PIN refused"), qsizetype(std::size(spreads)))
        << "one line per lock-out";
}

// The log shows every request; a PIN never reaches it, whether a phone or a
// browser on the computer itself sent it, and whether it was right or wrong.
TEST(RemoteControl, LogStarsThePin)
{
    TempDir dir;
    ASSERT_TRUE(DiagnosticLog::open(dir.file(QStringLiteral("client.log"))));
    RemoteControl remote(nullptr, 0);
    remote.setPin(QStringLiteral("4321"));
    remote.setActive(true);
    remote.listBuilt(kCaptions);
    const struct {
        const char *peer, *path, *shown;
    } rows[] = {
        { "127.0.0.1", "4321_volu", "127.0.0.1 ****_volu -> loopback" },
        { "::ffff:127.0.0.1", "4321Kids", "::ffff:127.0.0.1 ****Kids -> loopback" },
        { "127.0.0.1", "Kids 24", "127.0.0.1 Kids 24 -> loopback channel 2" },
        { "192.0.2.5", "4321_volu", "192.0.2.5 ****_volu -> page volu" },
        { "192.0.2.5", "4322Sport", "192.0.2.5 ****Sport -> empty" },
        { "192.0.2.5", "4321Kids4321", "192.0.2.5 ****Kids**** -> page" },
    };
    for (const auto &row : rows)
        remote.handle(QString::fromUtf8(row.path), QString::fromUtf8(row.peer));
    DiagnosticLog::close();
    const QByteArray log = dir.read(QStringLiteral("client.log"));
    for (const auto &row : rows)
        EXPECT_TRUE(log.contains(QByteArray(" remote ") + row.shown + '\n')) << row.shown << "\n"
                                                                             << log.constData();
    EXPECT_FALSE(log.contains("4321")) << log.constData();
}

// Programs the client starts (the browser, the updater) must not inherit the
// listener or a caller's connection: they would keep the port or the caller
// open after the client has ended.
TEST(HttplibRemoteServer, SocketsAreClosedOnExec)
{
    HttplibRemoteServer server;
    ASSERT_TRUE(server.start(0, answerOk, nullptr));
    RawCaller caller(server.port());
    ASSERT_TRUE(caller.ask("4321")); // accepted, answered and kept alive
    const QList<int> descriptors = descriptorsOnPort(server.port());
    EXPECT_EQ(descriptors.size(), 2) << "the listener and the accepted connection";
    for (const int fd : descriptors)
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
}

// Stopping (the client's exit) ends the open connections instead of waiting
// for their callers: a kept-alive idle one and one whose caller is still
// sending its request a byte at a time, each byte well within the read
// time-out, so that only stop() can end it.
TEST(HttplibRemoteServer, StopClosesOpenConnections)
{
    HttplibRemoteServer server;
    ASSERT_TRUE(server.start(0, answerOk, nullptr));
    RawCaller idle(server.port());
    RawCaller slow(server.port());
    ASSERT_TRUE(idle.ask("4321"));
    ASSERT_TRUE(slow.ask("4321"));

    const QByteArray request = "GET /" + QByteArray(200, 'x') + " HTTP/1.1\r\n\r\n";
    std::atomic<int> sent { 0 };
    bool closedWhileSending = false;
    std::thread sender([&] {
        for (const char byte : request) {
            if (::send(slow.fd(), &byte, 1, MSG_NOSIGNAL) != 1) {
                closedWhileSending = true;
                return;
            }
            ++sent;
            pollfd answer { slow.fd(), POLLIN, 0 };
            if (::poll(&answer, 1, 50) > 0) {
                closedWhileSending = slow.closedByServer();
                return;
            }
        }
    });
    while (sent < 3)
        std::this_thread::yield();
    server.stop();
    sender.join();
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(closedWhileSending) << "stop() waited until the caller had sent " << sent.load() << " bytes";
    EXPECT_TRUE(idle.closedByServer());
}

TEST(RemoteControl, ServesOverHttpAndHandsOneCommandToThisThread)
{
    qint64 now = 0;
    RemoteControl remote(std::make_unique<HttplibRemoteServer>(), 0, [&now] { return now; });
    remote.setPin(QStringLiteral("4321"));
    remote.setActive(true);
    remote.listBuilt(kCaptions);
    ASSERT_TRUE(remote.listening());
    // The port is this listener's alone: another one cannot share it.
    HttplibRemoteServer other;
    QString error;
    EXPECT_FALSE(other.start(remote.port(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    QList<int> channels;
    QStringList commands;
    QObject::connect(&remote, &RemoteControl::channelChosen, [&](int index) { channels.append(index); });
    QObject::connect(
        &remote, &RemoteControl::commandChosen, [&](const QString &word) { commands.append(word); });

    // The real listener, from the loopback address: the black page, and the channel by its name.
    CurlTransport http;
    const HttpResult loop = http.get("http://127.0.0.1:" + QByteArray::number(remote.port()) + "/Kids%2024");
    ASSERT_TRUE(loop.ok) << loop.error.toStdString();
    EXPECT_EQ(loop.body, RemotePage::loopbackAnswer());
    ASSERT_TRUE(waitFor([&] { return !channels.isEmpty(); }));
    EXPECT_EQ(channels, QList<int> { 2 });

    // From another computer: a later request replaces a command that has not run yet.
    const QString phone = QStringLiteral("192.0.2.50");
    EXPECT_TRUE(remote.handle(QStringLiteral("4321_volu"), phone).startsWith("<!DOCTYPE"));
    EXPECT_TRUE(remote.handle(QStringLiteral("4321_mute"), phone).endsWith("</html>\r\n"));
    ASSERT_TRUE(waitFor([&] { return !commands.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(commands, QStringList { QStringLiteral("mute") });

    // Five wrong PINs: even the right one gets nothing until the block ends; the icon is no guess.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(remote.handle(QStringLiteral("favicon.ico"), phone).isEmpty());
    EXPECT_FALSE(remote.handle(QStringLiteral("4321"), phone).isEmpty());
    for (int i = 0; i < PinLimiter::kMaxFailures; ++i)
        EXPECT_TRUE(remote.handle(QStringLiteral("%1_volu").arg(1000 + i), phone).isEmpty());
    EXPECT_TRUE(remote.handle(QStringLiteral("4321_volu"), phone).isEmpty());
    now += PinLimiter::kBlockMs;
    EXPECT_FALSE(remote.handle(QStringLiteral("4321"), phone).isEmpty());

    // A new PIN in the box: the page's links carry it at once.
    remote.setPin(QStringLiteral("9999"));
    const QByteArray page = remote.handle(QStringLiteral("9999"), phone);
    EXPECT_TRUE(page.contains("href=\"9999_volu\"")) << page.constData();
    EXPECT_FALSE(page.contains("4321"));

    remote.setActive(false);
    EXPECT_TRUE(remote.handle(QStringLiteral("4321"), phone).isEmpty());
}
