#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

struct AppState;
struct SessionState;
class AdvertBrowser;
class CommandChannel;
class PlayerSurface;
class PlayerView;
class QWidget;

// PlayContent and everything around one play in the main window: the
// advertisement before it, the provider line, the player (libmpv, loaded on
// first use), Disconnect, pause, volume and mute, seeking, the progress line,
// the buffering warning and the re-run continuation.
class PlayerController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        AppState &app;
        SessionState &session;
        CommandChannel &channel;
        PlayerSurface &main; // the main window, as far as the player needs it
        AdvertBrowser *advert = nullptr;
        // Makes the player on first use; empty: libmpv from its module.
        std::function<std::unique_ptr<PlayerView>(QWidget *parent)> makePlayer = {};
        // Calls `expired` once, `ms` from now; empty: a timer of the controller.
        std::function<void(int ms, std::function<void()> expired)> startDeadline = {};
        // Whether an http address's server answers with MMS framing; called
        // off the GUI thread. Empty: http addresses are played as they are.
        std::function<bool(const QString &httpAddress)> answersWithMmsFraming = {};
    };

    static inline const QString kConnectionWarning = QStringLiteral(
        "Experiencing connection problems. Please try a lower definition stream (see Connection tab)");

    // Where the internal play stands. A play opens (the picture before it
    // stays), shows its first picture while the buffer fills, then moves.
    enum class PlayState {
        Stopped, // nothing plays (also a finished title)
        Opening, // asked for, no picture of it yet
        Buffering, // its first picture is on screen; the buffer fills
        Playing, // the buffer was full: picture and sound run
        Failed, // given up: "communication error..." is shown
    };

    explicit PlayerController(Parts parts);
    ~PlayerController() override;

    // `external`: hand the stream to the desktop's player through "external.asx".
    void PlayContent(
        const QString &cnt, bool external, const QString &title, bool live, const QString &label, bool rerun);
    void Disconnect();
    void stopPlayback();
    void togglePause();
    void setVolumePosition(int position);
    void VolumeUp();
    void VolumeDown();
    void KTVMute();
    void seek(double seconds); // relative: SeekBackward/SeekForward
    void seekTo(double seconds); // the position slider
    // Mode 0 uses the player's own controls; modes 1 to 3 the window's.
    void renderingModeChanged(int mode);
    void keepAspectRatioChanged(bool keep);
    // Mode 3: the video moves to a window that fills the screen beneath all
    // others, and the main window hides; again: back into the main window.
    void toggleDesktopPlayback();
    bool desktopPlayback() const { return m_desktopWindow != nullptr; }

    PlayerView *player() const { return m_player.get(); }
    QString contentKind() const { return m_contentKind; } // "live" or "rerun"
    QString currentTitle() const { return m_currentTitle; }
    // A new session starts with nothing played ("none").
    void forgetCurrentTitle() { m_currentTitle.clear(); }
    QString firstLiveTitle() const { return m_firstLiveTitle; }
    bool advertisementRunning() const { return m_advertTimer.isActive(); }
    bool continuationPending() const { return m_rerunTimer.isActive(); }
    bool paused() const { return m_paused; }
    PlayState playState() const { return m_state; }
    // A stream shows pictures and is neither paused nor stopped.
    bool isPlaying() const { return m_player && m_frameSeen && !m_paused && !m_stopped; }
    // The guide and now-on pages take the place of an advertisement.
    void stopAdvertisementTimer() { m_advertTimer.stop(); }

    // Hooks filled by other parts of the client.
    std::function<void(const QString &title)> playbackStarted; // the desktop's "watching" status
    std::function<void(const QString &englishText)> trayBalloon; // a tray notification, translated there
    std::function<void()> resetPageToggles; // the guide and now-on pages
    std::function<void()> continueRerun; // next re-run segment, 4 s after the end

Q_SIGNALS:
    // Every PlayContent, before anything else: the page toggles and the preview picture reset.
    void contentStarted(const QString &title, bool live);
    // Play/Pause, from whichever control asked for it.
    void pausedChanged(bool paused);

private:
    PlayerView *ensurePlayer();
    // Disconnect; `keepPicture`: the next play follows at once, and the
    // picture of this one stays until the next one's first replaces it.
    void disconnect(bool keepPicture);
    void stopPlay(bool keepPicture);
    void applyVolume();
    void streamBroke(const QString &why);
    // Stops the play and says so ("communication error...").
    void giveUp();
    void watchForPicture();
    void startPictureDeadline(int play);
    void playAfterProbe(const QString &url);
    void mediaEnded();
    void advertisementTimerFired();
    void progressTick();
    void bufferingTick();
    void startSeekClock();
    QString user() const;
    QString password() const;

    Parts m;
    std::unique_ptr<PlayerView> m_player;
    std::unique_ptr<QWidget> m_desktopWindow;
    QTimer m_advertTimer;
    QTimer m_progressTimer;
    QTimer m_bufferingTimer;
    QTimer m_rerunTimer;
    QElapsedTimer m_zap;
    QElapsedTimer m_seekClock;
    bool m_seeking = false; // the next picture is the first after a seek
    bool m_busy = false;
    QString m_playing;
    QString m_url;
    QString m_contentKind;
    QString m_currentTitle;
    QString m_firstLiveTitle;
    bool m_live = false;
    bool m_rerun = false;
    double m_cacheSeconds = 3;
    bool m_frameSeen = false;
    int m_reconnects = 0;
    int m_pictureWatch = 0; // which play the picture deadline belongs to
    int m_probes = 0; // which play the server's framing is asked for
    bool m_paused = false;
    bool m_stopped = true;
    PlayState m_state = PlayState::Stopped;
    int m_bufferingCount = 0;
};
