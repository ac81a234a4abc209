// Personal ads: the answer tables of "adcs", "mals", "myai" and "nmya", an
// ad charged only once its files have arrived in the FTP area, the ad pages
// on the picture port, the click report and the redirect page.
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace devtest;

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string command;
    std::string answer;
};

// The answer for any nmya title that is empty, holds a character other than a letter or digit, or
// starts with a dot, as the refusal table below shows; the title check comes before any look at
// the files.
const std::string kBadTitle = "Please use only letters and numbers for the message title...";
// Given when the description, or a picture it names, is not yet in the user's folder under its own
// name.
const std::string kFilesMissing = "The ad files were not received. Please try again...";
// Given when the description names a picture outside the user's folder, as with "../web.jpg".
const std::string kIncomplete = "The ad description is incomplete. Please try again...";
const std::string kPublished = "Your ad was published. It will be shown for 15 days...";

// Each test gets a fresh temporary directory and its own running server, so credits, ads and
// clicks start from the seeded state every time.
class Ads : public ::testing::Test {
protected:
    // The cases run in order against one server, so a case may depend on what earlier ones
    // changed; a failure names the command that produced it.
    void expectAll(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    }
    // Reads the server's plain-text admin view over HTTP on the command port; the tests use it for
    // balances, the ads list and the click report.
    std::string admin(const std::string &what) { return get(server.port(), "/__admin/" + what).body; }
    // The picture port is taken as ten above the command port; ad pages and pictures are fetched
    // from it.
    int picturePort() const { return server.port() + 10; }
    // What the New Ad window leaves in the FTP area (the FTP server itself is tested in FtpTest).
    void upload(const std::string &user, const std::string &name, const std::string &bytes)
    {
        // Ads live under ftpRoot/ads/<user>; creating the folder on each call lets any upload come
        // first.
        const fs::path folder = fs::path(server.server().ftpRoot()) / "ads" / user;
        fs::create_directories(folder);
        // The stream is opened in truncating mode, so uploading a name again replaces the earlier
        // file, which the charging test relies on; binary mode keeps the "\r\n" endings as
        // written.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    void uploadAd(const std::string &user, const std::string &title, const std::string &message)
    {
        // The description is <title>.ini with CRLF endings and a quoted message, while the
        // charging test writes LF endings and an unquoted one, so the server is expected to read
        // both forms; the pictures are named by bare file name inside the same folder.
        upload(user, title + ".ini",
            "[General]\r\nmessage=\"" + message
                + "\"\r\nlink=http://shop.example/bike\r\nwebfile=web.jpg\r\n"
                  "mobilefile=mobile.jpg\r\n");
        // The picture bytes are short and distinct so the page test can compare a served picture
        // byte for byte.
        upload(user, "web.jpg", "\xFF\xD8web");
        upload(user, "mobile.jpg", "\xFF\xD8mobile");
    }

    // Members are built in declaration order and destroyed in reverse, so the server starts after
    // the directory exists and stops before the directory is removed.
    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

TEST_F(Ads, AnswersAndRefusals)
{
    // The 20 from "adcs" matches the drop from 100 to 80 credits once an ad is published; every
    // nmya title except plain "Bike" fails the title check, and "Bike" then fails only because
    // nothing was uploaded.
    expectAll({
        { "adcsadvertiser|advertiser", "20" },
        { "adcsadvertiser|wrong", "denied..." },
        { "adcsnobody|x", "denied..." },
        { "malsadvertiser|advertiser", "you have no active ads..." },
        { "malsadvertiser|wrong", "denied..." },
        { "myaiadvertiser|advertiser|advertiser\\Bike", "none" },
        { "myaiadvertiser|wrong|advertiser\\Bike", "denied..." },
        { "nmyaadvertiser|wrong|Bike", "denied..." },
        { "nmyaadvertiser|advertiser|", kBadTitle },
        { "nmyaadvertiser|advertiser|Bi#ke", kBadTitle },
        { "nmyaadvertiser|advertiser|a/b", kBadTitle },
        { "nmyaadvertiser|advertiser|a\\b", kBadTitle },
        { "nmyaadvertiser|advertiser|..", kBadTitle },
        { "nmyaadvertiser|advertiser|.hidden", kBadTitle },
        { "nmyaadvertiser|advertiser|a$b", kBadTitle },
        { "nmyaadvertiser|advertiser|Bike", kFilesMissing },
    });
}

// Each upload of Bike.ini replaces the previous one, so every ask below sees only the latest
// description.
TEST_F(Ads, ChargedOnlyOnceItsFilesHaveArrived)
{
    // Description only, a picture outside the folder, a picture still being sent.
    upload(
        "advertiser", "Bike.ini", "[General]\nmessage=m\nlink=l\nwebfile=web.jpg\nmobilefile=mobile.jpg\n");
    EXPECT_EQ(server.ask("nmyaadvertiser|advertiser|Bike"), kFilesMissing);
    upload("advertiser", "Bike.ini",
        "[General]\nmessage=m\nlink=l\nwebfile=../web.jpg\nmobilefile=mobile.jpg\n");
    // A picture path leaving the folder is answered as incomplete, not as missing files.
    EXPECT_EQ(server.ask("nmyaadvertiser|advertiser|Bike"), kIncomplete);
    upload(
        "advertiser", "Bike.ini", "[General]\nmessage=m\nlink=l\nwebfile=web.jpg\nmobilefile=mobile.jpg\n");
    upload("advertiser", "web.jpg", "w");
    upload("advertiser", ".mobile.jpg.part", "half");
    // web.jpg is present but mobile.jpg exists only under its hidden ".part" name, which does not
    // count.
    EXPECT_EQ(server.ask("nmyaadvertiser|advertiser|Bike"), kFilesMissing);
    // None of the refused attempts charged anything or created an ad.
    EXPECT_EQ(admin("credits?user=advertiser"), "100");
    EXPECT_EQ(admin("ads"), "");

    // This overwrites Bike.ini and web.jpg with the full set and adds mobile.jpg, so every named
    // file is now present.
    uploadAd("advertiser", "Bike", "selling bike, 200 EUR");
    EXPECT_EQ(server.ask("nmyaadvertiser|advertiser|Bike"), kPublished);
    // A second press of OK charges nothing more.
    EXPECT_EQ(
        server.ask("nmyaadvertiser|advertiser|Bike"), "You already have an active ad with this title...");
    // 100 - 20 = 80: one charge for the two OK presses.
    EXPECT_EQ(admin("credits?user=advertiser"), "80");
    // Ads are listed and addressed as "user\title".
    EXPECT_EQ(server.ask("malsadvertiser|advertiser"), "advertiser\\Bike");
    const std::string details = server.ask("myaiadvertiser|advertiser|advertiser\\Bike");
    // The details end with message, link and view count separated by "^"; the count is 0 because
    // no page has been fetched yet.
    EXPECT_TRUE(details.ends_with("^selling bike, 200 EUR^http://shop.example/bike^0")) << details;
    // Another account neither sees nor reads it.
    EXPECT_EQ(server.ask("myaidemo|demo|advertiser\\Bike"), "none");
    EXPECT_EQ(server.ask("malsdemo|demo"), "you have no active ads...");

    // adpoor holds 10 credits, less than the 20 an ad costs, so the ad is refused, nothing is
    // taken and nothing is listed.
    uploadAd("adpoor", "Lamp", "a lamp");
    EXPECT_EQ(server.ask("nmyaadpoor|adpoor|Lamp"), "Insufficient credits...");
    EXPECT_EQ(admin("credits?user=adpoor"), "10");
    EXPECT_EQ(server.ask("malsadpoor|adpoor"), "you have no active ads...");
}

TEST_F(Ads, PagesShowTheAdEscapedAndCountViews)
{
    // A message with markup and "&" shows whether the page escapes what the advertiser wrote.
    uploadAd("advertiser", "Bike", "<script>x</script> & more");
    ASSERT_EQ(server.ask("nmyaadvertiser|advertiser|Bike"), kPublished);
    // "View" sends the ad line's "\" as it is, or a browser makes it "%5C" or "/".
    for (const std::string path :
        { "/advertiser\\Bike/Bike.html", "/advertiser%5CBike/Bike.html", "/advertiser/Bike/Bike.html" }) {
        // All three spellings must reach the same page, since each fetch is checked for the
        // escaped message, the absence of any raw script tag and a link that opens in a new
        // window.
        const Reply page = get(picturePort(), path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_NE(page.body.find("&lt;script&gt;x&lt;/script&gt; &amp; more"), std::string::npos)
            << page.body;
        EXPECT_EQ(page.body.find("<script>"), std::string::npos);
        EXPECT_NE(page.body.find("href=\"http://shop.example/bike\" target=\"_blank\""), std::string::npos);
    }
    // The three page fetches above, one per spelling, each counted, bring the view count to 3.
    EXPECT_TRUE(server.ask("myaiadvertiser|advertiser|advertiser\\Bike").ends_with("^3"));
    EXPECT_EQ(get(picturePort(), "/advertiser/Bike/web.jpg").body, "\xFF\xD8web");
    // Only the ad's own pictures: not its description, nothing outside its folder.
    for (const std::string path : { "/advertiser/Bike/Bike.ini", "/advertiser/Bike/..%2F..%2Fdevserver.db",
             "/advertiser/Lamp/Lamp.html", "/advertiser/../Bike.html" })
        EXPECT_EQ(get(picturePort(), path).status, 404) << path;
}

// Both click reports and redirects end up in one click report, checked at the end of the test.
TEST_F(Ads, ClicksAreReportedAndRedirected)
{
    uploadAd("advertiser", "Bike", "bike");
    ASSERT_EQ(server.ask("nmyaadvertiser|advertiser|Bike"), kPublished);
    // The page address is sent as the client reports it: host, picture port, then
    // "user\title/title.html".
    const std::string page = "127.0.0.1:" + std::to_string(picturePort()) + "/advertiser\\Bike/Bike.html";
    EXPECT_EQ(server.ask("adck" + page), "ok");
    // A sponsor page on the command port is accepted too, though it belongs to no ad.
    EXPECT_EQ(server.ask("adck127.0.0.1:" + std::to_string(server.port()) + "/ktvads/sponsor.htm"), "ok");

    struct Redirect {
        std::string query;
        int status;
        std::string location;
    };
    // Only http, https and mailto targets are redirected; the Location is everything after "url=",
    // so "&colour=red" stays part of the target rather than being read as a second parameter.
    const std::vector<Redirect> redirects = {
        { "url=http://shop.example/bike&colour=red", 302, "http://shop.example/bike&colour=red" },
        { "url=https://shop.example/", 302, "https://shop.example/" },
        { "url=mailto:bike@example.com", 302, "mailto:bike@example.com" },
        { "url=javascript:alert(1)", 400, "" },
        { "url=", 400, "" },
    };
    for (const Redirect &r : redirects) {
        // The request is sent as raw text and the raw reply comes back, which lets the status line
        // and the Location header be checked directly.
        const std::string raw = exchange(server.port(),
            "GET /redirect.php?" + r.query + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 5000);
        EXPECT_TRUE(raw.starts_with("HTTP/1.1 " + std::to_string(r.status))) << r.query << "\n" << raw;
        if (!r.location.empty())
            EXPECT_NE(raw.find("Location: " + r.location + "\r\n"), std::string::npos) << raw;
    }
    // Report lines are tab-separated: kind, target, owning account, client address.
    const std::string clicks = admin("ad-clicks");
    // The owner "advertiser" is taken from the page path of an ad page.
    EXPECT_NE(clicks.find("\tadck\t" + page + "\tadvertiser\t127.0.0.1\n"), std::string::npos) << clicks;
    // The owner field is empty for the sponsor page, which is not an ad.
    EXPECT_NE(clicks.find("/ktvads/sponsor.htm\t\t127.0.0.1\n"), std::string::npos) << clicks;
    EXPECT_NE(
        clicks.find("\tredirect\thttp://shop.example/bike&colour=red\t\t127.0.0.1\n"), std::string::npos);
}
