/*
 * Tests AdsController, which lists a user's ads and shows their details, checks pictures and
 * credits for a new ad, and writes a preview page. To publish, it uploads an ini file and two
 * pictures over FTP, then registers the ad with the central server and refreshes the list. It also
 * reports advertisement clicks, ignoring repeats within a second. The fake server answers by
 * four-character command code, the fake FTP logs uploads and can fail a chosen one, and fake views
 * record what the controller shows. A Fixture wires all of these together.
 */
#include "vod/AdsController.h"

#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "vod/MyAdsView.h"
#include "vod/NewAdView.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QUrl>

#include <gtest/gtest.h>
#include <mutex>

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:8080");

// The central server's ad commands; answers as the server words them.
class AdServer : public HttpTransport {
public:
    HttpResult get(const QByteArray &url) override
    {
        // Skips the scheme and host exactly as the administration tests do, leaving only the
        // command and its arguments.
        const QString text = QUrl::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1));
        requests.append(text);
        // Each command starts with a four-character code, which picks the answer and decides
        // whether the request fails.
        const QString code = text.left(4);
        if (down.contains(code))
            return { false, 0, {}, QStringLiteral("refused") };
        // A code without an entry is answered with empty text, since QMap::value returns an empty
        // string for a missing key.
        return { true, 200, answers.value(code).toUtf8(), {} };
    }
    QStringList codes() const
    {
        QStringList result;
        for (const QString &r : requests)
            result.append(r.left(4));
        return result;
    }

    // "mals" lists ads as user\title lines. "myai" gives '^'-separated details ending in the view
    // count (12). "adcs" gives the price, "crds" the balance, and the last two answer publishing
    // and click reports.
    QMap<QString, QString> answers { { "mals", "alice\\iPhone 3GS\r\n" },
        { "myai", "2026-12-28 16:00^selling iPhone 3GS, 200 EUR^alice@example.net^12" }, { "adcs", "20" },
        { "crds", "35,sport|news" }, { "nmya", "Your ad has been published..." }, { "adck", "ok" } };
    QStringList down;
    QStringList requests;
};

struct Upload {
    QString localFile;
    QStringList remotePath;
    QByteArray bytes;
};

// The FTP server's side of the seam: what arrived, and a failure on request.
class FakeFtp : public FtpTransfer {
public:
    // The log is shared through a reference by every FakeFtp the factory creates. The mutex guards
    // it because uploads happen while the test polls ads.uploading().
    struct Log {
        std::mutex lock;
        QVector<Upload> uploads;
        FtpTransfer::Options options;
        int failAt = -1; // the upload that fails, counted from 0
        int calls = 0;
    };
    explicit FakeFtp(Log &log) : m_log(log) { }
    Result upload(const QString &localFile, const QStringList &remotePath, const Progress &) override
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        Result r;
        // calls counts every attempt, the failing one included, so failAt 1 lets exactly one
        // upload through. -1 never matches.
        if (m_log.calls++ == m_log.failAt) {
            r.error = QStringLiteral("the connection to the FTP server at 127.0.0.1:8021 was cut");
            return r;
        }
        // The file is read at upload time, so the log holds the bytes actually sent.
        QFile f(localFile);
        f.open(QIODevice::ReadOnly);
        m_log.uploads.append({ localFile, remotePath, f.readAll() });
        r.ok = true;
        return r;
    }
    Result download(const QStringList &, const QString &, const Progress &) override { return {}; }
    void cancel() override { }

private:
    Log &m_log;
};

class FakePage : public MyAdsView {
public:
    void setAdLines(const QStringList &l) override { lines = l; }
    void setDetails(const AdRequest::Details &d) override { details = d; }
    void showPageInformation(const QString &text) override { messages.append(text); }
    QStringList lines;
    std::optional<AdRequest::Details> details;
    QStringList messages;
};

class FakeWindow : public NewAdView {
public:
    void openNewAd() override { open = true; }
    AdForm::Fields fields() const override { return form; }
    // Writes the chosen file into the form, so a later fields() call returns it, as a real window
    // would.
    void setPicture(AdPicture::Kind kind, const QString &file) override
    {
        (kind == AdPicture::Kind::Web ? form.webPicture : form.mobilePicture) = file;
    }
    void setPrice(const QString &credits) override { price = credits; }
    void setValidUntil(const QString &text) override { validUntil = text; }
    void setBusy(bool b) override { busy = b; }
    void closeNewAd() override { open = false; }
    void showInformation(const QString &text, const QString &detail) override
    {
        // Joins the text and the detail with '|', so tests can check both in one string.
        messages.append(detail.isEmpty() ? text : text + u'|' + detail);
    }
    AdForm::Fields form;
    // "unset" reveals whether setPrice was ever called.
    QString price = QStringLiteral("unset");
    QString validUntil;
    bool busy = false;
    bool open = false;
    QStringList messages;
};

// Builds an in-memory JPEG of the given size. The controller accepts 320x240 and 800x600 and
// refuses 1024x768.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

struct Fixture {
    Fixture()
    {
        session.user = QStringLiteral("alice");
        session.password = QStringLiteral("pw");
        session.serverBaseAddress = kBase;
        session.advertisementAddress = QStringLiteral("http://ads.example.net/show.php?id=7");
        pictures.write(QStringLiteral("car web.jpg"), jpeg(800, 600));
        pictures.write(QStringLiteral("car mobile.jpg"), jpeg(320, 240));
        window.form = { QStringLiteral("iPhone 3GS"), QStringLiteral("selling iPhone 3GS, 200 EUR"),
            QStringLiteral("alice@example.net"), {}, {} };
        ads.ftpAccount = [] { return std::pair { QStringLiteral("kestrelads"), QStringLiteral("4821") }; };
        ads.openAddress = [this](const QString &a) { opened.append(a); };
        ads.openFile = [this](const QString &f) { opened.append(f); };
        // Click throttling reads this clock, so tests move time forward by changing now instead of
        // waiting.
        ads.clockMs = [this] { return now; };
    }
    void fillForm()
    {
        // Opening the new-ad form fetches the price and the validity date; a failed fetch shows a
        // message there.
        ads.newAdShown();
        ads.pictureChosen(AdPicture::Kind::Web, pictures.file(QStringLiteral("car web.jpg")));
        ads.pictureChosen(AdPicture::Kind::Mobile, pictures.file(QStringLiteral("car mobile.jpg")));
    }
    bool okAndWait()
    {
        // ok() starts the uploads; the wait gives up after 5000 ms and then returns false.
        ads.ok();
        return waitFor([this] { return !ads.uploading(); }, 5000);
    }

    TempDir data;
    TempDir pictures;
    SessionState session;
    AdServer server;
    CommandChannel channel { server };
    FakePage page;
    FakeWindow window;
    FakeFtp::Log ftp;
    qint64 now = 5000;
    QStringList opened;
    // Declared last, so every member it refers to is constructed before it. The factory stores the
    // FTP options it gets and returns a fake that writes to the shared log.
    AdsController ads { AdsController::Parts {
        session, channel, page, window, data.path(), [this](const FtpTransfer::Options &o) {
            ftp.options = o;
            return std::make_unique<FakeFtp>(ftp);
        } } };
};

TEST(AdsController, PublishingSendsTheFilesThenRegistersTheAd)
{
    Fixture f;
    f.ads.addNew();
    EXPECT_TRUE(f.window.open);
    f.fillForm();
    EXPECT_EQ(f.window.price, QStringLiteral("20"));
    EXPECT_FALSE(f.window.validUntil.isEmpty());
    ASSERT_TRUE(f.window.messages.isEmpty()) << f.window.messages.join(u'\n').toStdString();
    f.server.requests.clear();

    ASSERT_TRUE(f.okAndWait());
    // Only the balance check, the registration with the ad's title and the list refresh reach the
    // server; the uploads go over FTP.
    EXPECT_EQ(f.server.requests, (QStringList { "crdsalice|pw", "nmyaalice|pw|iPhone 3GS", "malsalice|pw" }));
    // The files went to the port beside the server's other ports, into the user's folder.
    EXPECT_EQ(f.ftp.options.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.ftp.options.port, 8021);
    EXPECT_EQ(f.ftp.options.user, QStringLiteral("kestrelads"));
    ASSERT_EQ(f.ftp.uploads.size(), 3);
    // The ini file goes first, then the web picture, then the mobile one, each into a folder named
    // after the user.
    EXPECT_EQ(f.ftp.uploads[0].remotePath, (QStringList { "alice", "iPhone 3GS.ini" }));
    EXPECT_EQ(f.ftp.uploads[0].localFile, f.data.file(QStringLiteral("temp/iPhone 3GS.ini")));
    // The ini file uses CRLF lines and names the pictures without their folders.
    EXPECT_EQ(f.ftp.uploads[0].bytes,
        QByteArray("[General]\r\nmessage=selling iPhone 3GS, 200 EUR\r\n"
                   "link=alice@example.net\r\nwebfile=car web.jpg\r\n"
                   "mobilefile=car mobile.jpg\r\n"));
    EXPECT_EQ(f.ftp.uploads[1].remotePath, (QStringList { "alice", "car web.jpg" }));
    EXPECT_EQ(f.ftp.uploads[2].remotePath, (QStringList { "alice", "car mobile.jpg" }));
    EXPECT_EQ(f.window.messages, QStringList { QStringLiteral("Your ad has been published...") });
    EXPECT_FALSE(f.window.open);
    EXPECT_FALSE(f.window.busy);
    EXPECT_EQ(f.page.lines, QStringList { QStringLiteral("alice\\iPhone 3GS") });
}

TEST(AdsController, NothingIsRegisteredOrChargedUnlessEveryFileArrived)
{
    // Failing the first, second or third upload each stops the remaining uploads and skips
    // registration.
    for (int failAt : { 0, 1, 2 }) {
        SCOPED_TRACE(failAt);
        Fixture f;
        f.ads.addNew();
        f.fillForm();
        f.ftp.failAt = failAt;
        ASSERT_TRUE(f.okAndWait());
        EXPECT_FALSE(f.server.codes().contains(QStringLiteral("nmya")));
        EXPECT_EQ(f.ftp.uploads.size(), failAt) << "an upload followed a failed one";
        ASSERT_EQ(f.window.messages.size(), 1);
        // The detail after '|' carries the FTP error text.
        EXPECT_TRUE(f.window.messages[0].startsWith(
            QStringLiteral("The ad could not be sent to the server. Nothing was published or charged...|")));
        EXPECT_TRUE(f.window.messages[0].contains(QStringLiteral("was cut")));
        EXPECT_TRUE(f.window.open) << "the window is given back";
        EXPECT_FALSE(f.window.busy);
    }
}

TEST(AdsController, CreditsAndRegistrationFailuresStopWithAMessage)
{
    const struct {
        const char *what;
        QString price; // the "adcs" answer
        QString balance; // the "crds" answer
        QStringList down;
        QStringList messages; // of Preview, then of OK
        bool uploads;
        bool stillOpen;
    } cases[] = {
        { "10 credits, price 20", "20", "10", {}, { "Insufficient credits...", "Insufficient credits..." },
            false, true },
        { "the price is no number", "n/a", "35", {}, { AdForm::kPriceUnknown, AdForm::kPriceUnknown }, false,
            true },
        { "the balance is no number", "20", "n/a temporarily", {},
            { AdForm::kBalanceUnknown, AdForm::kBalanceUnknown }, false, true },
        { "no balance", "20", "", { "crds" }, { "communication problem...", "communication problem..." },
            false, true },
        { "no price", "", "35", { "adcs" },
            { "communication error...", AdForm::kPriceUnknown, AdForm::kPriceUnknown }, false, true },
        { "registration unanswered", "20", "35", { "nmya" }, { "communication error..." }, true, true },
    };
    // When the checks should fail, Preview runs first, so the same message appears twice. When the
    // price fetch fails, a third message comes first, from opening the form.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.server.answers[QStringLiteral("adcs")] = c.price;
        f.server.answers[QStringLiteral("crds")] = c.balance;
        f.server.down = c.down;
        f.ads.addNew();
        f.fillForm();
        if (!c.uploads)
            f.ads.preview();
        ASSERT_TRUE(f.okAndWait());
        EXPECT_EQ(f.window.messages, c.messages);
        EXPECT_EQ(!f.ftp.uploads.isEmpty(), c.uploads);
        EXPECT_EQ(f.window.open, c.stillOpen);
        // When a check fails, the preview page is never opened.
        EXPECT_FALSE(f.opened.contains(f.data.file(QStringLiteral("preview.htm"))));
    }
}

TEST(AdsController, PreviewWritesThePageAndOpensIt)
{
    Fixture f;
    // Markup in the message must come out escaped in the preview page.
    f.window.form.message = QStringLiteral("<img src=x onerror=alert(1)>");
    f.ads.addNew();
    f.fillForm();
    f.ads.preview();
    ASSERT_EQ(f.opened, QStringList { f.data.file(QStringLiteral("preview.htm")) });
    const QByteArray page = f.data.read(QStringLiteral("preview.htm"));
    EXPECT_TRUE(page.contains("&lt;img src=x onerror=alert(1)&gt;"));
    EXPECT_TRUE(f.ftp.uploads.isEmpty());
}

TEST(AdsController, PicturesAreEnteredOnlyWhenAccepted)
{
    Fixture f;
    f.pictures.write(QStringLiteral("big.jpg"), jpeg(1024, 768));
    // The 1024x768 picture is over the limit, so the form keeps no file and one message is shown.
    f.ads.pictureChosen(AdPicture::Kind::Web, f.pictures.file(QStringLiteral("big.jpg")));
    EXPECT_TRUE(f.window.form.webPicture.isEmpty());
    EXPECT_EQ(f.window.messages,
        QStringList {
            QStringLiteral("Resolution must not be lowered then 320x240 or higher then 800x600...") });
    f.ads.pictureChosen(AdPicture::Kind::Web, f.pictures.file(QStringLiteral("car web.jpg")));
    EXPECT_EQ(f.window.form.webPicture, f.pictures.file(QStringLiteral("car web.jpg")));
}

TEST(AdsController, MyAdsPageListsShowsAndOpens)
{
    Fixture f;
    // refresh sends "mals" and shows each user\title line.
    f.ads.refresh();
    EXPECT_EQ(f.page.lines, QStringList { QStringLiteral("alice\\iPhone 3GS") });
    f.ads.adSelected(QStringLiteral("alice\\iPhone 3GS"));
    ASSERT_TRUE(f.page.details);
    EXPECT_EQ(f.page.details->views, QStringLiteral("12"));
    EXPECT_EQ(f.server.requests.last(), QStringLiteral("myaialice|pw|alice\\iPhone 3GS"));
    // view opens the ad's page on port 8090, with the ad's user\title path percent-encoded.
    f.ads.view(QStringLiteral("alice\\iPhone 3GS"));
    EXPECT_EQ(f.opened,
        QStringList { QStringLiteral("http://127.0.0.1:8090/alice%5CiPhone%203GS/iPhone%203GS.html") });

    // The server's "no ads" line is no ad.
    f.server.answers[QStringLiteral("mals")] = QStringLiteral("you have no active ads...");
    f.ads.refresh();
    // The server's no-ads line is replaced by the kNoAds placeholder, which selecting or viewing
    // then ignores.
    EXPECT_EQ(f.page.lines, QStringList { AdRequest::kNoAds });
    const qsizetype sent = f.server.requests.size();
    f.ads.adSelected(AdRequest::kNoAds);
    f.ads.view(AdRequest::kNoAds);
    EXPECT_EQ(f.server.requests.size(), sent);
    EXPECT_EQ(f.opened.size(), 1);

    // A failed list request clears the lines and shows a communication error on the page.
    f.server.down = QStringList { QStringLiteral("mals") };
    f.ads.refresh();
    EXPECT_TRUE(f.page.lines.isEmpty());
    EXPECT_EQ(f.page.messages, QStringList { QStringLiteral("Communication error...") });
}

TEST(AdsController, TwoClicksWithinASecondOpenOneWindowAndSendOneReport)
{
    Fixture f;
    const QString link = QStringLiteral("http://shop.example/p?id=1");
    // The clicks come at 5000, 5999 and 6000 ms. The second falls within 1000 ms of the first and
    // is ignored; the third, exactly 1000 ms later, is accepted.
    f.ads.advertisementClicked(link);
    f.now += 999;
    f.ads.advertisementClicked(link);
    // Reports are sent off the test thread, so the test waits for each one to arrive.
    EXPECT_TRUE(waitFor([&] { return f.server.requests.size() == 1; }));
    f.now += 1;
    f.ads.advertisementClicked(link);
    EXPECT_TRUE(waitFor([&] { return f.server.requests.size() == 2; }));
    // Each accepted click opens the clicked link through the server's redirect page, with the link
    // percent-encoded.
    const QString redirect
        = QStringLiteral("http://127.0.0.1:8080/redirect.php?url=http%3A%2F%2Fshop.example%2Fp%3Fid%3D1");
    EXPECT_EQ(f.opened, (QStringList { redirect, redirect }));
    // The report carries the advertisement address without its scheme, and the session's address
    // stays as it was.
    EXPECT_EQ(f.server.requests,
        (QStringList { "adckads.example.net/show.php?id=7", "adckads.example.net/show.php?id=7" }));
    EXPECT_EQ(f.session.advertisementAddress, QStringLiteral("http://ads.example.net/show.php?id=7"));
}

} // namespace
