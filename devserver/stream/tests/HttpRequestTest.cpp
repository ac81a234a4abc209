#include "stream/HttpRequest.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using devstream::HttpRequest;

namespace {

// One expected reading of one request head. The later fields are only checked when parses is true.
struct Case {
    const char *name;
    std::string head;
    bool parses;
    std::string path;
    bool mmsh;
    bool play;
    // Only compared when play is true, so the 0 given for the describe case is never checked.
    std::optional<uint32_t> streamTime;
};

// What each kind of player sends, and what the server must make of it.
TEST(HttpRequestTest, TellsPlayersAndRequestsApart)
{
    const Case cases[] = {
        { "FFmpeg mmsh describe", devstream::test::describeRequest("live/velmar1", 8080), true,
            "live/velmar1", true, false, 0 },
        { "FFmpeg mmsh play, stream-time glued to the next header",
            devstream::test::playRequest("rerun/a.asf", 8080, 30000), true, "rerun/a.asf", true, true,
            30000 },
        { "FFmpeg plain http",
            "GET /live/velmar1 HTTP/1.1\r\nUser-Agent: Lavf/59.27.100\r\nAccept: */*\r\n"
            "Range: bytes=0-\r\nConnection: close\r\nHost: x\r\nIcy-MetaData: 1\r\n\r\n",
            true, "live/velmar1", false, false, std::nullopt },
        { "Windows Media Player play with lower-case pragma and bare LF",
            "GET /live/a HTTP/1.0\nuser-agent: NSPlayer/9.0.0.2980 WMFSDK/9.0\npragma: xPlayStrm=1\n"
            "pragma: stream-time=1500,packet-num=4294967295\n\n",
            true, "live/a", true, true, 1500 },
        { "client GUID alone marks MMSH", "GET /live/a HTTP/1.1\r\nPragma: xClientGUID={1}\r\n\r\n", true,
            "live/a", true, false, std::nullopt },
        { "xPlayStrm=0 is no play",
            "GET /live/a HTTP/1.1\r\nUser-Agent: NSPlayer/4.1\r\nPragma: xPlayStrm=0\r\n\r\n", true, "live/a",
            true, false, std::nullopt },
        { "query, escapes and absolute target", "GET http://h:1/rerun/velmar%201.asf?x=1 HTTP/1.1\r\n\r\n",
            true, "rerun/velmar 1.asf", false, false, std::nullopt },
        { "no version", "GET /live/a\r\n\r\n", false, "", false, false, std::nullopt },
        { "not a request line", "hello\r\n\r\n", false, "", false, false, std::nullopt },
        { "empty", "", false, "", false, false, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = HttpRequest::parse(c.head);
        ASSERT_EQ(request.has_value(), c.parses);
        if (!request)
            continue;
        EXPECT_EQ(request->path(), c.path);
        EXPECT_EQ(request->isMmsh(), c.mmsh);
        EXPECT_EQ(request->isMmshPlay(), c.play);
        // Only a Play request carries a stream time worth checking.
        if (c.play) {
            EXPECT_EQ(request->streamTime(), c.streamTime);
        }
    }
}

TEST(HttpRequestTest, ReadsSingleByteRanges)
{
    struct RangeCase {
        const char *header;
        std::optional<std::pair<uint64_t, std::optional<uint64_t>>> expected;
    };
    // Accepts only a single "bytes=first-" or "bytes=first-last" range with first ≤ last. Suffix
    // ranges, reversed bounds, several ranges, other units and non-numbers give nullopt.
    const RangeCase cases[] = {
        { "bytes=0-", std::make_pair(uint64_t(0), std::optional<uint64_t>()) },
        { "bytes=100-199", std::make_pair(uint64_t(100), std::optional<uint64_t>(199)) },
        { "bytes=7-7", std::make_pair(uint64_t(7), std::optional<uint64_t>(7)) },
        { "bytes=-500", std::nullopt },
        { "bytes=10-5", std::nullopt },
        { "bytes=0-1,5-6", std::nullopt },
        { "items=0-", std::nullopt },
        { "bytes=x-", std::nullopt },
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.header);
        // Each Range value is wrapped in a minimal GET head, which must parse either way.
        const auto request
            = HttpRequest::parse(std::string("GET /a HTTP/1.1\r\nRange: ") + c.header + "\r\n\r\n");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->byteRange(), c.expected);
    }
}

} // namespace
