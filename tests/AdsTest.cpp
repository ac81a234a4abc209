/*
 * Checks the ad side of the client without a server. It covers how AdRequest builds command texts
 * and addresses and reads the server's answers, how AdForm refuses a form field by field and
 * renders its description and preview, and how AdPicture judges a JPEG by size, resolution and
 * integrity. Each test walks a table of inputs and expected results under SCOPED_TRACE, so a
 * failure names its row. TempDir supplies real files where a check reads the disk, and the jpeg
 * helper builds pictures of exact dimensions in memory.
 */
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "vod/AdForm.h"
#include "vod/AdPicture.h"
#include "vod/AdRequest.h"
#include "vod/AdsController.h"
#include "vod/MyAdsView.h"
#include "vod/NewAdView.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>
#include <mutex>

namespace {

// Base with an explicit port: viewAddress derives 8090 from it, and url() puts click reports after
// it.
const QString kBase = QStringLiteral("http://127.0.0.1:8080");

// Each factory gives a four-letter code followed directly by its fields joined with "|". text() is
// compared whole, so a stray separator or trailing character fails the row.
TEST(AdRequest, RequestsAsTheServerReadsThem)
{
    const struct {
        Command command;
        const char *text;
    } cases[] = {
        { AdRequest::list(QStringLiteral("alice"), QStringLiteral("pw")), "malsalice|pw" },
        { AdRequest::details(
              QStringLiteral("alice"), QStringLiteral("pw"), QStringLiteral("alice\\iPhone 3GS")),
            "myaialice|pw|alice\\iPhone 3GS" },
        { AdRequest::price(QStringLiteral("alice"), QStringLiteral("pw")), "adcsalice|pw" },
        { AdRequest::balance(QStringLiteral("alice"), QStringLiteral("pw")), "crdsalice|pw" },
        { AdRequest::publish(QStringLiteral("alice"), QStringLiteral("pw"), QStringLiteral("iPhone 3GS")),
            "nmyaalice|pw|iPhone 3GS" },
        // The click report drops the scheme, whatever follows.
        { AdRequest::click(QStringLiteral("http://ads.example.net/show.php?id=7&u=alice")),
            "adckads.example.net/show.php?id=7&u=alice" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.command.text(), QString::fromLatin1(c.text));
    }
    // A click address's "?" and "%" travel encoded, so the server reads the text exactly.
    EXPECT_EQ(AdRequest::click(QStringLiteral("http://h/a b?x=1%")).url(kBase),
        QByteArray("http://127.0.0.1:8080/adckh/a%20b%3Fx=1%25"));
}

// lines() splits on CRLF and drops empty lines, so the trailing blank line adds nothing. The
// server's no-ads sentence becomes the single marker kNoAds, while an empty answer gives an empty
// list.
TEST(AdRequest, AnswersAreReadOrRefused)
{
    EXPECT_EQ(
        AdRequest::lines(QStringLiteral("you have no active ads...")), QStringList { AdRequest::kNoAds });
    EXPECT_EQ(AdRequest::lines(QStringLiteral("alice\\iPhone 3GS\r\nalice\\Bike\r\n\r\n")),
        (QStringList { QStringLiteral("alice\\iPhone 3GS"), QStringLiteral("alice\\Bike") }));
    EXPECT_TRUE(AdRequest::lines(QString()).isEmpty());

    using D = AdRequest::Details;
    // readDetails takes the first "^" piece as the date and the last two as link and count, so
    // whatever lies between is the message: "a " and " in the text" rejoin as "a ^ in the text".
    // Three fields or an empty answer give nullopt.
    const struct {
        const char *answer;
        std::optional<D> details;
    } details[] = {
        { "2026-12-28 16:00^selling iPhone 3GS, 200 EUR^alice@example.net^12",
            D { "2026-12-28 16:00", "selling iPhone 3GS, 200 EUR", "alice@example.net", "12" } },
        { "28.12.2026^a ^ in the text^www.example.net^0\r\n",
            D { "28.12.2026", "a ^ in the text", "www.example.net", "0" } },
        { "28.12.2026^message^link", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &c : details) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(AdRequest::readDetails(QString::fromLatin1(c.answer)), c.details);
    }

    // Only a non-negative whole number is a price. A minus sign, a decimal point, text, an empty
    // answer and the 14-digit value are all refused, while a trailing CRLF is ignored.
    const struct {
        const char *answer;
        std::optional<qint64> price;
    } prices[] = { { "20", 20 }, { "20\r\n", 20 }, { "0", 0 }, { "", std::nullopt }, { "-5", std::nullopt },
        { "20.5", std::nullopt }, { "access denied...", std::nullopt }, { "99999999999999", std::nullopt } };
    for (const auto &c : prices) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(AdRequest::readPrice(QString::fromLatin1(c.answer)), c.price);
    }

    // The balance is the number before the first comma, so "12.50,sport|news" reads 12.5 and "35,"
    // reads 35.
    const struct {
        const char *answer;
        std::optional<double> balance;
    } balances[] = { { "10", 10.0 }, { "12.50,sport|news", 12.5 }, { "35,", 35.0 }, { "n/a", std::nullopt },
        { "", std::nullopt }, { "inf", std::nullopt } };
    for (const auto &c : balances) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(AdRequest::readBalance(QString::fromLatin1(c.answer)), c.balance);
    }
}

TEST(AdRequest, AddressesEncodeEveryPart)
{
    // With no port in the base, the page is expected on port 90. The owner-and-title name becomes
    // the folder and the title after the backslash becomes the page, each percent-encoded so that
    // \, space, # and ? stay inside the path.
    EXPECT_EQ(
        AdRequest::viewAddress(QStringLiteral("http://ads.example.net"), QStringLiteral("alice\\iPhone 3GS")),
        QStringLiteral("http://ads.example.net:90/alice%5CiPhone%203GS/iPhone%203GS.html"));
    // A server on a port of its own carries port 90 along (8080 + 10).
    EXPECT_EQ(AdRequest::viewAddress(kBase, QStringLiteral("bob\\a#b?c")),
        QStringLiteral("http://127.0.0.1:8090/bob%5Ca%23b%3Fc/a%23b%3Fc.html"));
    // The flag inserts the ro/ folder before myads.php.
    EXPECT_EQ(AdRequest::infoAddress(kBase, false), QStringLiteral("http://127.0.0.1:8080/myads.php"));
    EXPECT_EQ(AdRequest::infoAddress(kBase, true), QStringLiteral("http://127.0.0.1:8080/ro/myads.php"));
    // The target travels as one query value, so :, /, ?, = and & are encoded along with the space.
    EXPECT_EQ(AdRequest::redirectAddress(kBase, QStringLiteral("http://shop.example/p?id=1&x=a b")),
        QStringLiteral(
            "http://127.0.0.1:8080/redirect.php?url=http%3A%2F%2Fshop.example%2Fp%3Fid%3D1%26x%3Da%20b"));
}

// check() returns the first refusal in a fixed order (title, message, link, pictures, then the dot
// rule), or an empty string when every check passes. Rows mend one field at a time, so each row
// that passes the earlier checks proves the order.
TEST(AdForm, FieldChecksInTheirOrder)
{
    TempDir dir;
    dir.write(QStringLiteral("web.jpg"), "x");
    dir.write(QStringLiteral("mobile.jpg"), "x");
    dir.write(QStringLiteral(".web.jpg"), "x");
    const QString web = dir.file(QStringLiteral("web.jpg"));
    const QString mobile = dir.file(QStringLiteral("mobile.jpg"));
    // Exactly 50 characters passes; one more is refused.
    const QString fifty(50, u'm');
    // A missing mobile file, an empty mobile path and a folder in its place all get the same
    // message as a missing web file. A title with a space passes, but #, /, \, |, a line break,
    // ".." and a leading dot do not.
    const struct {
        AdForm::Fields fields;
        const char *refusal;
    } cases[] = {
        { { "", "", "", "", "" }, "Please type in a title..." },
        { { "iPhone #3", "m", "l", web, mobile },
            "Please use only letters and numbers for the message title..." },
        { { "a/b", "m", "l", web, mobile }, "Please use only letters and numbers for the message title..." },
        { { "a\\b", "m", "l", web, mobile }, "Please use only letters and numbers for the message title..." },
        { { "a|b", "m", "l", web, mobile }, "Please use only letters and numbers for the message title..." },
        { { "..", "m", "l", web, mobile }, "Please use only letters and numbers for the message title..." },
        { { ".profile", "m", "l", web, mobile },
            "Please use only letters and numbers for the message title..." },
        { { "a\nb", "m", "l", web, mobile }, "Please use only letters and numbers for the message title..." },
        { { "iPhone 3GS", "", "l", web, mobile }, "Please type in the message..." },
        { { "iPhone 3GS", fifty + u'm', "l", web, mobile },
            "Only up to 50 characters are allowed in the message field..." },
        { { "iPhone 3GS", fifty, "", web, mobile },
            "Please type in the landing page (link or email) or your contact details..." },
        { { "iPhone 3GS", fifty, "l", dir.file(QStringLiteral("none.jpg")), mobile },
            "Image file for web ad file cannot be found..." },
        { { "iPhone 3GS", fifty, "l", web, "" }, "Image file for web ad file cannot be found..." },
        { { "iPhone 3GS", fifty, "l", web, dir.path() }, "Image file for web ad file cannot be found..." },
        { { "iPhone 3GS", fifty, "l", dir.file(QStringLiteral(".web.jpg")), mobile },
            "The picture's file name cannot start with a dot. Please rename the file..." },
        { { "iPhone 3GS", fifty, "alice@example.net", web, mobile }, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields.title.toStdString() + " / " + c.fields.message.toStdString());
        EXPECT_EQ(AdForm::check(c.fields), QString::fromLatin1(c.refusal));
    }

    // A balance equal to the price is enough. An unknown price or balance gets its own message
    // rather than counting as zero.
    EXPECT_EQ(AdForm::creditsCheck(20, 10.0), AdForm::kInsufficient);
    EXPECT_EQ(AdForm::creditsCheck(20, 20.0), QString());
    EXPECT_EQ(AdForm::creditsCheck(std::nullopt, 100.0), AdForm::kPriceUnknown);
    EXPECT_EQ(AdForm::creditsCheck(20, std::nullopt), AdForm::kBalanceUnknown);
}

// description() keeps message and link byte for byte in a CRLF [General] section and keeps only
// each picture's file name. previewPage() must escape the same text as HTML.
TEST(AdForm, DescriptionAndAPreviewThatShowsTextAsText)
{
    const AdForm::Fields f { QStringLiteral("iPhone 3GS"), QStringLiteral("<b>200 EUR</b> & \"new\""),
        QStringLiteral("alice@example.net\"><script>x</script>"),
        QStringLiteral("/home/a/My Pictures/web.jpg"), QStringLiteral("/tmp/mobile.jpg") };
    EXPECT_EQ(AdForm::description(f),
        QByteArray("[General]\r\nmessage=<b>200 EUR</b> & \"new\"\r\n"
                   "link=alice@example.net\"><script>x</script>\r\n"
                   "webfile=web.jpg\r\nmobilefile=mobile.jpg\r\n"));
    // The page is searched for fragments, which fixes the escaping and a few attributes but not
    // the layout.
    const QString page = QString::fromUtf8(AdForm::previewPage(f));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;200 EUR&lt;/b&gt; &amp; &quot;new&quot;")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "href=\"mailto:alice@example.net&quot;&gt;&lt;script&gt;x&lt;/script&gt;\" target=\"_blank\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"file:///home/a/My%20Pictures/web.jpg\" border=\"0\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("bgcolor=\"#000000\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h2><font color=\"#FFFFFF\">")));
}

// A plain fill compresses small. With noisy, every pixel comes from a generator seeded with 7 and
// the file is saved at quality 100, which makes a large file with the same pixels on each run.
QByteArray jpeg(int width, int height, bool noisy = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (noisy) {
        QRandomGenerator random(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, random.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", noisy ? 100 : 75);
    return bytes;
}

// check() judges the bytes, not the .jpg name. Size limits are waived for an administrator, and
// resolution bounds are inclusive at both ends. A non-JPEG or truncated file is refused even for
// an administrator.
TEST(AdPicture, SizeAndResolutionAreReadFromTheFile)
{
    using K = AdPicture::Kind;
    const QString webSize = QStringLiteral("File size must not exceed 150 kb...");
    const QString mobileSize = QStringLiteral("File size must not exceed 30 kb...");
    const QString webResolution
        = QStringLiteral("Resolution must not be lowered then 320x240 or higher then 800x600...");
    const QString mobileResolution
        = QStringLiteral("Resolution must not be lowered then 160x120 or higher then 320x240...");
    const QString notJpeg = QStringLiteral("The file is not a JPEG picture...");
    const QString damaged = QStringLiteral("The JPEG picture is incomplete or damaged...");

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(640, 480, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    const QByteArray whole = jpeg(640, 480, true);
    // The limits are taken as thousands of bytes. The assertions guard the test itself, since a
    // smaller noisy picture would not reach the size refusal these rows expect.
    ASSERT_GT(whole.size(), 150 * 1000) << "the noisy picture must be larger than the web limit";
    const QByteArray heavyMobile = jpeg(320, 240, true);
    ASSERT_GT(heavyMobile.size(), 30 * 1000);
    // Rows step one pixel past each bound. An empty file is refused by size, not as a non-JPEG.
    // The truncated rows run as administrator so the size limit cannot answer first.
    const struct {
        const char *what;
        QByteArray bytes;
        K kind;
        bool administrator;
        QString refusal;
    } cases[] = {
        { "web 800x600", jpeg(800, 600), K::Web, false, {} },
        { "web 320x240", jpeg(320, 240), K::Web, false, {} },
        { "web 1024x768", jpeg(1024, 768), K::Web, false, webResolution },
        { "web 800x601", jpeg(800, 601), K::Web, false, webResolution },
        { "web 319x240", jpeg(319, 240), K::Web, false, webResolution },
        { "web 320x239", jpeg(320, 239), K::Web, false, webResolution },
        { "web too heavy", whole, K::Web, false, webSize },
        { "web too heavy, administrator", whole, K::Web, true, {} },
        { "mobile 320x240", jpeg(320, 240), K::Mobile, false, {} },
        { "mobile 160x120", jpeg(160, 120), K::Mobile, false, {} },
        { "mobile 321x240", jpeg(321, 240), K::Mobile, false, mobileResolution },
        { "mobile 159x120", jpeg(159, 120), K::Mobile, false, mobileResolution },
        { "mobile too heavy", heavyMobile, K::Mobile, false, mobileSize },
        { "empty file", QByteArray(), K::Mobile, false, mobileSize },
        { "PNG named .jpg", png, K::Web, false, notJpeg },
        { "text", QByteArray(4000, 'x'), K::Web, false, notJpeg },
        { "text, administrator", QByteArray(4000, 'x'), K::Web, true, notJpeg },
        { "JPEG cut in half", whole.left(whole.size() / 2), K::Web, true, damaged },
        { "JPEG cut in the header", whole.left(300), K::Web, true, damaged },
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(QStringLiteral("p.jpg"), c.bytes);
        EXPECT_EQ(AdPicture::check(dir.file(QStringLiteral("p.jpg")), c.kind, c.administrator), c.refusal);
    }
}

} // namespace
