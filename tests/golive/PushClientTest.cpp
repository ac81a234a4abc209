/*
 * Drives CurlPushClient against FakePublishingPoint. It checks the requests the client sends and
 * how a stream written into it becomes 'H', 'D' and 'E' frames. It also checks what open() reports
 * for a refusing or closed point, and how a dropped push is set up again or, when the point is
 * gone, reported once through the failure callback. quick() keeps timeouts short so each test ends
 * within seconds.
 */
#include "AsfStreamMaker.h"
#include "FakePublishingPoint.h"
#include "golive/CurlPushClient.h"
#include "golive/LiveEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Packet size for the header and every packet; packet(i) fills 20 + i bytes with letter 'a' + i,
// so each packet differs and stays well below 200 bytes without its padding.
constexpr quint32 kPacket = 200;

QByteArray packet(int i)
{
    return AsfStreamMaker::packet(kPacket, QByteArray(20 + i, char('a' + i)), 2);
}

// Collects failure messages; the mutex lets taken() read while the callback appends.
struct Failures
{
    std::mutex mutex;
    QStringList errors;
    PushClient::Failure callback()
    {
        return [this](const QString &error, const QString &) {
            std::lock_guard lock(mutex);
            errors.append(error);
        };
    }
    QStringList taken()
    {
        std::lock_guard lock(mutex);
        return errors;
    }
};

// Short connect and stall timeouts, plus two reconnect attempts 100 ms apart, keep failures quick.
PushClient::Options quick()
{
    PushClient::Options o;
    o.connectTimeoutMs = 2000;
    o.stallTimeoutMs = 3000;
    o.reconnectAttempts = 2;
    o.reconnectPauseMs = 100;
    return o;
}

} // namespace

TEST(PushClient, SetupThenHeaderAndPacketsOnOneConnection)
{
    FakePublishingPoint point;
    CurlPushClient client;
    Failures failures;
    QString error, detail;
    ASSERT_TRUE(client.open(point.address() + QStringLiteral("/ana%20b"), quick(), failures.callback(), &error, &detail))
        << detail.toStdString();
    const QByteArray header = AsfStreamMaker::header(kPacket);
    // Header plus three packets as one stream, so the client must find the frame boundaries
    // itself; the first 77-byte write ends at byte 76.
    QByteArray stream = header;
    for (int i = 0; i < 3; ++i)
        stream += packet(i);
    // The muxer writes in pieces of any size.
    for (qsizetype at = 0; at < stream.size(); at += 77)
        client.write(stream.constData() + at, size_t(qMin<qsizetype>(77, stream.size() - at)));
    ASSERT_TRUE(point.waitForFrames('D', 3, 5000));
    client.close();
    ASSERT_TRUE(point.waitForFrames('E', 1, 5000));

    const QList<QByteArray> heads = point.requestHeads();
    // Two heads: the setup, sent with cookie push-id=0 and body "AutoDestroy: 1", then the push
    // start carrying the 4711 that the point's 204 set.
    ASSERT_EQ(heads.size(), 2);
    EXPECT_TRUE(heads[0].startsWith("POST /ana%20b HTTP/1.1\r\n"));
    EXPECT_TRUE(heads[0].contains("Content-Type: application/x-wms-pushsetup\r\n"));
    EXPECT_TRUE(heads[0].contains("Cookie: push-id=0\r\n"));
    EXPECT_FALSE(heads[0].contains("chunked"));
    EXPECT_EQ(point.setupBodies(), QList<QByteArray>({"AutoDestroy: 1"}));
    EXPECT_TRUE(heads[1].startsWith("POST /ana%20b HTTP/1.1\r\n"));
    EXPECT_TRUE(heads[1].contains("Content-Type: application/x-wms-pushstart\r\n"));
    EXPECT_TRUE(heads[1].contains("Content-Length: 2147483647\r\n"));
    EXPECT_TRUE(heads[1].contains("Cookie: push-id=4711\r\n"));

    const QList<FakePublishingPoint::Frame> frames = point.frames();
    // Five frames: the header as 'H', one 'D' per packet, and the 'E' from close() with four zero
    // bytes.
    ASSERT_EQ(frames.size(), 5);
    EXPECT_EQ(frames[0].type, 'H');
    EXPECT_EQ(frames[0].payload, header);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i + 1].type, 'D');
        // The packet without its padding: the point pads it again.
        const QByteArray whole = packet(i);
        EXPECT_EQ(frames[i + 1].payload, whole.left(whole.size() - AsfPushFramer::paddingLength(whole))) << i;
        EXPECT_LT(frames[i + 1].payload.size(), int(kPacket));
    }
    EXPECT_EQ(frames[4].type, 'E');
    EXPECT_EQ(frames[4].payload, QByteArray(4, '\0'));
    EXPECT_TRUE(failures.taken().isEmpty());
    EXPECT_EQ(client.reconnections(), 0);
}

TEST(PushClient, RefusedOrUnreachablePointIsReportedAtOpen)
{
    FakePublishingPoint point;
    // A setup answered 403 fails open() with the refusal text and the status as detail; after
    // shutDown() the port no longer accepts, which reads as unreachable.
    point.setSetupStatus(403);
    QString error, detail;
    {
        CurlPushClient client;
        EXPECT_FALSE(client.open(point.address() + QStringLiteral("/ana"), quick(), {}, &error, &detail));
        EXPECT_EQ(error, QString::fromLatin1(LiveText::kPushRefused));
        EXPECT_EQ(detail, QStringLiteral("HTTP 403"));
    }
    const QString gone = point.address();
    point.shutDown();
    CurlPushClient client;
    EXPECT_FALSE(client.open(gone + QStringLiteral("/ana"), quick(), {}, &error, &detail));
    EXPECT_EQ(error, QString::fromLatin1(LiveText::kPushUnreachable));
}

TEST(PushClient, DroppedPushIsSetUpAgainWithTheHeaderFirst)
{
    FakePublishingPoint point;
    // The first push start is closed after its second data frame; the 150 ms between packets
    // leaves time to set up again.
    point.dropAfter(2);
    CurlPushClient client;
    Failures failures;
    QString error, detail;
    ASSERT_TRUE(client.open(point.address() + QStringLiteral("/ana"), quick(), failures.callback(), &error, &detail));
    const QByteArray header = AsfStreamMaker::header(kPacket);
    client.write(header.constData(), size_t(header.size()));
    for (int i = 0; i < 8; ++i) {
        const QByteArray p = packet(i);
        client.write(p.constData(), size_t(p.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // A second 'H' frame shows that the second push has begun.
    ASSERT_TRUE(point.waitForFrames('H', 2, 5000));
    client.close();
    ASSERT_TRUE(point.waitForFrames('E', 1, 5000));
    EXPECT_EQ(client.reconnections(), 1);
    EXPECT_TRUE(failures.taken().isEmpty());
    EXPECT_EQ(point.setupBodies().size(), 2);
    // The second push starts with the header and carries the packets after the drop, in order.
    QList<FakePublishingPoint::Frame> second;
    for (const auto &f : point.frames())
        if (f.connection == 1)
            second.append(f);
    // Frames of connection 1 only: header first, 'E' last, and the last packet written, packet(7),
    // just before the 'E'.
    ASSERT_GE(second.size(), 3);
    EXPECT_EQ(second.first().type, 'H');
    EXPECT_EQ(second.first().payload, header);
    EXPECT_EQ(second.last().type, 'E');
    const QByteArray last = packet(7);
    EXPECT_EQ(second[second.size() - 2].payload, last.left(last.size() - AsfPushFramer::paddingLength(last)));
}

TEST(PushClient, PointGoneForGoodFailsOnce)
{
    FakePublishingPoint point;
    // The point cuts the push after one data frame and then stops listening, so every reconnect
    // fails.
    point.dropAfter(1);
    CurlPushClient client;
    Failures failures;
    QString error, detail;
    ASSERT_TRUE(client.open(point.address() + QStringLiteral("/ana"), quick(), failures.callback(), &error, &detail));
    const QByteArray header = AsfStreamMaker::header(kPacket);
    client.write(header.constData(), size_t(header.size()));
    const QByteArray first = packet(0);
    client.write(first.constData(), size_t(first.size()));
    ASSERT_TRUE(point.waitForFrames('D', 1, 5000));
    point.shutDown();
    // Keeps writing, up to 29 packets 100 ms apart, until a failure arrives; the check below
    // demands exactly one.
    for (int i = 1; i < 30 && failures.taken().isEmpty(); ++i) {
        const QByteArray p = packet(i % 8);
        client.write(p.constData(), size_t(p.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    client.close();
    EXPECT_EQ(failures.taken(), QStringList({QString::fromLatin1(LiveText::kPushLost)}));
}
