// The addresses the devserver hands out reach streams that players open.
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace devtest;

namespace {

// ffprobe's codec names, or its duration, for an address of our own making.
std::string probe(const std::string &address, const std::string &entries)
{
    const std::string command = "timeout 30 ffprobe -v error -show_entries " + entries + " -of csv=p=0 '"
        + address + "' 2>/dev/null";
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

std::string asHttp(std::string address)
{
    if (address.rfind("mms://", 0) == 0)
        address.replace(0, 3, "http");
    return address;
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
    RunningServer server(dir.path(), true);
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
