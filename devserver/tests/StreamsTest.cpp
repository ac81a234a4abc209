// The addresses the devserver hands out reach streams that players open.
#include "TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <strings.h>
#include <vector>

using namespace devtest;

namespace {

// The output of a shell command.
std::string run(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// ffprobe's codec names, or its duration, for an address of our own making.
std::string probe(const std::string &address, const std::string &entries)
{
    return run("timeout 30 ffprobe -v error -show_entries " + entries + " -of csv=p=0 '" + address
        + "' 2>/dev/null");
}

std::string asHttp(std::string address)
{
    if (address.rfind("mms://", 0) == 0)
        address.replace(0, 3, "http");
    return address;
}

// Players open an mms:// address as mmsh://.
std::string asMmsh(const std::string &address)
{
    return "mmsh" + address.substr(address.find("://"));
}

std::string mediaDir()
{
#ifdef DEVSERVER_TEST_MEDIA_DIR
    return DEVSERVER_TEST_MEDIA_DIR;
#else
    return {};
#endif
}

// The "Kestrel News" address the channel request answers the demo account.
std::string newsAddress(RunningServer &server)
{
    if (server.ask("list@demo^demo^1024^190").front() != 'K')
        return {};
    return server.ask("demo|demo^none^Kestrel~News^1024^Localnet^" + todayToken());
}

uint32_t le(const std::string &bytes, std::size_t at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

const std::string kAsfHeaderGuid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
const std::string kFilePropertiesGuid("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);

// Flags and largest packet size from the File Properties of an ASF header.
struct FileProperties {
    uint32_t flags = 0;
    uint32_t maxPacketSize = 0;
};
std::optional<FileProperties> fileProperties(const std::string &header)
{
    const std::size_t at = header.find(kFilePropertiesGuid);
    if (at == std::string::npos || at + 100 > header.size())
        return std::nullopt;
    return FileProperties { le(header, at + 88, 4), le(header, at + 96, 4) };
}

struct Response {
    std::string status;
    std::string head;
    std::string body;
};
Response split(const std::string &raw)
{
    const std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos)
        return {};
    return { raw.substr(0, raw.find("\r\n")), raw.substr(0, end + 2), raw.substr(end + 4) };
}

// A header of a response head, nothing when absent.
std::optional<std::string> field(const std::string &head, const std::string &name)
{
    std::istringstream in(head);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > name.size() && line[name.size()] == ':'
            && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            std::string value = line.substr(name.size() + 1);
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of("\r ") + 1);
            return value;
        }
    }
    return std::nullopt;
}

// One MMSH chunk, read by the framing's own rules: '$', type, 16-bit length
// of what follows; $H and $D then a 32-bit location id, incarnation, AF
// flags and the length again before their payload (all little-endian).
struct Chunk {
    char type = 0;
    uint32_t location = 0;
    uint8_t incarnation = 0;
    uint8_t afFlags = 0;
    std::string payload;
};

// The whole chunks at the start of `body`; a malformed one ends the list and sets `fault`.
std::vector<Chunk> chunks(const std::string &body, std::string &fault)
{
    std::vector<Chunk> out;
    std::size_t at = 0;
    while (at + 4 <= body.size()) {
        if (body[at] != '$') {
            fault = "no '$' at byte " + std::to_string(at);
            break;
        }
        Chunk chunk;
        chunk.type = body[at + 1];
        const uint32_t length = le(body, at + 2, 2);
        if (at + 4 + length > body.size())
            break;
        if (chunk.type == 'H' || chunk.type == 'D') {
            if (length < 8 || le(body, at + 10, 2) != length) {
                fault = "length fields disagree at byte " + std::to_string(at);
                break;
            }
            chunk.location = le(body, at + 4, 4);
            chunk.incarnation = uint8_t(body[at + 8]);
            chunk.afFlags = uint8_t(body[at + 9]);
            chunk.payload = body.substr(at + 12, length - 8);
        } else {
            chunk.payload = body.substr(at + 4, length);
        }
        out.push_back(chunk);
        at += 4 + length;
    }
    return out;
}

// Requests as FFmpeg's mmsh client words them (its last Pragma runs into the next header).
std::string describeRequest(const std::string &target)
{
    return "GET " + target
        + " HTTP/1.1\r\nRange: bytes=0-\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
          "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
          "Pragma: "
          "no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,max-duration=0\r\n"
          "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nConnection: Close\r\n\r\n";
}
std::string playRequest(const std::string &target)
{
    return "GET " + target
        + " HTTP/1.1\r\nRange: bytes=0-\r\nConnection: close\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
          "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
          "Pragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
          "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nPragma: stream-switch-count=2\r\n"
          "Pragma: stream-switch-entry=ffff:1:0 ffff:2:0 \r\n"
          "Pragma: no-cache,rate=1.000000,stream-time=0Connection: Close\r\n\r\n";
}
std::string plainRequest(const std::string &target, const std::string &agent)
{
    return "GET " + target + " HTTP/1.1\r\nUser-Agent: " + agent
        + "\r\nAccept: */*\r\nRange: bytes=0-\r\nConnection: close\r\nHost: 127.0.0.1\r\nIcy-MetaData: "
          "1\r\n\r\n";
}

} // namespace

TEST(Streams, ChannelAndRerunAddressesPlay)
{
#ifndef KTV_HAVE_DEVSTREAM
    GTEST_SKIP() << "built without the stream server";
#else
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    ASSERT_EQ(server.ask("list@demo^demo^1024^190").front(), 'K');

    const std::string live = server.ask("demo|demo^none^Kestrel~News^1024^Localnet^" + todayToken());
    ASSERT_EQ(live.rfind("mms://", 0), 0u) << live;
    EXPECT_EQ(probe(asHttp(live), "stream=codec_name"), "wmv2\nwmav2\n");

    std::string rerun = server.ask("rrupdemo|demo^none^Kids^1024^2^9^Localnet^" + todayToken());
    ASSERT_EQ(rerun.front(), '1') << rerun; // two parts
    rerun.erase(0, 1);
    const double seconds = std::atof(probe(asHttp(rerun), "format=duration").c_str());
    EXPECT_GT(seconds, 20);
    EXPECT_LT(seconds, 40);

    // The admin knob reaches the stream server: a stalled channel delivers
    // far less in the same time than a flowing one.
    const std::string path = asHttp(live).substr(asHttp(live).find('/', 7));
    ASSERT_EQ(get(server.port(), "/__admin/stream-fault?path=live/kestrel-news&mode=stall").status, 200);
    const std::size_t stalled = get(server.streamPort(), path, 2000).body.size();
    ASSERT_EQ(get(server.port(), "/__admin/clear").status, 200);
    const std::size_t flowing = get(server.streamPort(), path, 2000).body.size();
    EXPECT_GT(flowing, 4 * stalled + 10000) << stalled << " " << flowing;
#endif
}

// Video-on-demand titles play as finite files of their own length: the
// ten-minute title is there to seek in.
TEST(Streams, TitlesPlayAsFilesOfTheirLength)
{
#ifndef KTV_HAVE_DEVSTREAM
    GTEST_SKIP() << "built without the stream server";
#else
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    struct Case {
        const char *request;
        double seconds;
    };
    const Case cases[] = {
        { "vodademo|demo^none^Night~Train^512", 30 },
        { "vodademo|demo^none^The~Long~Road^512", 30 },
        { "vodedemo|demo^none^Mountain~Year^512", 600 },
    };
    for (const Case &c : cases) {
        const std::string address = server.ask(c.request);
        ASSERT_EQ(address.rfind("mms://", 0), 0u) << address;
        const double seconds = std::atof(probe(asHttp(address), "format=duration").c_str());
        EXPECT_NEAR(seconds, c.seconds, c.seconds / 10) << address;
        const double overMmsh = std::atof(probe(asMmsh(address), "format=duration").c_str());
        EXPECT_NEAR(overMmsh, c.seconds, c.seconds / 10) << address;
    }
#endif
}

// A live channel answers a Windows Media player (NSPlayer and its pragmas)
// in MMSH framing, a Describe with the header alone and a Play with the
// header and the packets, and every other client with plain ASF: the same
// header and packets without framing. Requests name the channel as the
// client builds it, with the title and the buffer query too.
TEST(Streams, LiveChannelsFrameTheirAnswerForWindowsMediaPlayersOnly)
{
#ifndef KTV_HAVE_DEVSTREAM
    GTEST_SKIP() << "built without the stream server";
#else
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg, which makes the clips, is not installed";
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    const std::string live = newsAddress(server);
    ASSERT_EQ(live.rfind("mms://", 0), 0u) << live;
    const std::string path = live.substr(live.find('/', 6));
    const std::string modeZero = path + "/Kestrel%20News?WMBufferTime=3000?WMReconnect=-1";

    enum class Kind { Describe, Play, Plain };
    struct Case {
        const char *name;
        std::string request;
        Kind kind;
    };
    // The Describe comes first: the others are compared with its header.
    const Case cases[] = {
        { "FFmpeg's mmsh Describe", describeRequest(path), Kind::Describe },
        { "FFmpeg's mmsh Play", playRequest(path), Kind::Play },
        { "mmsh Play of the address with title and buffer query", playRequest(modeZero), Kind::Play },
        { "libmpv over http with the buffer query",
            plainRequest(path + "?WMBufferTime=3000?WMReconnect=-1", "libmpv"), Kind::Plain },
        { "a client naming no player", plainRequest(path, "Lavf/59.27.100"), Kind::Plain },
    };
    constexpr std::size_t kDataChunks = 6;

    std::string header;
    FileProperties properties;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string fault;
        // A Play runs until the viewer leaves: read the header and a few packets.
        const auto enough = [&](const std::string &raw) {
            if (c.kind == Kind::Describe)
                return false;
            const std::string body = split(raw).body;
            if (c.kind == Kind::Plain)
                return !header.empty() && body.size() >= header.size() + 3 * properties.maxPacketSize;
            std::string ignored;
            return chunks(body, ignored).size() > kDataChunks;
        };
        const Response response = split(exchange(server.streamPort(), c.request, 15000, enough));
        EXPECT_NE(response.status.find(" 200 "), std::string::npos) << response.status;
        EXPECT_EQ(field(response.head, "Transfer-Encoding"), std::nullopt);

        if (c.kind == Kind::Describe) {
            EXPECT_EQ(field(response.head, "Content-Type"), "application/vnd.ms.wms-hdr.asfv1");
            EXPECT_EQ(field(response.head, "Content-Length"), std::to_string(response.body.size()));
            EXPECT_NE(field(response.head, "Pragma").value_or("").find("features=\"broadcast\""),
                std::string::npos);
            const std::vector<Chunk> all = chunks(response.body, fault);
            EXPECT_EQ(fault, "");
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0].type, 'H');
            EXPECT_EQ(all[0].location, 0u);
            EXPECT_EQ(all[0].incarnation, 0);
            EXPECT_EQ(all[0].afFlags, 0x0C);
            header = all[0].payload;
            ASSERT_EQ(header.rfind(kAsfHeaderGuid, 0), 0u);
            const auto found = fileProperties(header);
            ASSERT_TRUE(found);
            properties = *found;
            EXPECT_EQ(properties.flags & 1, 1u) << "a live channel is a broadcast";
            continue;
        }
        ASSERT_FALSE(header.empty());

        if (c.kind == Kind::Play) {
            EXPECT_EQ(field(response.head, "Content-Type"), "application/x-mms-framed");
            EXPECT_EQ(field(response.head, "Content-Length"), std::nullopt);
            const std::string pragma = field(response.head, "Pragma").value_or("");
            EXPECT_NE(pragma.find("client-id="), std::string::npos) << pragma;
            EXPECT_NE(pragma.find("features=\"broadcast\""), std::string::npos) << pragma;
            const std::vector<Chunk> all = chunks(response.body, fault);
            EXPECT_EQ(fault, "");
            ASSERT_GT(all.size(), kDataChunks);
            EXPECT_EQ(all[0].type, 'H');
            EXPECT_EQ(all[0].payload, header);
            for (std::size_t n = 1; n < all.size(); ++n) {
                SCOPED_TRACE("data chunk " + std::to_string(n));
                const Chunk &d = all[n];
                ASSERT_EQ(d.type, 'D');
                EXPECT_EQ(d.incarnation, 0);
                // One whole packet: its own size and its first byte (error correction present).
                EXPECT_EQ(d.payload.size(), properties.maxPacketSize);
                EXPECT_EQ(uint8_t(d.payload[0]), 0x82);
                if (n > 1) {
                    EXPECT_EQ(d.location, all[n - 1].location + 1);
                    EXPECT_EQ(d.afFlags, uint8_t(all[n - 1].afFlags + 1));
                }
            }
            continue;
        }

        EXPECT_EQ(field(response.head, "Content-Type"), "video/x-ms-asf");
        ASSERT_GE(response.body.size(), header.size() + 3 * properties.maxPacketSize);
        EXPECT_EQ(response.body.substr(0, header.size()), header);
        for (std::size_t n = 0; n < 3; ++n)
            EXPECT_EQ(uint8_t(response.body[header.size() + n * properties.maxPacketSize]), 0x82) << n;
    }
#endif
}

// Real FFmpeg opens a channel's address as players do (mms:// as mmsh://,
// with and without the client's title and buffer query) and decodes both
// streams from a video key frame on.
TEST(Streams, FfmpegDecodesChannelsOverMmsh)
{
#ifndef KTV_HAVE_DEVSTREAM
    GTEST_SKIP() << "built without the stream server";
#else
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    const std::string live = newsAddress(server);
    ASSERT_EQ(live.rfind("mms://", 0), 0u) << live;

    for (const std::string &address :
        { asMmsh(live), asMmsh(live) + "/Kestrel%20News?WMBufferTime=3000?WMReconnect=-1" }) {
        SCOPED_TRACE(address);
        const std::string out = run("timeout 30 ffprobe -v error -read_intervals %+2 -show_entries "
                                    "frame=stream_index,key_frame -of compact=p=0 '"
            + address + "' 2>&1");
        int video = 0, audio = 0;
        std::string firstVideo;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("stream_index=0|", 0) == 0) {
                if (video++ == 0)
                    firstVideo = line;
            } else if (line.rfind("stream_index=1|", 0) == 0) {
                ++audio;
            } else {
                ADD_FAILURE() << line;
            }
        }
        EXPECT_EQ(firstVideo, "stream_index=0|key_frame=1");
        // Two seconds of 25 frames a second, and the tone beside it.
        EXPECT_GE(video, 25) << out;
        EXPECT_GE(audio, 10) << out;
    }
#endif
}
