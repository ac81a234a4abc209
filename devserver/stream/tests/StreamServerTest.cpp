#include "stream/StreamServer.h"

#include "TestSupport.h"
#include "stream/AsfClip.h"

#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace devstream;
using namespace devstream::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Both live channels use a 4 s loop, so a 6 s read crosses the loop's join.
constexpr const char *kLive = "live/one";
constexpr const char *kOtherLive = "live/two";
constexpr const char *kShortFile = "vod/short.asf"; // 3 s
constexpr const char *kLongFile = "vod/long.asf"; // 8 s
constexpr double kLoopSeconds = 4;

// Runs a process on its own thread, so that several players can watch at once.
std::future<ProcessResult> runAsync(std::vector<std::string> argv, double timeout)
{
    return std::async(std::launch::async, [argv, timeout] { return runProcess(argv, timeout); });
}

// With an empty interval the whole stream is read; otherwise -read_intervals limits the read, for
// example "%+6" for 6 seconds.
std::vector<std::string> probeFrames(const std::string &url, const std::string &interval)
{
    std::vector<std::string> args = { "ffprobe", "-v", "error" };
    if (!interval.empty())
        args.insert(args.end(), { "-read_intervals", interval });
    args.insert(args.end(), { "-show_entries", "frame=stream_index,pts_time", "-of", "csv=p=0", url });
    return args;
}

// Reads only the first 12 video packets, which is enough to see where a viewer joined.
std::vector<std::string> probeFirstPackets(const std::string &url)
{
    return { "ffprobe", "-v", "error", "-read_intervals", "%+#12", "-select_streams", "v", "-show_entries",
        "packet=stream_index,pts_time", "-of", "csv=p=0", url };
}

uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The File Properties flags of an ASF header.
uint32_t filePropertiesFlags(const std::vector<uint8_t> &header)
{
    static const uint8_t guid[16]
        = { 0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 };
    // Scans one byte at a time and needs 92 bytes from the match so that the 4-byte flags at
    // offset 88 can be read. 0xFFFFFFFF stands for not found.
    for (size_t pos = 30; pos + 92 <= header.size(); ++pos)
        if (std::memcmp(header.data() + pos, guid, 16) == 0)
            return rd32(header.data() + pos + 88);
    return 0xFFFFFFFF;
}

class StreamServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so tests do not collide; port() gives the one
    // actually used.
    void SetUp() override
    {
        m_server = std::make_unique<StreamServer>("127.0.0.1", 0, mediaDir());
        m_server->addLiveChannel(kLive, "ONE", int(kLoopSeconds));
        m_server->addLiveChannel(kOtherLive, "TWO", int(kLoopSeconds));
        m_server->addFile(kShortFile, "SHORT", 3);
        m_server->addFile(kLongFile, "LONG", 8);
        ASSERT_TRUE(m_server->start()) << m_server->error();
        // Live tests measure the server's clock from this moment.
        m_started = Clock::now();
    }

    std::string mmsh(const std::string &path) const
    {
        // Players rewrite mms:// to mmsh:// themselves.
        const std::string address = m_server->mmsAddress(path);
        EXPECT_EQ(address.rfind("mms://", 0), 0u);
        return "mmsh://" + address.substr(6);
    }
    std::string http(const std::string &path) const { return m_server->httpAddress(path); }
    double sinceStart() const { return std::chrono::duration<double>(Clock::now() - m_started).count(); }

    // A bare MMSH Play of `path`, its response head read and checked.
    // The status line of a Describe request for `path`.
    std::string status(const std::string &path)
    {
        RawClient client;
        EXPECT_TRUE(client.connect("127.0.0.1", m_server->port()));
        client.send(describeRequest(path, m_server->port()));
        // A missing head yields an empty string, so the caller sees a mismatch instead of a crash.
        const auto head = client.readHead(5).value_or("");
        return head.substr(0, head.find("\r\n"));
    }

    // The answer must be framed MMSH whose first chunk is the ASF header ($H). When header is
    // given, that chunk is copied out for comparison.
    std::unique_ptr<RawClient> play(const std::string &path, RawClient::Chunk *header = nullptr)
    {
        auto client = std::make_unique<RawClient>();
        EXPECT_TRUE(client->connect("127.0.0.1", m_server->port()));
        EXPECT_TRUE(client->send(playRequest(path, m_server->port())));
        const auto head = client->readHead(5);
        EXPECT_TRUE(head);
        EXPECT_EQ(headerValue(head.value_or(""), "Content-Type"), "application/x-mms-framed");
        RawClient::Chunk chunk;
        EXPECT_EQ(client->readChunk(chunk, 5), RawClient::Result::Ok);
        EXPECT_EQ(chunk.type, 'H');
        if (header)
            *header = chunk;
        return client;
    }

    std::unique_ptr<StreamServer> m_server;
    Clock::time_point m_started;
};

// Both ways of watching a channel decode for longer than one pass of the
// loop, at about real time, with times that keep running across the join.
TEST_F(StreamServerTest, LiveChannelPlaysAtRealTimeAcrossTheLoop)
{
    // 6 s is more than one 4 s loop plus a second, so the read must run across at least one join.
    constexpr double kSeconds = 6;
    static_assert(kSeconds > kLoopSeconds + 1);
    const std::string interval = "%+" + std::to_string(int(kSeconds));
    auto overMmsh = runAsync(probeFrames(mmsh(kLive), interval), 30);
    auto overHttp = runAsync(probeFrames(http(kLive), interval), 30);
    for (auto *future : { &overMmsh, &overHttp }) {
        const ProcessResult result = future->get();
        SCOPED_TRACE(future == &overMmsh ? "mmsh" : "http");
        ASSERT_FALSE(result.timedOut);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto times = parseTimes(result.out);
        const std::vector<double> video = timesOf(times, 0);
        // At least 80% of 6 s × 25 fps: 120 frames.
        ASSERT_GE(video.size(), size_t(kSeconds * 25 * 0.8));
        for (size_t i = 1; i < video.size(); ++i) {
            ASSERT_GT(video[i], video[i - 1]) << "at " << video[i];
            ASSERT_LT(video[i] - video[i - 1], 0.2) << "gap at " << video[i];
        }
        EXPECT_GT(video.back() - video.front(), kLoopSeconds + 1);
        // 6 s of 32 ms tone frames is about 187 frames, so more than 120 are required.
        EXPECT_GT(timesOf(times, 1).size(), size_t(kSeconds * 20)); // the tone too
        // Paced at real time (loosely: start-up and the key frame burst vary).
        EXPECT_GT(result.seconds, 0.6 * kSeconds);
        EXPECT_LT(result.seconds, 1.6 * kSeconds);
    }
}

// The channel runs on the server's clock: whoever tunes in gets the moment
// being broadcast (back to the last key frame), not the start of the clip.
TEST_F(StreamServerTest, ViewersJoinAtTheLiveEdge)
{
    // Waits 1.5 s so that the channel is away from its start before the first viewer joins.
    std::this_thread::sleep_for(1500ms);
    const double firstAt = sinceStart();
    const ProcessResult first = runProcess(probeFirstPackets(mmsh(kOtherLive)), 15);
    std::this_thread::sleep_for(2000ms);
    const double secondAt = sinceStart();
    const ProcessResult second = runProcess(probeFirstPackets(http(kOtherLive)), 15);

    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::vector<double> a = timesOf(parseTimes(first.out), 0);
    const std::vector<double> b = timesOf(parseTimes(second.out), 0);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Key frames come every second.
    EXPECT_GT(a.front(), firstAt - 1.25);
    EXPECT_LT(a.front(), firstAt + 0.6);
    EXPECT_GT(b.front(), secondAt - 1.25);
    EXPECT_LT(b.front(), secondAt + 0.6);
    // The viewers join 2 s apart, so the second must start more than a second later in channel
    // time, not at the clip's start again.
    EXPECT_GT(b.front() - a.front(), 1.0);
}

// A file has a duration, plays to its last frame and ends cleanly; a
// seek starts at the key frame before the asked time.
TEST_F(StreamServerTest, FilePlaysToItsEndAndSeeks)
{
    // The short file is 3 s at 25 fps, so about 75 frames, with the last near 3.0 s.
    for (const std::string &url : { mmsh(kShortFile), http(kShortFile) }) {
        SCOPED_TRACE(url);
        const ProcessResult whole = runProcess(probeFrames(url, ""), 30);
        ASSERT_FALSE(whole.timedOut);
        EXPECT_EQ(whole.exitCode, 0);
        EXPECT_EQ(whole.err, "");
        const std::vector<double> video = timesOf(parseTimes(whole.out), 0);
        ASSERT_FALSE(video.empty());
        EXPECT_NEAR(double(video.size()), 75.0, 1.0);
        EXPECT_NEAR(video.back(), 3.0, 0.1);

        const ProcessResult format = runProcess(
            { "ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", url }, 30);
        EXPECT_NEAR(std::atof(format.out.c_str()), 3.0, 0.15) << format.out << format.err;

        // "2%+#1" seeks to 2 s and reads one packet. It must come from the key frame at or before
        // 2 s, so it lies between 0.9 and 2.1 s.
        const ProcessResult seek
            = runProcess({ "ffprobe", "-v", "error", "-read_intervals", "2%+#1", "-select_streams", "v",
                             "-show_entries", "packet=stream_index,pts_time", "-of", "csv=p=0", url },
                30);
        const std::vector<double> from = timesOf(parseTimes(seek.out), 0);
        ASSERT_FALSE(from.empty()) << seek.err;
        EXPECT_GT(from.front(), 0.9);
        EXPECT_LE(from.front(), 2.1);
    }
}

// The bytes of MMSH itself: a Describe answers one $H, a Play answers $H
// then $D chunks with running location ids and AF counters; a file ends
// with $E and a close, a channel is flagged as a broadcast.
TEST_F(StreamServerTest, SpeaksMmshFraming)
{
    for (const std::string path : { kLive, kShortFile }) {
        SCOPED_TRACE(path);
        const bool live = path == kLive;

        RawClient describe;
        ASSERT_TRUE(describe.connect("127.0.0.1", m_server->port()));
        ASSERT_TRUE(describe.send(describeRequest(path, m_server->port())));
        const auto head = describe.readHead(5);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << *head;
        EXPECT_EQ(headerValue(*head, "Content-Type"), "application/vnd.ms.wms-hdr.asfv1");
        EXPECT_EQ(headerValue(*head, "Server"), "Cougar/9.01.01.3814");
        const std::string pragma = headerValue(*head, "Pragma");
        EXPECT_NE(pragma.find(live ? "features=\"broadcast\"" : "features=\"seekable,stridable\""),
            std::string::npos)
            << pragma;
        EXPECT_NE(pragma.find("client-id="), std::string::npos);
        RawClient::Chunk described;
        ASSERT_EQ(describe.readChunk(described, 5), RawClient::Result::Ok);
        EXPECT_EQ(described.type, 'H');
        EXPECT_EQ(described.afFlags, 0x0C);
        // Content-Length covers the one $H chunk: its 12 framing bytes plus the header payload.
        EXPECT_EQ(std::stoul(headerValue(*head, "Content-Length")), 12 + described.payload.size());
        // The described header says broadcast (0x01) for a channel and seekable (0x02) for a file.
        EXPECT_EQ(filePropertiesFlags(described.payload), live ? 0x01u : 0x02u);
        std::vector<uint8_t> rest;
        // A Describe connection is closed after its one chunk, with nothing more sent.
        EXPECT_EQ(describe.readToEnd(rest, 5), RawClient::Result::Closed);
        EXPECT_TRUE(rest.empty());

        RawClient::Chunk header;
        const auto viewer = play(path, &header);
        EXPECT_EQ(header.payload, described.payload);
        const auto clip = AsfClip::open(m_server->mediaFile(path), false, nullptr);
        ASSERT_TRUE(clip);
        // A live channel never ends, so only 30 packets are read; a file is read packet by packet
        // to its last.
        const size_t wanted = live ? 30 : clip->packetCount();
        RawClient::Chunk chunk, previous;
        for (size_t n = 0; n < wanted; ++n) {
            ASSERT_EQ(viewer->readChunk(chunk, 5), RawClient::Result::Ok) << n;
            ASSERT_EQ(chunk.type, 'D') << n;
            EXPECT_EQ(chunk.payload.size(), clip->packetSize());
            EXPECT_EQ(chunk.incarnation, 0);
            if (n > 0) {
                // Location ids rise by one per $D chunk. The AF counter starts at 0 and wraps as a
                // single byte, so 255 is followed by 0.
                EXPECT_EQ(chunk.location, previous.location + 1);
                EXPECT_EQ(chunk.afFlags, uint8_t(previous.afFlags + 1));
            } else {
                EXPECT_EQ(chunk.afFlags, 0);
            }
            previous = chunk;
        }
        // After the last packet, a file sends $E with four zero bytes and then closes.
        if (!live) {
            ASSERT_EQ(viewer->readChunk(chunk, 5), RawClient::Result::Ok);
            EXPECT_EQ(chunk.type, 'E');
            EXPECT_EQ(chunk.payload, std::vector<uint8_t>(4, 0));
            EXPECT_EQ(viewer->readToEnd(rest, 5), RawClient::Result::Closed);
            EXPECT_TRUE(rest.empty());
        }
    }
}

// Stall: the connection stays open but goes quiet; a player gives up on
// its read time-out; lifting the fault brings the data back.
TEST_F(StreamServerTest, StallKeepsConnectionsOpenWithoutData)
{
    const auto viewer = play(kLive);
    RawClient::Chunk chunk;
    for (int n = 0; n < 5; ++n)
        ASSERT_EQ(viewer->readChunk(chunk, 5), RawClient::Result::Ok);

    m_server->setFault(kLive, Fault::Stall);
    // What was already on its way may still arrive, then nothing.
    RawClient::Result result;
    const auto deadline = Clock::now() + 3s;
    // Chunks already sent may still arrive. Reading stops at the first 0.7 s silence, and data
    // still arriving after 3 s fails the test.
    while ((result = viewer->readChunk(chunk, 0.7)) == RawClient::Result::Ok)
        ASSERT_LT(Clock::now(), deadline) << "data keeps coming";
    EXPECT_EQ(result, RawClient::Result::Timeout);

    // A newcomer gets the header, then nothing until its read time-out.
    // (FFmpeg's mmsh client has no read time-out of its own, so this one
    // listens over http.)
    const ProcessResult gaveUp = runProcess(
        { "ffmpeg", "-v", "error", "-timeout", "1000000", "-i", http(kLive), "-f", "null", "-" }, 20);
    EXPECT_FALSE(gaveUp.timedOut);
    EXPECT_NE(gaveUp.err.find("timed out"), std::string::npos) << gaveUp.err;
    // The first viewer is still stalled while the newcomer gives up.
    EXPECT_EQ(viewer->readChunk(chunk, 1.0), RawClient::Result::Timeout);

    // Lifting the fault must bring $D chunks back to the same open connection.
    m_server->setFault(kLive, Fault::None);
    ASSERT_EQ(viewer->readChunk(chunk, 3), RawClient::Result::Ok);
    EXPECT_EQ(chunk.type, 'D');
}

// CloseMidway: every stream is cut after a few seconds, without the $E
// that would tell a player the programme ended.
TEST_F(StreamServerTest, CloseMidwayCutsStreamsShort)
{
    // Setting the fault for "" applies it to every path, before any viewer connects.
    m_server->setFault("", Fault::CloseMidway);
    auto liveMmsh = runAsync(probeFrames(mmsh(kLive), ""), 20);
    auto fileHttp = runAsync(probeFrames(http(kLongFile), ""), 20);
    const auto viewer = play(kLongFile);

    RawClient::Chunk chunk;
    RawClient::Result result;
    int packets = 0;
    // A cut stream yields only $D chunks and then a close, never $E.
    while ((result = viewer->readChunk(chunk, 5)) == RawClient::Result::Ok) {
        ASSERT_EQ(chunk.type, 'D') << "a cut stream has no end chunk";
        ++packets;
    }
    EXPECT_EQ(result, RawClient::Result::Closed);
    const auto clip = AsfClip::open(m_server->mediaFile(kLongFile), false, nullptr);
    ASSERT_TRUE(clip);
    EXPECT_GT(packets, 0);
    // About 3 s of the 8 s file must be fewer than three quarters of its packets.
    EXPECT_LT(size_t(packets), clip->packetCount() * 3 / 4);

    for (auto *future : { &liveMmsh, &fileHttp }) {
        SCOPED_TRACE(future == &liveMmsh ? "live over mmsh" : "file over http");
        const ProcessResult probe = future->get();
        EXPECT_FALSE(probe.timedOut);
        const std::vector<double> video = timesOf(parseTimes(probe.out), 0);
        ASSERT_FALSE(video.empty()) << probe.err;
        // With the cut after about 3 s, the decoded span must lie between 1.5 and 5.5 s.
        EXPECT_GT(video.back() - video.front(), 1.5);
        EXPECT_LT(video.back() - video.front(), 5.5);
    }
}

TEST_F(StreamServerTest, RefuseAnswers503)
{
    // This viewer connects before any fault is set.
    const auto watching = play(kOtherLive);

    m_server->setFault(kLive, Fault::Refuse);
    EXPECT_EQ(status(kLive), "HTTP/1.0 503 Service Unavailable");
    EXPECT_EQ(status(kOtherLive), "HTTP/1.0 200 OK");
    // The "" fault replaces the per-path one and reaches the other channel and the files too.
    m_server->setFault("", Fault::Refuse);
    EXPECT_EQ(status(kOtherLive), "HTTP/1.0 503 Service Unavailable");
    EXPECT_EQ(status(kShortFile), "HTTP/1.0 503 Service Unavailable");
    // Who was already watching goes on.
    RawClient::Chunk chunk;
    // Refuse only turns away new requests; this open connection keeps receiving data.
    EXPECT_EQ(watching->readChunk(chunk, 3), RawClient::Result::Ok);
    m_server->setFault("", Fault::None);
    EXPECT_EQ(status(kLive), "HTTP/1.0 200 OK");
    // After clearing, known paths answer 200 again and an unknown path answers 404.
    EXPECT_EQ(status("live/nothing"), "HTTP/1.0 404 Not Found");
}

TEST_F(StreamServerTest, PlayersMayAddADescriptionAndAQuery)
{
    // An extra path segment after the channel and a query using '?' as separator still reach the
    // channel.
    EXPECT_EQ(status(std::string(kLive) + "/News%20Channel?WMBufferTime=3000?WMReconnect=-1"), "HTTP/1.0 200 OK");
    EXPECT_EQ(status(std::string(kLive) + "?WMBufferTime=3000?WMReconnect=-1"), "HTTP/1.0 200 OK");
    // An extra segment does not make an unknown path match.
    EXPECT_EQ(status("live/nothing/News"), "HTTP/1.0 404 Not Found");
}

TEST_F(StreamServerTest, ListensOnlyWhereItSays)
{
    const int port = m_server->port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(m_server->mmsAddress(kLive), "mms://127.0.0.1:" + std::to_string(port) + "/live/one");
    // A leading slash on the path is not doubled in the address.
    EXPECT_EQ(m_server->httpAddress("/" + std::string(kShortFile)),
        "http://127.0.0.1:" + std::to_string(port) + "/vod/short.asf");
    RawClient elsewhere;
    EXPECT_FALSE(elsewhere.connect("127.0.0.2", port));
    RawClient here;
    EXPECT_TRUE(here.connect("127.0.0.1", port));
}

// stop() returns promptly with viewers connected, streaming or stalled,
// and their connections end.
TEST_F(StreamServerTest, StopEndsEveryConnection)
{
    const auto streaming = play(kLive);
    // The stall is set before connecting, so this viewer gets its $H chunk and then no data.
    m_server->setFault(kLongFile, Fault::Stall);
    const auto stalled = play(kLongFile);
    // This client never sends a request; stop() must still end its connection.
    RawClient idle; // connected, never sends a request
    ASSERT_TRUE(idle.connect("127.0.0.1", m_server->port()));
    std::this_thread::sleep_for(200ms);

    // stop() runs on its own thread, so that a hang fails after 5 s instead of blocking the test.
    auto stopping = std::async(std::launch::async, [&] { m_server->stop(); });
    ASSERT_EQ(stopping.wait_for(5s), std::future_status::ready);
    std::vector<uint8_t> rest;
    EXPECT_EQ(streaming->readToEnd(rest, 3), RawClient::Result::Closed);
    EXPECT_EQ(stalled->readToEnd(rest, 3), RawClient::Result::Closed);
    EXPECT_EQ(idle.readToEnd(rest, 3), RawClient::Result::Closed);
    RawClient late;
    // After stop() the port no longer accepts connections.
    EXPECT_FALSE(late.connect("127.0.0.1", m_server->port()));
}

TEST(StreamServerStartTest, ReportsWhyItCannotStart)
{
    TempDir dir;
    StreamServer first("127.0.0.1", 0, mediaDir());
    first.addLiveChannel("live/a", "A", 4);
    ASSERT_TRUE(first.start()) << first.error();

    // The second server asks for the port the first one holds, so listening fails with "cannot
    // listen".
    StreamServer taken("127.0.0.1", first.port(), mediaDir());
    taken.addLiveChannel("live/a", "A", 4);
    EXPECT_FALSE(taken.start());
    EXPECT_NE(taken.error().find("cannot listen"), std::string::npos) << taken.error();

    // A media folder that cannot be made (a file stands in its way).
    const std::string blocker = dir.path() + "/file";
    FILE *f = std::fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    // The media folder would have to be made under a plain file, so clip generation fails and the
    // error names the channel's path.
    StreamServer noMedia("127.0.0.1", 0, blocker + "/media");
    noMedia.addLiveChannel("live/a", "A", 4);
    EXPECT_FALSE(noMedia.start());
    EXPECT_NE(noMedia.error().find("live/a"), std::string::npos) << noMedia.error();
}

} // namespace
