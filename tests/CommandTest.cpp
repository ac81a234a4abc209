/*
 * Takes the command layer from text building to the wire. Command assembles a code and its fields
 * with separators and can mask secrets, and CommandChannel sends it as an HTTP GET through a
 * transport and returns a CommandResult. CurlTransport does the real transfer against a
 * LoopbackHttpServer on 127.0.0.1. Other tests cover how ServerAddress derives host, port and
 * sibling ports, the reachability probe, answer size limits, and what reaches the diagnostic log.
 * The last tests use the worker-thread mode, where send() keeps the caller's events running and
 * sendLater() delivers answers in order.
 */
#include "protocol/Command.h"
#include "protocol/CommandChannel.h"
#include "protocol/CurlTransport.h"
#include "protocol/ReachabilityProbe.h"
#include "protocol/ServerAddress.h"
#include "app/DiagnosticLog.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Command, BuildsTheRequestTextWithItsSeparators)
{
    // Each row pairs the full request text with the logged, masked form, in which every secret()
    // and credentials password becomes "***".
    const struct
    {
        Command command;
        const char *text;
        const char *masked;
    } rows[] = {
        {Command(QStringLiteral("crds")).credentials(QStringLiteral("alice"), QStringLiteral("pw")),
         "crdsalice|pw", "crdsalice|***"},
        // An empty password still gives the separator.
        {Command(QStringLiteral("/crds")).credentials(QStringLiteral("alice"), QString()), "crdsalice|",
         "crdsalice|"},
        // A space in the user name stays a space in the text.
        {Command(QStringLiteral("crds")).credentials(QStringLiteral("john smith"), QStringLiteral("pw")),
         "crdsjohn smith|pw", "crdsjohn smith|***"},
        {Command(QStringLiteral("list@"), u'^')
             .arg(QStringLiteral("alice")).secret(QStringLiteral("pw")).arg(QStringLiteral("512"))
             .arg(QStringLiteral("190")),
         "list@alice^pw^512^190", "list@alice^***^512^190"},
        {Command(QStringLiteral("chpa"), u'_')
             .arg(QStringLiteral("alice")).secret(QStringLiteral("old")).secret(QStringLiteral("new")),
         "chpaalice_old_new", "chpaalice_***_***"},
        // Credentials with "|", the rest with "^", spaces turned into "~" in the whole text.
        {Command(QStringLiteral("vode"), u'^')
             .credentials(QStringLiteral("al ice"), QStringLiteral("p w"))
             .arg(QStringLiteral("Big Movie"), u'|').arg(QStringLiteral("5"))
             .spacesToTilde(),
         "vodeal~ice|p~w|Big~Movie^5", "vodeal~ice|***|Big~Movie^5"},
        {Command(QStringLiteral("ispq")), "ispq", "ispq"},
    };
    // From the rows: credentials are joined with "|" whatever the command's own separator; a
    // leading "/" on the code is dropped; arg() given a separator uses it before that field only;
    // spacesToTilde() acts on the whole text, credentials included; a command without fields is
    // its bare code.
    for (const auto &row : rows) {
        EXPECT_EQ(row.command.text(), QString::fromLatin1(row.text));
        EXPECT_EQ(row.command.maskedText(), QString::fromLatin1(row.masked));
    }
}

TEST(Command, WireFormEscapesOnlyWhatARequestLineCannotCarry)
{
    // Space, "%", "#", "?", control characters and non-ASCII letters (as their UTF-8 bytes) are
    // escaped, while the separators and the other sub-delimiters stay as typed.
    EXPECT_EQ(Command::wireForm(QStringLiteral("crdsjohn smith|p^w_~!$&'()*+,;=:@/")),
              QByteArray("crdsjohn%20smith|p^w_~!$&'()*+,;=:@/"));
    EXPECT_EQ(Command::wireForm(QString::fromUtf8("é%#?\t")), QByteArray("%C3%A9%25%23%3F%09"));
}

namespace {
// Returns the request line of a captured request head, that is, everything before its first CRLF.
QByteArray requestLine(const QByteArray &head)
{
    return head.left(head.indexOf("\r\n"));
}
} // namespace

TEST(CommandChannel, SendsAGetWithTheTerminalMarkerAndReturnsTheBody)
{
    LoopbackHttpServer server;
    server.answer(200, "12.50|chan1,chan2");
    CurlTransport transport;
    CommandChannel channel(transport);

    const CommandResult result = channel.send(
        server.baseAddress(),
        Command(QStringLiteral("crds")).credentials(QStringLiteral("john smith"), QString::fromUtf8("pä/../ss")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.answer, QStringLiteral("12.50|chan1,chan2"));

    const QByteArray head = server.requests().value(0);
    // Only the space and the non-ASCII letter are escaped; "/../" goes through unchanged, so the
    // path is not normalised on the way.
    EXPECT_EQ(requestLine(head), QByteArray("GET /crdsjohn%20smith|p%C3%A4/../ss HTTP/1.1"));
    // A default transport sends this User-Agent and no cookies.
    EXPECT_TRUE(head.contains("\r\nUser-Agent: KTVWD\r\n")) << head.constData();
    EXPECT_FALSE(head.contains("Cookie"));
}

TEST(CommandChannel, AnEmptyAnswerIsAnAnswer)
{
    LoopbackHttpServer server;
    server.answer(200, "");
    CurlTransport transport;
    const CommandResult result = CommandChannel(transport).send(server.baseAddress(), Command(QStringLiteral("nmsg")));
    // A 200 with an empty body is success with an empty answer, not an error.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.answer, QString());
}

TEST(CommandChannel, EveryFailureIsReported)
{
    CurlTransport::Options quick;
    // The short total time-out keeps the stalled case quick.
    quick.totalTimeoutMs = 700;
    CurlTransport transport(quick);
    CommandChannel channel(transport);
    const Command command(QStringLiteral("reca"));

    LoopbackHttpServer server;
    server.answer(500, "internal error");
    EXPECT_FALSE(channel.send(server.baseAddress(), command).ok) << "an HTTP error status";
    // A 302 counts as a failure, and its Location is not followed.
    server.answer(302, "", "Location: http://127.0.0.1:1/\r\n");
    EXPECT_FALSE(channel.send(server.baseAddress(), command).ok) << "a redirect is not followed";

    server.setMode(LoopbackHttpServer::Mode::Close);
    EXPECT_FALSE(channel.send(server.baseAddress(), command).ok) << "closed without an answer";

    server.setMode(LoopbackHttpServer::Mode::Stall);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(channel.send(server.baseAddress(), command).ok) << "a server that never answers";
    EXPECT_LT(clock.elapsed(), 10000) << "the request time-out bounds the wait";

    // Starting a server and destroying it at once gives a port with no listener, which provokes a
    // refused connection.
    const quint16 closedPort = [] { LoopbackHttpServer gone; return gone.port(); }();
    EXPECT_FALSE(channel.send(QStringLiteral("http://127.0.0.1:%1").arg(closedPort), command).ok)
        << "connection refused";
}

TEST(CommandChannel, AWindowClientKeepsCookiesAndAsksForText)
{
    LoopbackHttpServer server;
    server.answer(200, "ok", "Set-Cookie: sid=42\r\n");
    CurlTransport::Options options;
    // windowClient turns on a text Accept header and a cookie store that the transport keeps
    // across requests.
    options.windowClient = true;
    CurlTransport transport(options);
    CommandChannel channel(transport);
    ASSERT_TRUE(channel.send(server.baseAddress(), Command(QStringLiteral("recv")).arg(QStringLiteral("a@b.example"))).ok);
    ASSERT_TRUE(channel.send(server.baseAddress(), Command(QStringLiteral("recv")).arg(QStringLiteral("a@b.example"))).ok);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].contains("\r\nAccept: text/html, */*\r\n"));
    // The cookie set by the first answer comes back on the second request.
    EXPECT_TRUE(requests[1].contains("\r\nCookie: sid=42\r\n"));
}

TEST(ReachabilityProbe, ConnectsToTheHostAndThePortOfTheAddress)
{
    using ServerAddress::hostPort;
    // Without a port the address counts as port 80; IPv6 brackets are stripped from the host.
    EXPECT_EQ(hostPort(QStringLiteral("http://velmar.kestreltv.example")).port, 80);
    EXPECT_EQ(hostPort(QStringLiteral("http://velmar.kestreltv.example")).host, QStringLiteral("velmar.kestreltv.example"));
    EXPECT_EQ(hostPort(QStringLiteral("http://127.0.0.1:8080")).port, 8080);
    EXPECT_EQ(hostPort(QStringLiteral("http://127.0.0.1:8080")).host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(hostPort(QStringLiteral("http://[::1]:81")).host, QStringLiteral("::1"));
    EXPECT_EQ(hostPort(QStringLiteral("http://[::1]:81")).port, 81);

    LoopbackHttpServer server;
    // The probe succeeds against a listening server, and fails on a port with no listener and on
    // an empty address.
    EXPECT_TRUE(ReachabilityProbe::probe(server.baseAddress(), 3000));
    const quint16 closedPort = [] { LoopbackHttpServer gone; return gone.port(); }();
    EXPECT_FALSE(ReachabilityProbe::probe(QStringLiteral("http://127.0.0.1:%1").arg(closedPort), 3000));
    EXPECT_FALSE(ReachabilityProbe::probe(QString(), 3000)) << "no network chosen";
}

TEST(CommandChannel, TheDiagnosticLogNeverShowsThePassword)
{
    TempDir dir;
    // DiagnosticLog is opened and closed around the one command, and the file is read only after
    // close().
    ASSERT_TRUE(DiagnosticLog::open(dir.file(QStringLiteral("client.log"))));
    LoopbackHttpServer server;
    server.answer(200, "7.00");
    CurlTransport transport;
    CommandChannel(transport).send(server.baseAddress(),
                                   Command(QStringLiteral("crds")).credentials(QStringLiteral("alice"), QStringLiteral("hunter2")));
    DiagnosticLog::close();

    const QByteArray log = dir.read(QStringLiteral("client.log"));
    // The logged command is the base address plus the masked text, so the password shows as "***";
    // the answer is logged as it is.
    EXPECT_TRUE(log.contains(" command " + server.baseAddress().toUtf8() + "/crdsalice|***\n")) << log.constData();
    EXPECT_TRUE(log.contains(" answer 7.00\n"));
    EXPECT_FALSE(log.contains("hunter2"));
}

TEST(CommandChannel, APersonalCommandLogsOnlyItsCodeFieldCountAndAnswerSize)
{
    TempDir dir;
    ASSERT_TRUE(DiagnosticLog::open(dir.file(QStringLiteral("client.log"))));
    LoopbackHttpServer server;
    server.answer(200, "ann@example.com^0722000111^Romania^Cluj^Dej^3_4_1990^Female^x^y^z");
    CurlTransport transport;
    const Command profile =
        Command(QStringLiteral("uppr")).credentials(QStringLiteral("ann"), QStringLiteral("hunter2")).personal();
    const Command registration = Command(QStringLiteral("newua"), u'^')
                                     .arg(QStringLiteral("ann"))
                                     .arg(QStringLiteral("ann@example.com"))
                                     .secret(QStringLiteral("hunter2"))
                                     .personal();
    EXPECT_EQ(registration.text(), QStringLiteral("newuaann^ann@example.com^hunter2")) << "the request is unchanged";
    CommandChannel channel(transport);
    channel.send(server.baseAddress(), profile);
    channel.send(server.baseAddress(), registration);
    DiagnosticLog::close();

    const QByteArray log = dir.read(QStringLiteral("client.log"));
    // The credentials count as two fields and the three args as three; 65 is the character length
    // of the served answer.
    EXPECT_TRUE(log.contains(" command " + server.baseAddress().toUtf8() + "/uppr (2 fields)\n")) << log.constData();
    EXPECT_TRUE(log.contains(" command " + server.baseAddress().toUtf8() + "/newua (3 fields)\n")) << log.constData();
    EXPECT_TRUE(log.contains(" answer (65 characters)\n")) << log.constData();
    // Neither the password nor any part of the personal answer may appear, nor the credential
    // field with its separator.
    for (const char *secret : {"hunter2", "ann@example.com", "0722000111", "ann|", "Cluj"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST(ServerAddress, OtherPortsFollowTheBaseAddressesPort)
{
    // With no port, or port 80, in the base, the given port is used as it is. Otherwise the base
    // port minus 80 is added, so base port 18080 moves 82 to 18082, 60 to 18060 and 8003 to 26003.
    // IPv6 hosts keep their brackets.
    const struct
    {
        const char *base;
        int port;
        const char *expected;
    } rows[] = {
        {"http://velmar.kestreltv.example", 90, "http://velmar.kestreltv.example:90"},
        {"http://velmar.kestreltv.example:80", 7999, "http://velmar.kestreltv.example:7999"},
        {"http://127.0.0.1:18080", 82, "http://127.0.0.1:18082"},
        {"http://127.0.0.1:18080", 60, "http://127.0.0.1:18060"},
        {"http://127.0.0.1:18080", 8003, "http://127.0.0.1:26003"},
        {"http://[::1]:18080", 81, "http://[::1]:18081"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ServerAddress::onPort(QString::fromLatin1(row.base), row.port), QString::fromLatin1(row.expected));
}

TEST(CurlTransport, AnAnswerPastItsLimitIsRefused)
{
    LoopbackHttpServer server;
    // Each limit is checked at its edge: exactly the limit passes and one byte more fails. The
    // third row shows the picture limit exceeds the command-answer limit.
    const struct
    {
        const char *what;
        qint64 limit;
        qint64 size;
        bool ok;
    } rows[] = {
        {"a command answer at its limit", CurlTransport::kCommandAnswerLimit, CurlTransport::kCommandAnswerLimit,
         true},
        {"a command answer past its limit", CurlTransport::kCommandAnswerLimit,
         CurlTransport::kCommandAnswerLimit + 1, false},
        {"a picture larger than a command answer", CurlTransport::kPictureLimit,
         CurlTransport::kCommandAnswerLimit + 1, true},
        {"a picture past its limit", CurlTransport::kPictureLimit, CurlTransport::kPictureLimit + 1, false},
    };
    for (const auto &row : rows) {
        // Every row runs twice, with and without a Content-Length, so both the declared size and
        // the counted bytes are held to the limit.
        for (const bool declared : {true, false}) {
            // Without a declared length only the bytes that arrive tell the size.
            const QByteArray body(row.size, 'x');
            if (declared)
                server.answer(200, body);
            else
                server.answerWithoutLength(200, body);
            CurlTransport::Options options;
            options.maxAnswerBytes = row.limit;
            const HttpResult result
                = CurlTransport(options).get((server.baseAddress() + "/pic.bmp").toUtf8());
            EXPECT_EQ(result.ok, row.ok) << row.what << (declared ? "" : ", no length declared");
            if (row.ok) {
                EXPECT_EQ(result.body.size(), row.size) << row.what;
            } else {
                // A refused answer leaves no partial body and gives an error mentioning "larger
                // than".
                EXPECT_TRUE(result.body.isEmpty()) << row.what;
                EXPECT_TRUE(result.error.contains(QStringLiteral("larger than")))
                    << result.error.toStdString();
            }
        }
    }
}

TEST(CommandChannel, OnItsWorkerTheCallerKeepsHandlingEventsAndCommandsKeepTheirOrder)
{
    LoopbackHttpServer server;
    // Each answer is delayed 500 ms, so the first send is still waiting when the 20 ms timer
    // fires.
    server.setAnswerDelay(500);
    CurlTransport transport;
    // In this mode send() runs the transfer on a worker thread and waits in a local event loop, so
    // the caller's timers still fire.
    CommandChannel channel(transport, CommandChannel::Transfers::OnWorkerThread);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // A timer of the window that sends a command while another one waits.
    CommandResult second;
    bool secondSent = false;
    // This nested send starts inside the first send's wait and finishes before the first one
    // returns.
    QTimer::singleShot(20, [&] {
        second = channel.send(server.baseAddress(), Command(QStringLiteral("nmsg")));
        secondSent = true;
    });
    const CommandResult first = channel.send(server.baseAddress(), Command(QStringLiteral("reca")));
    ticker.stop();

    EXPECT_TRUE(first.ok) << first.error.toStdString();
    // It is answered before the first returns: it waited in a loop inside the first one's.
    ASSERT_TRUE(secondSent);
    EXPECT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_GT(ticks, 0) << "the timer kept firing while the commands waited";
    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The server saw reca before nmsg, so the nested command did not overtake the one already
    // under way.
    EXPECT_EQ(requestLine(requests[0]), QByteArray("GET /reca HTTP/1.1"));
    EXPECT_EQ(requestLine(requests[1]), QByteArray("GET /nmsg HTTP/1.1"));
}

TEST(CommandChannel, AnAnswerAskedForLaterComesInOrderUnlessItsReceiverIsGone)
{
    LoopbackHttpServer server;
    server.setAnswerDelay(100);
    server.answer(200, "News");
    CurlTransport transport;
    CommandChannel channel(transport, CommandChannel::Transfers::OnWorkerThread);
    QStringList heard;
    QObject receiver;
    auto gone = std::make_unique<QObject>();
    // sendLater returns at once; each callback runs later, in the order its command was sent.
    channel.sendLater(server.baseAddress(), Command(QStringLiteral("top")), &receiver,
                      [&](const CommandResult &r) { heard.append(QStringLiteral("top ") + r.answer); });
    channel.sendLater(server.baseAddress(), Command(QStringLiteral("cmtc")), gone.get(),
                      [&](const CommandResult &) { heard.append(QStringLiteral("unheard")); });
    EXPECT_TRUE(heard.isEmpty()) << "the caller does not wait";
    // Destroying the receiver before its answer arrives drops its callback, but its request is
    // still sent, as the three requests below show.
    gone.reset();
    // A blocking send issued after the two queued ones waits its turn, so reca reaches the server
    // third.
    const CommandResult after = channel.send(server.baseAddress(), Command(QStringLiteral("reca")));
    EXPECT_TRUE(after.ok);
    waitFor([&] { return !heard.isEmpty(); });
    // One more pass of the event loop would deliver the destroyed receiver's callback if it were
    // still queued, which gives the check below its meaning.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList{"top News"});
    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requestLine(requests[0]), QByteArray("GET /top HTTP/1.1"));
    EXPECT_EQ(requestLine(requests[1]), QByteArray("GET /cmtc HTTP/1.1"));
    EXPECT_EQ(requestLine(requests[2]), QByteArray("GET /reca HTTP/1.1"));
}
