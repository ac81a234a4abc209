// Thumbnails, preview pictures and the web pages on the mapped ports.
#include "PortMap.h"
#include "TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Little-endian 32-bit value from four bytes at `at`. Each byte is cast to unsigned first so bytes
// of 0x80 and above do not sign-extend, and the top byte is widened to 32 bits before the shift by
// 24.
std::uint32_t le32(const std::string &s, std::size_t at)
{
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8
        | static_cast<std::uint8_t>(s[at + 2]) << 16
        | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// thumbs() and pictures() derive the side ports from the server's own port through mappedPort.
class SidePorts : public ::testing::Test {
protected:
    int thumbs() const { return devsrv::mappedPort(server.port(), devsrv::kThumbnailPort); }
    int pictures() const { return devsrv::mappedPort(server.port(), devsrv::kPicturePort); }

    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

// The expected size is 54 + 20 × 20 × 3 = 1254 bytes: the 54-byte bitmap headers, then twenty
// 60-byte rows, which need no padding because 60 is a multiple of 4. Offset 2 holds the file size,
// 18 and 22 the width and height, and 28 the bits per pixel.
TEST_F(SidePorts, ThumbnailsAre20By20TrueColourBitmapsAndSomeAreMissing)
{
    for (const char *name : { "/Kestrel%20News.bmp", "/XXX.bmp", "/Retro%20TV.bmp" }) {
        const Reply r = get(thumbs(), name);
        ASSERT_EQ(r.status, 200) << name;
        ASSERT_EQ(r.body.size(), 54u + 20 * 20 * 3) << name;
        EXPECT_EQ(r.body.substr(0, 2), "BM");
        EXPECT_EQ(le32(r.body, 2), r.body.size());
        EXPECT_EQ(le32(r.body, 18), 20u); // width
        EXPECT_EQ(le32(r.body, 22), 20u); // height
        EXPECT_EQ(r.body[28], 24); // bits per pixel
    }
    // Different names give different pictures.
    EXPECT_NE(get(thumbs(), "/Kestrel%20News.bmp").body, get(thumbs(), "/XXX.bmp").body);
    // A name without ".bmp", such as "/Kids", is missing too.
    for (const char *missing :
        { "/Docu.bmp", "/RO_Stiri.bmp", "/Radio%20Velmar.bmp", "/Nothing.bmp", "/Kids" })
        EXPECT_EQ(get(thumbs(), missing).status, 404) << missing;
}

TEST_F(SidePorts, PreviewPicturesAreJpegs)
{
    // Skipped without ffmpeg. The pictures are given up to 15 s to arrive.
    if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    for (const char *path :
        { "/kestreltv/Kestrel%20News.jpg", "/kestreltv/RO_Stiri.jpg", "/kestreltv/Stiri.jpg" }) {
        const Reply r = get(pictures(), path, 15000);
        ASSERT_EQ(r.status, 200) << path;
        ASSERT_GT(r.body.size(), 4u);
        // FF D8 is the JPEG start-of-image marker.
        EXPECT_EQ(r.body.substr(0, 2), "\xFF\xD8") << path;
    }
    EXPECT_EQ(get(pictures(), "/kestreltv/Nothing.jpg").status, 404);
}

TEST_F(SidePorts, AdvertisementGuideAndNowOnPages)
{
    EXPECT_EQ(get(server.port(), "/ktvads/empty.htm").status, 200);
    const Reply ad = get(server.port(), "/ktvads/sponsor.htm");
    EXPECT_EQ(ad.status, 200);
    EXPECT_NE(ad.body.find("<html>"), std::string::npos);

    // day=0305 appears in the page as "05.03", and the decoded channel name "Music Box" appears
    // with a space.
    const Reply guide = get(server.port(), "/epg/epg.php?channel=Music%20Box&day=0305&hour=20&user=demo");
    EXPECT_EQ(guide.status, 200);
    EXPECT_NE(guide.body.find("Music Box"), std::string::npos);
    EXPECT_NE(guide.body.find("05.03"), std::string::npos);

    // Names come from the page's address: they are escaped into the page.
    const Reply nowOn = get(pictures(),
        "/channels.php?redirected=true&wsize=800&imgr=4&chans=Kids,Music%20Box,"
        "%3Cscript%3E");
    // The comma-separated names keep %20 in their picture links, while the decoded "<script>"
    // entry is written with &lt; and &gt;.
    EXPECT_EQ(nowOn.status, 200);
    EXPECT_NE(nowOn.body.find("src=\"/kestreltv/Music%20Box.jpg\""), std::string::npos) << nowOn.body;
    EXPECT_EQ(nowOn.body.find("<script>"), std::string::npos);
    EXPECT_NE(nowOn.body.find("&lt;script&gt;"), std::string::npos);
}
