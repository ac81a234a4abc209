/*
 * Drives a PlayerController against fakes for everything it touches. CodeServer answers command
 * requests by path prefix, FakeSurface records what the controller tells the window, SilentPlayer
 * records plays, volume changes and stops, and PageLog records advertisement pages. The fixture
 * gives the controller a view factory that keeps the latest view in made, and a deadline starter
 * that keeps only the latest callback so a test can fire the picture deadline itself. Timed steps
 * are checked either by polling with waitFor or by calling the stored callbacks directly.
 */
#include "tv/PlayerSurface.h"

#include "app/AppState.h"
#include "app/DiagnosticLog.h"
#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "tv/AdvertBrowser.h"
#include "tv/PlayerController.h"
#include "tv/PlayerView.h"

#include <QMap>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <utility>

// The player controller against a fake of its window: what a play, the
// advertisement before it and desktop playback do to the window.

namespace {

// Answers each command by its code.
struct CodeServer : HttpTransport {
    QMap<QString, QString> answers;
    HttpResult get(const QByteArray &url) override
    {
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        // Keys are compared as prefixes in the map's sorted key order. The first key that starts
        // the path answers with status 200 and its text.
        for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
            if (path.startsWith(it.key()))
                return { true, 200, it.value().toUtf8(), {} };
        }
        // A path with no matching key fails with no status and the error text "refused". A test
        // can therefore make a command fail by removing its key.
        return { false, 0, {}, QStringLiteral("refused") };
    }
};

struct FakeSurface : PlayerSurface {
    // The panel gets a layout up front because setVideoWidget and takeBackVideo add the video into
    // panel.layout().
    FakeSurface() { new QVBoxLayout(&panel); }

    QWidget panel;
    PlaybackOptions options;
    QString top; // the top message panel
    QString bottom; // the bottom message panel
    // One entry per call, in call order, so a test can check the whole front/back sequence rather
    // than only the last state.
    QList<bool> advertInFront;
    QString nowWatching;
    bool playing = false;
    // -1 means the controller has not set a position yet.
    int volumePosition = -1;
    bool fullScreen = false;
    int fullScreenToggles = 0;
    bool desktopChecked = false;
    bool shown = true;
    // The widget the controller last handed back; it is compared with the view once desktop
    // playback ends.
    QWidget *takenBack = nullptr;

    PlaybackOptions playbackOptions() const override { return options; }
    // The const override has to hand out a mutable pointer, because the controller parents its
    // video to this panel.
    QWidget *videoPanel() const override { return const_cast<QWidget *>(&panel); }
    void setVideoWidget(QWidget *video) override { panel.layout()->addWidget(video); }
    void takeBackVideo(QWidget *video) override
    {
        panel.layout()->addWidget(video);
        takenBack = video;
    }
    void showMessage(const QString &englishText, int) override { top = englishText; }
    void showMessage2(const QString &text, int) override { bottom = text; }
    void setAdvertisementInFront(bool inFront) override { advertInFront.append(inFront); }
    void setNowWatching(const QString &title, const QString &commentCount) override
    {
        nowWatching = title + u'/' + commentCount;
    }
    void setPlaying(bool on) override { playing = on; }
    void setVolumePosition(int position) override { volumePosition = position; }
    void setMuted(bool) override { }
    void setRenderingMode(int) override { }
    void setPlayProgress(const QString &, bool) override { }
    void setPlayPosition(double, double) override { }
    bool videoFullScreen() const override { return fullScreen; }
    void toggleFullScreen() override
    {
        fullScreen = !fullScreen;
        ++fullScreenToggles;
    }
    void setDesktopPlaybackChecked(bool checked) override { desktopChecked = checked; }
    void setWindowShown(bool on) override { shown = on; }
    QScreen *surfaceScreen() const override { return nullptr; }
};

struct SilentPlayer : PlayerView {
    QWidget view;
    // Addresses in the order play was called, so a retry shows up as a repeated entry.
    QStringList played;
    // Every percent passed to setVolume, not only the last one.
    QList<int> volumes;
    QWidget *widget() override { return &view; }
    QStringList stops; // "stop", or "keep" when the picture stays for the next play
    void play(const QString &address, double) override { played.append(address); }
    void stop() override { stops.append(QStringLiteral("stop")); }
    void stopKeepingPicture() override { stops.append(QStringLiteral("keep")); }
    void setPaused(bool) override { }
    void setVolume(int percent) override { volumes.append(percent); }
    void setMuted(bool) override { }
    void setOwnControls(bool) override { }
    void seekRelative(double) override { }
    void seekTo(double) override { }
    void setKeepAspect(bool) override { }
    Progress progress() const override { return {}; }
};

struct PageLog : AdvertBrowser {
    QStringList opened;
    void open(const QString &address) override { opened.append(address); }
    // Blanking is logged as the word "blank" among the real addresses, so the order of pages and
    // blanks is kept.
    void showBlank() override { opened.append(QStringLiteral("blank")); }
};

class PlayerSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Requests built from this base go through channel to CodeServer, which only reads the
        // path after the host.
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:9");
        session.user = QStringLiteral("demo");
        session.password = QStringLiteral("pw");
        session.providers
            = ProviderAnswer::parse(QStringLiteral("10.0.0.1_02xxAlpha|alpha|a|xxBeta|beta.example|b|"));
        // With an advertisement-free account a play brings no advertisement forward. Tests that
        // want one clear this flag.
        session.advertisementFree = true;
        // Any command path beginning with cmtc is answered with 7, which appears as the comment
        // count in nowWatching ("News/7").
        server.answers[QStringLiteral("cmtc")] = QStringLiteral("7");
    }
    void play(const QString &title, const QString &label)
    {
        // Every fixture play asks for the same mms address; only the title and the definition
        // label change.
        player.PlayContent(QStringLiteral("mms://beta.example/live/news"), false, title, true, label, false);
    }

    AppState app;
    SessionState session;
    CodeServer server;
    CommandChannel channel { server };
    FakeSurface surface;
    PageLog adverts;
    SilentPlayer *made = nullptr;
    std::function<void()> pictureDeadline; // the latest one started, fired by the test
    // Declared after every member it is given, because members are built in declaration order. The
    // factory parents each new view to the widget it receives, keeps a raw pointer in made and
    // passes ownership back. The second callback only stores its expiry function and ignores the
    // number.
    PlayerController player { { app, session, channel, surface, &adverts,
        [this](QWidget *parent) {
            auto view = std::make_unique<SilentPlayer>();
            view->view.setParent(parent);
            made = view.get();
            return std::unique_ptr<PlayerView>(std::move(view));
        },
        [this](int, std::function<void()> expired) { pictureDeadline = std::move(expired); } } };
};

} // namespace

TEST_F(PlayerSurfaceTest, APlayAnnouncesItsDefinitionAndProviderAndShowsWhatIsWatched)
{
    // Each row is one play with its definition label and the top message expected afterwards. The
    // bottom panel, the playing flag and nowWatching must come out the same for every row.
    const struct {
        const char *label;
        const char *top; // what the top panel says once the play has started
    } rows[] = {
        { "HD", "watching in high definition (please wait)" },
        { "SD", "watching in standard definition (please wait)" },
        { "LD", "watching in low definition (please wait)" }, { "", "please wait a few moments..." },
        { "3G", "disconnected..." }, // no announcement: the previous stream's end stays
    };
    for (const auto &r : rows) {
        // Both panels are cleared first, so each row reads only what its own play wrote.
        surface.top.clear();
        surface.bottom.clear();
        play(QStringLiteral("News"), QString::fromLatin1(r.label));
        EXPECT_EQ(surface.top, QString::fromLatin1(r.top)) << r.label;
        EXPECT_EQ(surface.bottom, QStringLiteral("powered by Beta")) << r.label;
        EXPECT_TRUE(surface.playing) << r.label;
        EXPECT_EQ(surface.nowWatching, QStringLiteral("News/7")) << r.label;
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(made->view.parentWidget(), &surface.panel) << "the video is made in the window's video panel";
    EXPECT_TRUE(surface.advertInFront.isEmpty()) << "no advertisement for this account";

    // A title without a comment count shows none.
    server.answers.remove(QStringLiteral("cmtc"));
    play(QStringLiteral("Sport"), QStringLiteral("SD"));
    EXPECT_EQ(surface.nowWatching, QStringLiteral("Sport/"));
}

TEST_F(PlayerSurfaceTest, TheAdvertisementPanelComesToTheFrontForAPlayAndGivesWayToTheVideo)
{
    // Clearing the flag makes the play bring the advertisement forward first. The 300 ms interval
    // keeps the wait short, and the adrq answer is the page that gets opened.
    session.advertisementFree = false;
    session.advertisementIntervalMs = 300;
    // This position, set before the play, is what the test expects the surface to receive once the
    // video comes forward.
    session.volume.setPosition(2500);
    server.answers[QStringLiteral("adrq")] = QStringLiteral("http://ads.example/spot.htm");
    play(QStringLiteral("News"), QStringLiteral("SD"));
    EXPECT_EQ(surface.advertInFront, QList<bool> { true });
    EXPECT_EQ(adverts.opened, QStringList { "http://ads.example/spot.htm" });
    EXPECT_TRUE(session.advertisementShown);

    // Polls until a second front/back call arrives, which follows the advertisement interval.
    ASSERT_TRUE(waitFor([&] { return surface.advertInFront.size() == 2; }));
    EXPECT_FALSE(surface.advertInFront.last()) << "the video comes to the front";
    EXPECT_EQ(adverts.opened.last(), QStringLiteral("blank"));
    EXPECT_FALSE(session.advertisementShown);
    EXPECT_EQ(surface.volumePosition, 2500);
}

TEST_F(PlayerSurfaceTest, OnlyThePlayerBarsOwnSliderDrivesThePlayersVolume)
{
    // Mode 0 shows the player's own controls with its own volume; the hidden
    // slider (silence at its default position) must not drive it.
    for (const int mode : { 0, 1, 2 }) {
        surface.options.renderingMode = mode;
        // The position is reset to 10000 before each mode's play, so the later 2500 is a real
        // change.
        session.volume.setPosition(10000);
        play(QStringLiteral("News"), QStringLiteral("SD"));
        ASSERT_NE(made, nullptr);
        made->volumes.clear();
        // For modes 1 and 2 the test expects position 2500 to reach the player as 75 percent and
        // one VolumeUp to add 10, giving {75, 85}.
        player.setVolumePosition(2500);
        player.VolumeUp();
        if (mode == 0)
            EXPECT_TRUE(made->volumes.isEmpty()) << "mode 0 set the volume " << made->volumes.first();
        else
            EXPECT_EQ(made->volumes, (QList<int> { 75, 85 })) << "mode " << mode;
    }
}

TEST_F(PlayerSurfaceTest, DesktopPlaybackLeavesFullScreenHidesTheWindowAndComesBack)
{
    // Starting in full screen shows whether the controller leaves it.
    surface.fullScreen = true;
    surface.desktopChecked = true; // as the menu item's own click leaves it
    // With nothing playing, the toggle undoes the menu item's check and touches neither full
    // screen nor the window.
    player.toggleDesktopPlayback();
    EXPECT_FALSE(surface.desktopChecked) << "nothing plays: nothing to show on the desktop";
    EXPECT_EQ(surface.fullScreenToggles, 0);
    EXPECT_TRUE(surface.shown);

    play(QStringLiteral("News"), QStringLiteral("SD"));
    ASSERT_TRUE(made);
    // With a view present, the toggle leaves full screen through one toggle, hides the window and
    // moves the video out of the panel's window.
    player.toggleDesktopPlayback();
    EXPECT_TRUE(player.desktopPlayback());
    EXPECT_TRUE(surface.desktopChecked);
    EXPECT_FALSE(surface.fullScreen) << "full screen is left first";
    EXPECT_FALSE(surface.shown);
    EXPECT_NE(made->view.window(), &surface.panel);

    // Turning it off hands the view back through takeBackVideo and shows the window again. Full
    // screen stays off, so the toggle count stays at 1.
    player.toggleDesktopPlayback();
    EXPECT_FALSE(player.desktopPlayback());
    EXPECT_FALSE(surface.desktopChecked);
    EXPECT_TRUE(surface.shown);
    EXPECT_EQ(surface.takenBack, &made->view);
    EXPECT_EQ(made->view.parentWidget(), &surface.panel);
    EXPECT_EQ(surface.fullScreenToggles, 1) << "full screen does not come back by itself";
}

TEST_F(PlayerSurfaceTest, AnHttpStreamWhoseServerAnswersWithMmsFramingIsPlayedAsMmsh)
{
    // The address the test expects to be probed and played: the given http address followed by the
    // two query parts.
    const QString asked = QStringLiteral("http://alpha/live/news?WMBufferTime=1000?WMReconnect=-1");
    for (const bool framed : { true, false }) {
        SilentPlayer *view = nullptr;
        QStringList probed;
        // A separate controller is built for each pass and also gets a probe callback. The probe
        // records the address it is asked about and answers with framed; the deadline starter does
        // nothing.
        PlayerController probing { { app, session, channel, surface, &adverts,
            [&](QWidget *parent) {
                auto made = std::make_unique<SilentPlayer>();
                made->view.setParent(parent);
                view = made.get();
                return std::unique_ptr<PlayerView>(std::move(made));
            },
            [](int, std::function<void()>) {},
            [&probed, framed](const QString &address) {
                probed.append(address); // read once the play has started
                return framed;
            } } };
        probing.PlayContent(QStringLiteral("http://alpha/live/news"), false, QStringLiteral("News"), true,
            QStringLiteral("SD"), false);
        // The probe runs after the play has started, so the test polls until the view has been
        // asked to play something.
        ASSERT_TRUE(waitFor([&] { return view && !view->played.isEmpty(); })) << framed;
        EXPECT_EQ(probed, QStringList { asked }) << probed.join(u' ').toStdString();
        EXPECT_EQ(view->played, QStringList { framed ? QStringLiteral("mmsh") + asked.mid(4) : asked })
            << view->played.join(u' ').toStdString();

        // An mms address needs no asking.
        probed.clear();
        view->played.clear();
        probing.PlayContent(QStringLiteral("mms://alpha/live/news"), false, QStringLiteral("News"), true,
            QStringLiteral("SD"), false);
        // An mms address becomes the same mmsh address directly, with no probe call.
        EXPECT_EQ(view->played, QStringList { QStringLiteral("mmsh") + asked.mid(4) })
            << view->played.join(u' ').toStdString();
        EXPECT_TRUE(probed.isEmpty());
    }
}

TEST_F(PlayerSurfaceTest, APlayWithoutAPictureByItsDeadlineIsReportedAndLogged)
{
    // The log goes to a temporary file so the test can read what a failed play writes.
    TempDir dir;
    ASSERT_TRUE(DiagnosticLog::open(dir.file(QStringLiteral("client.log"))));
    play(QStringLiteral("News"), QStringLiteral("SD"));
    ASSERT_TRUE(made);
    ASSERT_TRUE(pictureDeadline);

    // Behind the advertisement (or in the tray) the video draws nothing: the
    // deadline starts again rather than blaming the stream.
    std::function<void()> hidden = std::exchange(pictureDeadline, {});
    hidden();
    EXPECT_EQ(surface.top, QStringLiteral("watching in standard definition (please wait)"));
    ASSERT_TRUE(pictureDeadline) << "watched again";

    // Once the panel is shown, the new deadline counts as a real failure.
    surface.panel.show();
    pictureDeadline();
    DiagnosticLog::close();
    EXPECT_EQ(surface.top, QStringLiteral("communication error..."));
    const QByteArray log = dir.read(QStringLiteral("client.log"));
    EXPECT_TRUE(log.contains(" play-failed mms://beta.example/live/news: no picture within "))
        << log.constData();
}

TEST_F(PlayerSurfaceTest, ALiveStreamWhoseOpeningFailsIsTriedAgainUntilThePictureDeadline)
{
    // A Windows Media server refuses for a moment while it starts its source over.
    surface.panel.show();
    play(QStringLiteral("News"), QStringLiteral("SD"));
    ASSERT_TRUE(made);
    // Kept before the failure so the first try's deadline can be fired later.
    const std::function<void()> deadline = pictureDeadline;
    made->onFailed(QStringLiteral("loading failed"));
    EXPECT_EQ(surface.top, QStringLiteral("watching in standard definition (please wait)"));
    // The retry plays the same address again, which appears as a second entry in played.
    ASSERT_TRUE(waitFor([&] { return made->played.size() == 2; })) << "not tried again";
    EXPECT_EQ(made->played[1], made->played[0]);

    // The first try's deadline still counts: without a picture by then, the
    // play is reported however many tries are left.
    made->onFailed(QStringLiteral("loading failed"));
    deadline();
    EXPECT_EQ(surface.top, QStringLiteral("communication error..."));
    // waitFor is expected to time out after 1500 ms, because no further try follows the report.
    EXPECT_FALSE(waitFor([&] { return made->played.size() > 2; }, 1500)) << "tried again after it was reported";
}

TEST_F(PlayerSurfaceTest, ThePictureDeadlineLeavesPlaysThatShowAPictureOrEndedAlone)
{
    surface.panel.show();
    // Each row is an event between the start of a play and its deadline. Afterwards, firing the
    // old deadline must leave the top panel untouched.
    const struct {
        const char *what;
        std::function<void()> beforeTheDeadline;
    } rows[] = {
        { "the first picture came", [this] { made->onFirstFrame(); } },
        { "a new play started", [this] { play(QStringLiteral("News"), QStringLiteral("SD")); } },
        { "the play was stopped", [this] { player.stopPlayback(); } },
    };
    for (const auto &r : rows) {
        play(QStringLiteral("News"), QStringLiteral("SD"));
        ASSERT_TRUE(made);
        // Copied before the event, because a new play replaces pictureDeadline with its own.
        const std::function<void()> deadline = pictureDeadline;
        r.beforeTheDeadline();
        // Cleared after the event, so only what the deadline writes is checked.
        surface.top.clear();
        deadline();
        EXPECT_EQ(surface.top, QString()) << r.what;
    }
}

TEST_F(PlayerSurfaceTest, ASwitchKeepsThePictureUntilTheNewOneShowsWhichMovesOnceTheBufferIsFull)
{
    using State = PlayerController::PlayState;
    surface.panel.show();
    // The steps run in sequence, so each row depends on the ones before it. After each act the
    // test checks the play state, how the view was stopped during that step and the top message.
    const struct {
        const char *step;
        std::function<void()> act;
        State state;
        const char *stop; // how the player was last stopped ("" for not since the step before)
        const char *top; // the top message panel afterwards
    } steps[] = {
        { "first play", [this] { play(QStringLiteral("News"), QStringLiteral("SD")); }, State::Opening, "",
            "watching in standard definition (please wait)" },
        { "its first picture", [this] { made->onFirstFrame(); }, State::Buffering, "",
            "watching in standard definition (please wait)" },
        { "the buffer is full", [this] { made->onMotion(); }, State::Playing, "",
            "watching in standard definition (please wait)" },
        { "a switch", [this] { play(QStringLiteral("Sport"), QStringLiteral("SD")); }, State::Opening, "keep",
            "watching in standard definition (please wait)" },
        { "a full buffer cannot come before a picture", [this] { made->onMotion(); }, State::Opening, "",
            "watching in standard definition (please wait)" },
        { "no picture by the deadline", [this] { pictureDeadline(); }, State::Failed, "stop",
            "communication error..." },
        { "a switch after the failure", [this] { play(QStringLiteral("News"), QStringLiteral("SD")); },
            State::Opening, "keep", "watching in standard definition (please wait)" },
        { "its first picture", [this] { made->onFirstFrame(); }, State::Buffering, "",
            "watching in standard definition (please wait)" },
        { "Disconnect", [this] { player.Disconnect(); }, State::Stopped, "stop", "disconnected..." },
    };
    for (const auto &s : steps) {
        // Stops are cleared before each step so the stop column refers to that step alone. made is
        // null before the first play.
        if (made)
            made->stops.clear();
        s.act();
        ASSERT_TRUE(made) << s.step;
        EXPECT_EQ(player.playState(), s.state) << s.step;
        // Stops are joined with spaces, so two stops in one step would read "keep stop" and fail
        // any single expected value.
        EXPECT_EQ(made->stops.join(u' '), QString::fromLatin1(s.stop)) << s.step;
        EXPECT_EQ(surface.top, QString::fromLatin1(s.top)) << s.step;
    }
}
