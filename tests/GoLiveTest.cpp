/*
 * Checks the go-live feature end to end in small steps: the command text of each request, the
 * reading of server answers, the addresses built for pushing, recording and web playing, the two
 * broadcast profiles, the framing of an ASF stream for pushing, and the directory that lists,
 * plays and comments on live broadcasts. GoLiveServer stands in for the HTTP transport. It decodes
 * each request back into the command text the server reads, records it, and answers from a map
 * keyed by the four-letter command code. It fails instead for codes listed as down. The directory
 * test calls refresh, watch and comment in sequence, so each expectation there depends on the
 * requests and state left by the calls before it.
 */
#include "golive/AsfPushFramer.h"
#include "golive/AsfStreamMaker.h"
#include "golive/GoLiveDirectory.h"
#include "golive/GoLiveRequest.h"
#include "golive/LiveProfile.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

#include <QDateTime>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The server's side of the command channel: answers by command code.
class GoLiveServer : public HttpTransport
{
public:
    HttpResult get(const QByteArray &url) override
    {
        const QString text = QUrl::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1));
        // The request is recorded before the down check, so failed requests also appear in
        // requests.
        requests.append(text);
        // The first four characters are the command code, so "pscoana|bob b" is answered from the
        // "psco" entry.
        const QString code = text.left(4);
        // A listed code returns a transport failure with no status and no body, which the
        // directory turns into a communication error.
        if (down.contains(code))
            return {false, 0, {}, QStringLiteral("refused")};
        // A code with no entry gets an empty 200 body, because QMap::value returns a default
        // QString.
        return {true, 200, answers.value(code).toUtf8(), {}};
    }
    // Answer body for each four-letter command code.
    QMap<QString, QString> answers;
    // Command codes that fail instead of answering.
    QStringList down;
    // Decoded text of every request in arrival order, failed ones included.
    QStringList requests;
};

} // namespace

// Each builder must give the four-letter code followed directly by its fields, with fields
// separated by '|'. The user name goes in as it is, spaces included, and the keepAlive flag
// becomes "1" or "0".
TEST(GoLiveRequest, CommandsAsTheServerReadsThem)
{
    const QString user = QStringLiteral("ana maria");
    const struct
    {
        Command command;
        const char *text;
    } cases[] = {
        {GoLiveRequest::permission(user), "golvana maria"},
        {GoLiveRequest::publishingServer(), "push"},
        {GoLiveRequest::broadcastStart(user), "phstana maria"},
        {GoLiveRequest::keepAlive(user, true), "psalana maria|1"},
        {GoLiveRequest::keepAlive(user, false), "psalana maria|0"},
        {GoLiveRequest::viewers(user), "plisana maria"},
        {GoLiveRequest::broadcastEnd(user), "phclana maria"},
        {GoLiveRequest::liveList(), "psls"},
        {GoLiveRequest::viewerRegistration(user, QStringLiteral("bob")), "pscoana maria|bob"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.command.text(), QString::fromLatin1(c.text));
}

// Answers are trimmed before the comparison, so "ok\r\n" grants permission, while empty text or
// any other answer refuses.
TEST(GoLiveRequest, AnswersAsTheServerGivesThem)
{
    EXPECT_TRUE(GoLiveRequest::permitted(QStringLiteral("ok")));
    EXPECT_TRUE(GoLiveRequest::permitted(QStringLiteral("ok\r\n")));
    EXPECT_FALSE(GoLiveRequest::permitted(QStringLiteral("denied...")));
    EXPECT_FALSE(GoLiveRequest::permitted(QString()));
    // "prev" keeps the recording name already known.
    EXPECT_EQ(GoLiveRequest::recordingName(QStringLiteral("prev"), QStringLiteral("ana_1")), QStringLiteral("ana_1"));
    // Any answer other than "prev" replaces the name, with its trailing newline removed.
    EXPECT_EQ(GoLiveRequest::recordingName(QStringLiteral("ana_2\n"), QStringLiteral("ana_1")), QStringLiteral("ana_2"));
    // lines splits on CRLF and drops empty lines, so the two trailing blank lines disappear.
    EXPECT_EQ(GoLiveRequest::lines(QStringLiteral("ana\r\nbob\r\n\r\n")), QStringList({"ana", "bob"}));
    // The server's "nobody live" message comes back as one line rather than an empty list, so
    // callers must ask isBroadcaster before treating a line as a user.
    const QStringList nobody = GoLiveRequest::lines(QStringLiteral("no running live transmissions..."));
    ASSERT_EQ(nobody.size(), 1);
    EXPECT_FALSE(GoLiveRequest::isBroadcaster(nobody.first()));
    EXPECT_TRUE(GoLiveRequest::isBroadcaster(QStringLiteral("ana")));
}

TEST(GoLiveRequest, AddressesKeepNamesWholeAndPortsByTheRule)
{
    // The expected recording ports all sit 7919 above the push server's effective port. Port 80
    // gives 80 + 7919 = 7999, and 18090 + 7919 = 26009. A portless push server on the central host
    // counts as the central port, so 18080 + 7919 = 25999.
    const struct
    {
        QString actual;
        // Expected texts must match exactly, with uppercase hex in the percent-encoding. The page
        // name is also lowercased ("Velmar TV" becomes "velmartv"). In the file name, slashes in
        // the user name become underscores and the date fields carry no leading zeros, giving
        // 2026_3_7_9_5_1.
        const char *expected;
    } cases[] = {
        // The publishing point: the push server, "/", the user name as one path segment.
        {GoLiveRequest::publishingPoint(QStringLiteral("http://push.example"), QStringLiteral("http://kestrel.example"),
                                        QStringLiteral("ana")),
         "http://push.example/ana"},
        {GoLiveRequest::publishingPoint(QStringLiteral("push.example/"), QStringLiteral("http://kestrel.example"),
                                        QStringLiteral("ana maria/x?y#z")),
         "http://push.example/ana%20maria%2Fx%3Fy%23z"},
        {GoLiveRequest::publishingPoint(QStringLiteral("http://127.0.0.1:18090"), QStringLiteral("http://127.0.0.1:18080"),
                                        QStringLiteral("ana")),
         "http://127.0.0.1:18090/ana"},
        // A push server on the central server's host without a port: port 80 of a
        // central server on port 18080 is 18080 itself.
        {GoLiveRequest::publishingPoint(QStringLiteral("http://127.0.0.1"), QStringLiteral("http://127.0.0.1:18080"),
                                        QStringLiteral("demo")),
         "http://127.0.0.1:18080/demo"},
        {GoLiveRequest::publishingPoint(QStringLiteral("http://10.0.0.9"), QStringLiteral("http://127.0.0.1:18080"),
                                        QStringLiteral("demo")),
         "http://10.0.0.9/demo"},
        // The saved broadcast on port 7999, by the port rule when the push server is not on port 80
        // (never a second port appended to an address that carries one).
        {GoLiveRequest::recordingLink(QStringLiteral("http://push.example"), QStringLiteral("http://kestrel.example"),
                                      QStringLiteral("ana_5")),
         "http://push.example:7999/ana_5.asf"},
        {GoLiveRequest::recordingLink(QStringLiteral("http://127.0.0.1:18090"), QStringLiteral("http://127.0.0.1:18080"),
                                      QStringLiteral("ana_5")),
         "http://127.0.0.1:26009/ana_5.asf"},
        {GoLiveRequest::recordingLink(QStringLiteral("http://127.0.0.1"), QStringLiteral("http://127.0.0.1:18080"),
                                      QStringLiteral("demo_BROADCAST_1")),
         "http://127.0.0.1:25999/demo_BROADCAST_1.asf"},
        {GoLiveRequest::recordingLink(QStringLiteral("push.example"), QStringLiteral("http://kestrel.example"),
                                      QStringLiteral("a b")),
         "http://push.example:7999/a%20b.asf"},
        // The web player: the network's page name loses only its spaces; the user name is the query.
        {GoLiveRequest::webPlayer(QStringLiteral("http://kestrel.example"), QStringLiteral("Velmar TV"),
                                  QStringLiteral("ana maria")),
         "http://kestrel.example/velmartv.html?ana%20maria"},
        {GoLiveRequest::webPlayer(QStringLiteral("http://kestrel.example"), QStringLiteral("Zelcom"),
                                  QStringLiteral("a&b\"<c>")),
         "http://kestrel.example/zelcom.html?a%26b%22%3Cc%3E"},
        {GoLiveRequest::infoPage(QStringLiteral("http://kestrel.example"), true), "http://kestrel.example/ro/go-live.php"},
        {GoLiveRequest::infoPage(QStringLiteral("http://kestrel.example"), false), "http://kestrel.example/go-live.php"},
        {GoLiveRequest::broadcastFile(QStringLiteral("/rec/"), QStringLiteral("ana/../x"),
                                      QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1))),
         "/rec/ana_.._x_2026_3_7_9_5_1.asf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

// embedCode wraps the address in a fixed 640x480 iframe. The second address carries a quote and
// markup, and the test expects ", <, > and & as HTML entities, so the address cannot close the src
// attribute.
TEST(GoLiveRequest, EmbedCodeIsOneEscapedIframe)
{
    EXPECT_EQ(GoLiveRequest::embedCode(QStringLiteral("http://kestrel.example/velmar.html?ana")),
              QStringLiteral("<iframe width=\"640\" height=\"480\" src=\"http://kestrel.example/velmar.html?ana\" "
                             "frameborder=\"0\" allowfullscreen></iframe>"));
    // Whatever an address holds, it stays inside its attribute.
    const QString code = GoLiveRequest::embedCode(QStringLiteral("http://h/p.html?a\"><script>&b"));
    EXPECT_FALSE(code.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(code.contains(QStringLiteral("a&quot;&gt;&lt;script&gt;&amp;b")));
}

// Position 7 is out of range and yields profile 0. Both profiles share frame rate, key-frame
// interval and audio settings, and differ only in size, video bit rate and name.
TEST(LiveProfile, TheTwoBroadcastProfiles)
{
    const struct
    {
        int position;
        int width, height;
        int64_t videoBitRate;
        const char *name;
    } cases[] = {
        {0, 320, 240, 353000, "Kestrel TV Go Live Profile 0"},
        {1, 480, 360, 481000, "Kestrel TV Go Live Profile 1"},
        {7, 320, 240, 353000, "Kestrel TV Go Live Profile 0"},
    };
    for (const auto &c : cases) {
        const LiveProfile p = LiveProfile::atPosition(c.position);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.videoBitRate, c.videoBitRate);
        EXPECT_EQ(p.name, QString::fromLatin1(c.name));
        EXPECT_EQ(p.framesPerSecond, 25);
        EXPECT_EQ(p.keyFrameSeconds, 4);
        EXPECT_EQ(p.sampleRate, 22050);
        EXPECT_EQ(p.channels, 2);
        EXPECT_EQ(p.audioBitRate, 24000); // the WMA2 encoder's least rate
    }
    // The captions show a nominal rate per profile rather than the exact videoBitRate values.
    EXPECT_EQ(LiveProfile::captions(), QStringList({"320x240 384 kbps", "480x360 512 kbps"}));
}

// Builds a stream from a header and four 120-byte packets and feeds it to a fresh framer in three
// ways: one byte at a time, seven bytes at a time, and all at once. Each way must give the same
// five frames: the header as an "H" frame, then each packet as a "D" frame with its trailing
// padding cut off.
TEST(AsfPushFramer, HeaderThenPacketsWithoutPaddingHoweverTheBytesArrive)
{
    // The header declares this packet size, and the framer must read it back through packetSize.
    const quint32 size = 120;
    const QByteArray header = AsfStreamMaker::header(size);
    // Padding length fields of each size, with and without packet length and sequence fields.
    const QList<QByteArray> payloads = {QByteArray(10, 'a'), QByteArray(50, 'b'), QByteArray(80, 'c'),
                                        QByteArray(1, 'd')};
    // Payloads of 1 to 80 bytes leave different amounts of padding in a 120-byte packet, so the
    // padding-length handling is exercised at several sizes.
    QList<QByteArray> packets = {AsfStreamMaker::packet(size, payloads[0], 1),
                                 AsfStreamMaker::packet(size, payloads[1], 2, 2, 1),
                                 AsfStreamMaker::packet(size, payloads[2], 3, 1, 3),
                                 AsfStreamMaker::packet(size, payloads[3], 2)};
    QByteArray stream = header;
    for (const QByteArray &p : packets)
        stream += p;
    for (int chunk : {1, 7, int(stream.size())}) {
        AsfPushFramer framer;
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            ASSERT_TRUE(framer.append(stream.constData() + at, size_t(qMin<qsizetype>(chunk, stream.size() - at))));
        EXPECT_EQ(framer.packetSize(), size);
        QList<QByteArray> frames;
        QByteArray frame;
        while (framer.takeFrame(&frame))
            frames.append(frame);
        ASSERT_EQ(frames.size(), 5) << chunk;
        EXPECT_EQ(frames[0], AsfPushFramer::frame('H', header));
        // A frame starts with '$', the type letter and a 16-bit length stored low byte first. For
        // a header of 300 bytes the length bytes would be 0x2C and 0x01.
        EXPECT_EQ(frames[0].left(4), QByteArray("$H") + char(header.size() & 0xFF) + char(header.size() >> 8));
        // headerFrame still returns the header frame after takeFrame has handed it out.
        EXPECT_EQ(framer.headerFrame(), frames[0]);
        for (int i = 0; i < packets.size(); ++i) {
            const int padding = AsfPushFramer::paddingLength(packets[i]);
            EXPECT_TRUE(frames[i + 1].startsWith("$D"));
            // After the four-byte prefix, a data frame holds the packet minus its padding. The
            // payload must still end it, which proves that only padding was cut.
            EXPECT_EQ(frames[i + 1].mid(4), packets[i].left(packets[i].size() - padding)) << i;
            EXPECT_TRUE(frames[i + 1].mid(4).endsWith(payloads[i])) << i;
        }
    }
    EXPECT_EQ(AsfPushFramer::endFrame(), QByteArray("$E\x04\x00\x00\x00\x00\x00", 8));
}

// Four inputs that must be rejected: 64 bytes that are no header, a header with bytes 16 and 17
// overwritten, a header with one byte changed 50 bytes before its end, and a good header followed
// by a packet of 0xFF bytes.
TEST(AsfPushFramer, RefusesWhatIsNoLiveAsfStream)
{
    QByteArray oversized = AsfStreamMaker::header(120);
    oversized[16] = char(0xFF);
    oversized[17] = char(0xFF);
    QByteArray noDataObject = AsfStreamMaker::header(120);
    noDataObject[noDataObject.size() - 50] = 'x';
    const QByteArray badPacket = AsfStreamMaker::header(120) + QByteArray(120, char(0xFF));
    for (const QByteArray &stream : {QByteArray(64, 'x'), oversized, noDataObject, badPacket}) {
        AsfPushFramer framer;
        EXPECT_FALSE(framer.append(stream.constData(), size_t(stream.size())));
        EXPECT_FALSE(framer.error().isEmpty());
        // Once refused, the framer stays failed and rejects any further input.
        EXPECT_FALSE(framer.append("more", 4));
    }
}

TEST(GoLiveDirectory, ListWatchAndComment)
{
    GoLiveServer server;
    server.answers = {{"psls", "no running live transmissions..."},
                      {"push", "http://127.0.0.1:18090"},
                      {"psco", ""}};
    CommandChannel channel(server);
    SessionState session;
    session.user = QStringLiteral("ana");
    session.serverBaseAddress = QStringLiteral("http://127.0.0.1:18080");
    QStringList shown, infos, played, comments;
    int picked = 0;
    // The five callbacks receive, in order, the shown list, info messages, an address and title to
    // play, a pick notice, and a comment subject. Each lambda only records what it gets.
    GoLiveDirectory directory({session, channel, [&](const QStringList &lines) { shown = lines; },
                               [&](const QString &text) { infos.append(text); },
                               [&](const QString &address, const QString &title) { played << address << title; },
                               [&] { ++picked; }, [&](const QString &subject) { comments.append(subject); }});

    directory.refresh();
    EXPECT_EQ(shown, QStringList({"no running live transmissions..."}));
    // Nobody live: the line is no broadcaster, nothing is asked or played.
    directory.watch(shown.first());
    directory.comment(shown.first());
    // Only the list request reached the server. Watch and comment sent nothing for the
    // non-broadcaster line.
    EXPECT_EQ(server.requests, QStringList({"psls"}));
    EXPECT_TRUE(played.isEmpty() && comments.isEmpty());

    server.answers[QStringLiteral("psls")] = QStringLiteral("bob b\r\ncarla\r\n");
    directory.refresh();
    EXPECT_EQ(shown, QStringList({"bob b", "carla"}));
    directory.watch(QStringLiteral("bob b"));
    // mid(2) skips the two list requests. Watching asks for the push server, then registers the
    // viewer with "psco", the user and the broadcaster.
    EXPECT_EQ(server.requests.mid(2), QStringList({"push", "pscoana|bob b"}));
    // Playback uses the publishing point built from the push answer and the encoded name, with
    // "golive" plus the name as the title.
    EXPECT_EQ(played, QStringList({"http://127.0.0.1:18090/bob%20b", "golivebob b"}));
    EXPECT_EQ(directory.address(), QStringLiteral("http://127.0.0.1:18090/bob%20b"));
    EXPECT_EQ(picked, 1);
    directory.comment(QStringLiteral("carla"));
    // The comment subject is "golive" followed by the chosen line.
    EXPECT_EQ(comments, QStringList({"golivecarla"}));

    // Failures leave the list and the remembered address as they were.
    server.down = QStringList({"psls", "psco"});
    directory.refresh();
    directory.watch(QStringLiteral("carla"));
    // One error comes from the failed refresh and one from the failed psco registration. The push
    // request still answers, yet nothing new is played and the address stays as it was.
    EXPECT_EQ(infos, QStringList({"Communication error...", "Communication error..."}));
    EXPECT_EQ(shown, QStringList({"bob b", "carla"}));
    EXPECT_EQ(directory.address(), QStringLiteral("http://127.0.0.1:18090/bob%20b"));
    EXPECT_EQ(played.size(), 2);
}
