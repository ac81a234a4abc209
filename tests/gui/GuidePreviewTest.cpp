/*
 * Exercises three parts of the TV screen, replacing the network and the browser with recorded side
 * effects. GuidePanel gets a MainWindow, a RecordingBrowser and lambdas for the server address,
 * the user name and the current time. The test checks the page addresses it opens and how each
 * command toggles the browser in front of the video. PreviewPicture takes its OSD flag, play
 * state, download and channel start as hooks, so the tests change captured variables between
 * calls. MostViewedLine gets a callback that stores pending answers, and the test calls them by
 * hand to act as the server's reply.
 */
#include "tv/AdvertBrowser.h"
#include "app/AppState.h"
#include "app/Delay.h"
#include "tv/MainWindow.h"
#include "support/TempDir.h"
#include "tv/GuidePanel.h"
#include "tv/MostViewedLine.h"
#include "tv/PreviewPicture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

// The browser panel's engine is a seam: the test sees what would be loaded.
class RecordingBrowser final : public AdvertBrowser
{
public:
    // Advertisements and guide pages land in separate lists, so the test can tell which call
    // GuidePanel made.
    void open(const QString &address) override { adverts.append(address); }
    // Blank pages are not recorded.
    void showBlank() override {}
    void openPage(const QString &address) override { pages.append(address); }
    QStringList adverts;
    QStringList pages;
};

// True when the browser panel, not the video, is in front.
bool browserInFront(MainWindow &main)
{
    return main.advertisementInFront();
}

} // namespace

TEST(GuidePanel, GuideAndNowOnAreTogglesResetByEveryPlay)
{
    AppState state;
    MainWindow main{state};
    RecordingBrowser browser;
    // The fixed clock lambda supplies the day (month and day) and the two-digit hour in the
    // expected guide address below; the three empty slots stay default.
    GuidePanel guide({main, browser, [] { return QStringLiteral("http://127.0.0.1:18080"); },
                      [] { return QStringLiteral("demo"); }, {}, {}, {},
                      [] { return QDateTime(QDate(2026, 3, 5), QTime(7, 30)); }});
    // Judging by the expected channel list below, the entry starting with @ and the one ending in
    // > are left out, and RO_ is dropped from RO_Stiri.
    for (const char *caption : {"@Now on Kestrel TV", "Kestrel News", "RO_Stiri", "Video on Demand>"})
        main.channelList()->addItem(QString::fromLatin1(caption));
    main.show();

    guide.viewTvGuide();
    // With no current row, viewTvGuide opens nothing.
    EXPECT_TRUE(browser.pages.isEmpty()) << "no entry selected: no guide";

    main.channelList()->setCurrentRow(1);
    // The chosen caption is percent-encoded into the guide address along with the user name.
    guide.viewTvGuide();
    ASSERT_EQ(browser.pages.size(), 1);
    EXPECT_EQ(browser.pages.last(),
              QStringLiteral("http://127.0.0.1:18080/epg/epg.php?channel=Kestrel%20News&day=0305&hour=07&user=demo"));
    EXPECT_TRUE(browserInFront(main));
    // A second call toggles back to the video without loading another page.
    guide.viewTvGuide();
    EXPECT_FALSE(browserInFront(main)) << "the second choice shows the video again";
    EXPECT_EQ(browser.pages.size(), 1);

    // AcumlaKTV builds its page on a different port from the base address and lists the plain
    // channel captions.
    guide.AcumlaKTV();
    EXPECT_TRUE(browserInFront(main));
    EXPECT_TRUE(browser.pages.last().contains(QStringLiteral("/channels.php?redirected=true&wsize=")));
    EXPECT_TRUE(browser.pages.last().startsWith(QStringLiteral("http://127.0.0.1:18090/")));
    EXPECT_TRUE(browser.pages.last().endsWith(QStringLiteral("&imgr=4&chans=Kestrel%20News,Stiri")));
    // A play resets the toggle: the next command shows the page again.
    guide.contentStarted();
    main.setAdvertisementInFront(false);
    guide.AcumlaKTV();
    EXPECT_TRUE(browserInFront(main));
    EXPECT_EQ(browser.pages.size(), 3);

    // With the Support page current, AcumlaKTV uses the channels_show page instead.
    main.setCurrentPage(MainWindow::Support);
    guide.contentStarted();
    guide.AcumlaKTV();
    EXPECT_TRUE(browser.pages.last().contains(QStringLiteral("/channels_show.php?"))) << "while Support shows";
    EXPECT_TRUE(browser.adverts.isEmpty()) << "guide pages are not advertisements";
}

TEST(PreviewPicture, DownloadsOnlyWithOsdWhilePlaying)
{
    // Three starts are fed, one non-live and then two live ones; the check below expects only the
    // first live caption as the preview channel.
    TempDir dir;
    QWidget panel;
    bool osd = false;
    bool playing = true;
    QStringList downloads;
    PreviewPicture::Hooks hooks;
    hooks.osdEnabled = [&] { return osd; };
    hooks.playing = [&] { return playing; };
    hooks.download = [&](const QString &address, const QString &file) { downloads.append(address + u' ' + file); };
    PreviewPicture preview(&panel, dir.path(), hooks);
    preview.setServerBaseAddress(QStringLiteral("http://127.0.0.1:18080"));
    preview.contentStarted(QStringLiteral("Video title"), false);
    preview.contentStarted(QStringLiteral("Kestrel News"), true);
    preview.contentStarted(QStringLiteral("Kids"), true);
    EXPECT_EQ(preview.previewChannel(), QStringLiteral("Kestrel News")) << "the first live channel of the run";

    // A tick downloads only when both hooks are true: first OSD is off, then nothing plays, then
    // both are on.
    preview.downloadTick();
    EXPECT_TRUE(downloads.isEmpty()) << "Enable OSD unchecked";
    osd = true;
    playing = false;
    preview.downloadTick();
    EXPECT_TRUE(downloads.isEmpty()) << "nothing plays";
    playing = true;
    preview.downloadTick();
    // One download: the preview channel's encoded caption as a jpg on the other port, saved as
    // temp.jpg in the given folder.
    EXPECT_EQ(downloads, QStringList{QStringLiteral("http://127.0.0.1:18090/kestreltv/Kestrel%20News.jpg ")
                                     + dir.file(QStringLiteral("temp.jpg"))});
}

TEST(PreviewPicture, CornerPressSwitchesElsewhereToggles)
{
    TempDir dir;
    // A picture is saved under the same temp.jpg name that the download uses.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.file(QStringLiteral("temp.jpg"))));
    QWidget panel;
    panel.resize(400, 300);
    QWidget video(&panel);
    video.resize(400, 300);
    QStringList started;
    PreviewPicture::Hooks hooks;
    hooks.osdEnabled = [] { return true; };
    hooks.playing = [] { return true; };
    hooks.startChannel = [&](const QString &caption) { started.append(caption); };
    PreviewPicture preview(&panel, dir.path(), hooks);
    // Presses are sent to this video widget, which watchVideo makes the preview watch.
    preview.watchVideo(&video);
    preview.contentStarted(QStringLiteral("Kids"), true);
    panel.show();

    // Press position in video coordinates, with the matching global position.
    auto press = [&](QPoint at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, video.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&video, &event);
    };
    // For 400 by 300 the corner is 100 by 75 at the top right, starting at x 300.
    EXPECT_EQ(PreviewPicture::corner(QSize(400, 300)), QRect(300, 0, 100, 75));

    press({350, 30}); // not shown yet: the corner press toggles it on
    EXPECT_TRUE(preview.shown());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(preview.overlay()->isVisible());
    EXPECT_EQ(preview.overlay()->geometry(), QRect(300, 0, 100, 75));

    press({100, 200}); // elsewhere: hides it
    EXPECT_FALSE(preview.shown());
    EXPECT_FALSE(preview.overlay()->isVisible());
    press({100, 200}); // inside the 300 ms guard: ignored
    EXPECT_FALSE(preview.shown());

    // Waiting past the 300 ms guard lets the next press toggle the preview on again.
    Delay(350);
    press({100, 200});
    EXPECT_TRUE(preview.shown());
    // (399, 74) is the last pixel inside the corner rectangle, so the edge still counts as the
    // corner.
    press({399, 74}); // the corner while shown: the preview channel starts
    EXPECT_EQ(started, QStringList{QStringLiteral("Kids")});
    EXPECT_FALSE(preview.shown());
}

TEST(MostViewedLine, TheAnswerIsShownWhenItComesAndNoRefreshStartsMeanwhile)
{
    QWidget window;
    QList<MostViewedLine::Answered> asked;
    // Each ask stores its continuation so the test can answer later, as a slow server would.
    MostViewedLine line(
        &window, [&](MostViewedLine::Answered answered) { asked.append(std::move(answered)); },
        [] { return QStringLiteral("velmar"); }, false);
    line.start();
    const QString before = line.label()->text();
    line.refresh(); // the minute passed, the server still thinks
    // Only the request from start is pending; a refresh while waiting asks nothing new.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(line.label()->text(), before) << "nothing shown before the answer";

    // The trailing CRLF of the answer is not shown.
    asked.takeFirst()(true, QStringLiteral("Kestrel News\r\n"));
    EXPECT_EQ(line.label()->text(), QStringLiteral("Kestrel TV :: Top - Kestrel News"));
    // Once the answer is in, a refresh asks again.
    line.refresh();
    ASSERT_EQ(asked.size(), 1);
    // A failed answer shows the bare title with no top channel.
    asked.takeFirst()(false, QString());
    EXPECT_EQ(line.label()->text(), QStringLiteral("Kestrel TV"));
}
