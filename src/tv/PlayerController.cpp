#include "PlayerController.h"

#include "AdvertBrowser.h"
#include "app/AppState.h"
#include "app/AtomicFile.h"
#include "app/Catalogue.h"
#include "app/Delay.h"
#include "app/DiagnosticLog.h"
#include "app/ModuleLoader.h"
#include "protocol/SessionState.h"
#include "protocol/CommandChannel.h"
#include "Playback.h"
#include "PlayerSurface.h"
#include "PlayerView.h"

#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {
constexpr int kFailureSeconds = 10;
constexpr int kAdvertFailureSeconds = 5;
constexpr int kAnnounceSeconds = 8;
constexpr int kMaxReconnects = 5;
constexpr int kReconnectDelayMs = 1000;
constexpr int kBufferingWarningSeconds = 30;
constexpr int kRerunContinuationMs = 4000;
// Beyond the buffer time, before a play without a picture counts as failed.
constexpr int kPictureGraceMs = 8000;
} // namespace

PlayerController::PlayerController(Parts parts) : m(parts)
{
    m_advertTimer.setSingleShot(true);
    connect(&m_advertTimer, &QTimer::timeout, this, &PlayerController::advertisementTimerFired);
    m_progressTimer.setInterval(1000);
    connect(&m_progressTimer, &QTimer::timeout, this, &PlayerController::progressTick);
    m_bufferingTimer.setInterval(1000);
    connect(&m_bufferingTimer, &QTimer::timeout, this, &PlayerController::bufferingTick);
    m_bufferingTimer.start();
    m_rerunTimer.setSingleShot(true);
    m_rerunTimer.setInterval(kRerunContinuationMs);
    connect(&m_rerunTimer, &QTimer::timeout, this, [this] {
        if (continueRerun)
            continueRerun();
    });
}

PlayerController::~PlayerController()
{
    // The view has one owner, this controller. Deleting it first takes it out of
    // whichever window holds it, so the desktop playback window, which goes
    // next, does not delete it a second time.
    m_player.reset();
}

QString PlayerController::user() const
{
    return m.session.user;
}

QString PlayerController::password() const
{
    return m.session.password;
}

PlayerView *PlayerController::ensurePlayer()
{
    if (m_player)
        return m_player.get();
    QString error;
    if (m.makePlayer)
        m_player = m.makePlayer(m.main.videoPanel());
    else
        m_player = createFromModule<PlayerView, QWidget *>(moduleFolder() + QStringLiteral("ktvmedia.so"),
            "ktvCreatePlayerView", &error, m.main.videoPanel());
    if (!m_player) {
        DiagnosticLog::write(QStringLiteral("play"), QStringLiteral("no player: ") + error);
        return nullptr;
    }
    m.main.setVideoWidget(m_player->widget());
    m_player->setKeepAspect(m.main.playbackOptions().keepAspectRatio);
    m_player->onFirstFrame = [this] {
        if (m_seeking) {
            // A picture at the position a seek asked for, not a new play.
            m_seeking = false;
            DiagnosticLog::write(QStringLiteral("seek-frame"),
                QStringLiteral("%1 after %2 ms").arg(m_playing).arg(m_seekClock.elapsed()));
            return;
        }
        m_frameSeen = true;
        m_reconnects = 0;
        if (m_state == PlayState::Opening)
            m_state = PlayState::Buffering;
        DiagnosticLog::write(QStringLiteral("first-frame"),
            QStringLiteral("%1 after %2 ms").arg(m_playing).arg(m_zap.elapsed()));
    };
    m_player->onMotion = [this] {
        if (m_state != PlayState::Buffering)
            return;
        m_state = PlayState::Playing;
        DiagnosticLog::write(
            QStringLiteral("motion"), QStringLiteral("%1 after %2 ms").arg(m_playing).arg(m_zap.elapsed()));
    };
    m_player->onFailed = [this](const QString &why) { streamBroke(why); };
    m_player->onEnded = [this] { mediaEnded(); };
    return m_player.get();
}

void PlayerController::PlayContent(
    const QString &cnt, bool external, const QString &title, bool live, const QString &label, bool rerun)
{
    // The address comes from the server: the player (or the desktop's) would open a local file too.
    if (!Playback::isNetworkStreamAddress(cnt)) {
        DiagnosticLog::write(QStringLiteral("play-refused"), QStringLiteral("not a network stream: ") + cnt);
        m.main.showMessage(QStringLiteral("The server sent a stream address that cannot be played."),
            kFailureSeconds);
        return;
    }
    if (rerun)
        m_contentKind = QStringLiteral("rerun");
    if (live)
        m_contentKind = QStringLiteral("live");
    Q_EMIT contentStarted(title, live);

    const bool ads = !m.session.advertisementFree;
    QString advertAddress;
    if (ads) {
        QString adTitle = title;
        adTitle.replace(u' ', u'~');
        const CommandResult ad = m.channel.send(m.session.serverBaseAddress,
            Command(QStringLiteral("adrq")).credentials(user(), password()).arg(adTitle));
        if (!ad.ok) {
            m.main.showMessage(QStringLiteral("communication error..."), kAdvertFailureSeconds);
            return;
        }
        advertAddress = ad.answer.trimmed();
    }

    const QString provider = Playback::providerName(cnt, m.session.providers);

    if (ads) {
        // (No pause before and after opening the page: the browser loads it
        // on its own, and every pause here would delay the picture.)
        m_advertTimer.stop();
        m.session.advertisementShown = true;
        m.session.advertisementAddress = advertAddress;
        if (m.advert)
            m.advert->open(advertAddress);
        m.main.setAdvertisementInFront(true);
        // A radio title keeps the advertisement page in front.
        if (!title.startsWith(QStringLiteral("Radio")))
            m_advertTimer.start(m.session.advertisementIntervalMs);
    }

    if (playbackStarted)
        playbackStarted(title);
    const QString poweredBy = GetLang(QStringLiteral("powered by")) + u' ' + provider;

    if (external) {
        // The desktop's player for ".asx" files plays it; the internal player keeps what it plays.
        const QString file = m.app.dataFolder + QStringLiteral("external.asx");
        const QString url = Playback::streamAddress(cnt, title, false, 0, 0);
        const bool written = AtomicFile::write(
            file, Playback::asxPlaylist(title, url, Playback::kHomePage, Playback::kCopyright));
        DiagnosticLog::write(QStringLiteral("play"), QStringLiteral("external ") + url);
        m.main.showMessage2(poweredBy, kAnnounceSeconds);
        if (written)
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        else
            m.main.showMessage(QStringLiteral("communication error..."), kFailureSeconds);
        return;
    }

    if (m_busy)
        return; // a start is under way
    m_busy = true;
    // The picture now on screen stays until the new play's first replaces it.
    disconnect(true);
    m_zap.start();
    m_playing = cnt;
    DiagnosticLog::write(QStringLiteral("play"), cnt + QStringLiteral(" (") + title + u')');
    if (label == u"HD")
        m.main.showMessage(QStringLiteral("watching in high definition (please wait)"), kAnnounceSeconds);
    else if (label == u"SD")
        m.main.showMessage(QStringLiteral("watching in standard definition (please wait)"), kAnnounceSeconds);
    else if (label == u"LD")
        m.main.showMessage(QStringLiteral("watching in low definition (please wait)"), kAnnounceSeconds);
    else if (label.isEmpty())
        m.main.showMessage(QStringLiteral("please wait a few moments..."), kAnnounceSeconds);
    m.main.showMessage2(poweredBy, kAnnounceSeconds);
    Delay(10);

    const int mode = m.main.playbackOptions().renderingMode;
    PlayerView *player = ensurePlayer();
    if (!player) {
        m.main.showMessage(QStringLiteral("communication error..."), kFailureSeconds);
        m_busy = false;
        return;
    }
    player->setOwnControls(mode == 0);
    if (live && m_firstLiveTitle.isEmpty())
        m_firstLiveTitle = title;
    m_currentTitle = title;
    m_rerun = rerun;

    const int bufferMs = Playback::GetBuffer(QString::number(m.main.playbackOptions().bufferSeconds));
    const QString url = Playback::streamAddress(cnt, title, live, mode, bufferMs);
    DiagnosticLog::write(QStringLiteral("play"), url);
    m_url = url;
    m_live = live;
    m_cacheSeconds = bufferMs / 1000.0;
    m_frameSeen = false;
    m_seeking = false;
    m_reconnects = 0;
    m_paused = false;
    m_bufferingCount = 0;
    m_stopped = false;
    m_state = PlayState::Opening;
    if (m.answersWithMmsFraming && url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)) {
        playAfterProbe(url);
    } else {
        player->play(url, m_cacheSeconds);
        watchForPicture();
    }
    m.main.setPlaying(true);

    m_busy = false;
    applyVolume();
    m_progressTimer.start();
    player->setKeepAspect(m.main.playbackOptions().keepAspectRatio);

    // The comment count of the title; "-1" when it cannot be had.
    const CommandResult comments = m.channel.send(m.session.serverBaseAddress,
        Command(QStringLiteral("cmtc")).credentials(user(), password()).arg(title));
    const QString count = comments.ok ? comments.answer.trimmed() : QStringLiteral("-1");
    m.main.setNowWatching(title, count == u"-1" ? QString() : count);

    if (!ads)
        m_advertTimer.start(m.session.advertisementIntervalMs);
}

void PlayerController::advertisementTimerFired()
{
    m_advertTimer.stop();
    DiagnosticLog::write(QStringLiteral("advert"), QStringLiteral("video in front"));
    m.main.setAdvertisementInFront(false);
    m.session.advertisementShown = false;
    if (m.advert && !m.session.advertisementFree)
        m.advert->showBlank();
    m.main.setVolumePosition(m.session.volume.position());
    applyVolume();
}

void PlayerController::Disconnect()
{
    disconnect(false);
}

void PlayerController::disconnect(bool keepPicture)
{
    m.main.showMessage(QStringLiteral("please wait a few moments..."), 0);
    Delay(10);
    stopPlay(keepPicture);
    // libmpv needs no pause to let go of a stream before the next one.
    m.main.showMessage(QStringLiteral("disconnected..."), 5);
}

void PlayerController::streamBroke(const QString &why)
{
    DiagnosticLog::write(QStringLiteral("play-failed"), m_playing + QStringLiteral(": ") + why);
    // A live stream is opened again, as its address asks ("WMReconnect=-1"):
    // one that played and broke, and one whose opening failed, as it does
    // while a Windows Media server starts its source over; the wait for the
    // first picture, which goes on counting, bounds the tries of the latter.
    if (m_live && m_reconnects < kMaxReconnects && m_player) {
        ++m_reconnects;
        const bool played = m_frameSeen;
        m_frameSeen = false;
        m_seeking = false;
        DiagnosticLog::write(
            QStringLiteral("reconnect"), QStringLiteral("%1 (%2)").arg(m_url).arg(m_reconnects));
        QTimer::singleShot(kReconnectDelayMs, this, [this, played, url = m_url] {
            if (m_player && !m_stopped && url == m_url) {
                m_zap.start();
                m_state = PlayState::Opening;
                m_player->play(m_url, m_cacheSeconds);
                if (played)
                    watchForPicture();
            }
        });
        return;
    }
    giveUp();
}

void PlayerController::giveUp()
{
    m_progressTimer.stop();
    m_stopped = true;
    m_state = PlayState::Failed;
    // The picture of the channel before does not stand in for the failed one.
    if (m_player)
        m_player->stop();
    m.main.showMessage(QStringLiteral("communication error..."), kFailureSeconds);
}

void PlayerController::playAfterProbe(const QString &url)
{
    // A Windows Media server can stream an http address with MMS framing,
    // which libmpv only reads as "mmsh". Asking takes a round trip: the GUI
    // goes on meanwhile.
    const int probe = ++m_probes;
    auto framed = std::make_shared<std::atomic<bool>>(false);
    QThread *thread = QThread::create([ask = m.answersWithMmsFraming, url, framed] { *framed = ask(url); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, probe, url, framed] {
        if (probe != m_probes || m_stopped || !m_player || url != m_url)
            return;
        if (framed->load()) {
            m_url = QStringLiteral("mmsh") + url.mid(4);
            DiagnosticLog::write(QStringLiteral("play"), QStringLiteral("MMS framing: ") + m_url);
        }
        m_player->play(m_url, m_cacheSeconds);
        watchForPicture();
    });
    thread->start();
}

void PlayerController::watchForPicture()
{
    // A server can answer in a form the player waits on for good (MMS framing
    // read as plain HTTP): the user is told instead of facing a black area.
    startPictureDeadline(++m_pictureWatch);
}

void PlayerController::startPictureDeadline(int play)
{
    const int ms = int(m_cacheSeconds * 1000) + kPictureGraceMs;
    auto expired = [this, play, ms] {
        if (play != m_pictureWatch || m_frameSeen || m_stopped || !m_player)
            return;
        // Hidden (the advertisement in front, the window in the tray), the
        // video draws nothing, so its first picture cannot have come yet.
        if (!m_player->widget()->isVisible()) {
            startPictureDeadline(play);
            return;
        }
        DiagnosticLog::write(QStringLiteral("play-failed"),
            m_playing + QStringLiteral(": no picture within %1 ms").arg(ms));
        giveUp();
    };
    if (m.startDeadline)
        m.startDeadline(ms, expired);
    else
        QTimer::singleShot(ms, this, expired);
}

void PlayerController::mediaEnded()
{
    if (m_live) {
        streamBroke(QStringLiteral("the live stream ended"));
        return;
    }
    m_progressTimer.stop();
    m_stopped = true;
    m_state = PlayState::Stopped;
    DiagnosticLog::write(QStringLiteral("play-ended"), m_playing);
    // A re-run segment is followed by the next one.
    if (m_rerun)
        m_rerunTimer.start();
}

void PlayerController::progressTick()
{
    if (!m_player)
        return;
    const PlayerView::Progress p = m_player->progress();
    const bool downloading = !m_live;
    // The position can be chosen once the whole stream has arrived, or
    // earlier where the server seeks for the player.
    m.main.setPlayProgress(
        Playback::progressLine(downloading, downloading ? p.downloadPercent : p.bufferPercent,
            p.downloadBytes, GetLang(QStringLiteral("completed")), GetLang(QStringLiteral("mega downloaded")),
            GetLang(QStringLiteral("buffered"))),
        downloading && (p.downloadPercent >= 100 || p.seekable));
    m.main.setPlayPosition(p.position, p.duration);
}

void PlayerController::bufferingTick()
{
    if (m_advertTimer.isActive() || m.main.playbackOptions().connectionWarningDisabled || !m_player)
        return;
    if (!m_player->progress().buffering)
        return;
    if (++m_bufferingCount < kBufferingWarningSeconds)
        return;
    m_bufferingCount = 0;
    DiagnosticLog::write(QStringLiteral("buffering"), kConnectionWarning);
    if (trayBalloon)
        trayBalloon(kConnectionWarning);
}

void PlayerController::applyVolume()
{
    m.main.setVolumePosition(m.session.volume.position());
    m.main.setMuted(m.session.volume.muted());
    DiagnosticLog::write(QStringLiteral("volume"),
        QStringLiteral("%1%2")
            .arg(m.session.volume.playerPercent())
            .arg(m.session.volume.muted() ? QStringLiteral(" muted") : QString()));
    // In rendering mode 0 the player shows its own controls and keeps its
    // own volume: the hidden slider (silence at its default) must not drive it.
    if (m_player && m.main.playbackOptions().renderingMode != 0)
        m_player->setVolume(m.session.volume.playerPercent());
}

void PlayerController::setVolumePosition(int position)
{
    if (position == m.session.volume.position() && !m.session.volume.muted())
        return;
    m.session.volume.setPosition(position);
    applyVolume();
}

void PlayerController::VolumeUp()
{
    m.session.volume.VolumeUp();
    applyVolume();
}

void PlayerController::VolumeDown()
{
    m.session.volume.VolumeDown();
    applyVolume();
}

void PlayerController::KTVMute()
{
    m.session.volume.KTVMute();
    applyVolume();
}

void PlayerController::togglePause()
{
    if (!m_player)
        return;
    m_paused = !m_paused;
    m_player->setPaused(m_paused);
    m.main.setPlaying(!m_paused);
    DiagnosticLog::write(QStringLiteral("pause"), m_paused ? QStringLiteral("on") : QStringLiteral("off"));
    Q_EMIT pausedChanged(m_paused);
}

void PlayerController::seek(double seconds)
{
    startSeekClock();
    if (m_player)
        m_player->seekRelative(seconds);
    DiagnosticLog::write(QStringLiteral("seek"), QString::number(seconds));
}

void PlayerController::startSeekClock()
{
    // Only a seek in a play that has shown its first picture is timed as a seek.
    m_seeking = m_frameSeen && !m_stopped;
    m_seekClock.start();
}

void PlayerController::seekTo(double seconds)
{
    startSeekClock();
    if (m_player)
        m_player->seekTo(seconds);
    DiagnosticLog::write(QStringLiteral("seek"), QStringLiteral("to ") + QString::number(seconds));
}

void PlayerController::toggleDesktopPlayback()
{
    if (!m_player) {
        m.main.setDesktopPlaybackChecked(false); // nothing to show on the desktop
        return;
    }
    QWidget *video = m_player->widget();
    if (!m_desktopWindow) {
        if (m.main.videoFullScreen())
            m.main.toggleFullScreen();
        m_desktopWindow = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        m_desktopWindow->setWindowTitle(m_currentTitle);
        auto *layout = new QVBoxLayout(m_desktopWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(video);
        // The whole screen also where no window manager carries out "full screen".
        if (QScreen *screen = m.main.surfaceScreen())
            m_desktopWindow->setGeometry(screen->geometry());
        m_desktopWindow->showFullScreen();
        m.main.setWindowShown(false);
    } else {
        m.main.takeBackVideo(video);
        m_desktopWindow.reset();
        m.main.setWindowShown(true);
    }
    m.main.setDesktopPlaybackChecked(m_desktopWindow != nullptr);
    DiagnosticLog::write(
        QStringLiteral("desktop-playback"), m_desktopWindow ? QStringLiteral("on") : QStringLiteral("off"));
    // The player draws on in the new window from where it is; nothing opens again.
}

void PlayerController::renderingModeChanged(int mode)
{
    if (mode != 3 && m_desktopWindow)
        toggleDesktopPlayback();
    m.main.setRenderingMode(mode);
    if (m_player)
        m_player->setOwnControls(mode == 0);
}

void PlayerController::keepAspectRatioChanged(bool keep)
{
    if (m_player)
        m_player->setKeepAspect(keep);
}

void PlayerController::stopPlayback()
{
    stopPlay(false);
}

void PlayerController::stopPlay(bool keepPicture)
{
    m_progressTimer.stop();
    m_rerunTimer.stop();
    m_stopped = true;
    m_state = PlayState::Stopped;
    if (m_player && keepPicture)
        m_player->stopKeepingPicture();
    else if (m_player)
        m_player->stop();
    // The bar's progress belongs to what was playing.
    m.main.setPlayProgress(QString(), false);
}
