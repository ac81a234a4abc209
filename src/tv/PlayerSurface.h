#pragma once

class QScreen;
class QString;
class QWidget;

// What the player needs of the window that shows it: the video panel, the two
// message panels, the advertisement panel, the control strip and the player
// bar, full screen, and the playback options. The main window is one; the
// player controller knows no more of it than this.
class PlayerSurface
{
public:
    // The choices of the Options page that a play reads.
    struct PlaybackOptions
    {
        int renderingMode = 1; // 0: the player's own controls; 3: desktop playback possible
        int bufferSeconds = 3;
        bool keepAspectRatio = true;
        bool connectionWarningDisabled = false;
    };

    virtual ~PlayerSurface() = default;

    virtual PlaybackOptions playbackOptions() const = 0;

    // The panel the player's video is made in, once, and then put into.
    virtual QWidget *videoPanel() const = 0;
    virtual void setVideoWidget(QWidget *video) = 0;
    // The video comes back from desktop playback.
    virtual void takeBackVideo(QWidget *video) = 0;

    // The top message panel, the English text translated (0 seconds: until replaced).
    virtual void showMessage(const QString &englishText, int seconds) = 0;
    // The bottom message panel, the text as given.
    virtual void showMessage2(const QString &text, int seconds) = 0;
    // The advertisement panel in front of the video, or the video in front.
    virtual void setAdvertisementInFront(bool inFront) = 0;
    // "Now watching: title" with the title's comment count (empty: none known).
    virtual void setNowWatching(const QString &title, const QString &commentCount) = 0;

    // The control strip: play/pause, volume, mute and the rendering mode's controls.
    virtual void setPlaying(bool playing) = 0;
    virtual void setVolumePosition(int position) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual void setRenderingMode(int mode) = 0;

    // The player bar: the progress line, whether the position can be chosen, the position.
    virtual void setPlayProgress(const QString &text, bool seekable) = 0;
    virtual void setPlayPosition(double seconds, double length) = 0;

    virtual bool videoFullScreen() const = 0;
    virtual void toggleFullScreen() = 0;
    // Desktop playback: the menu item's mark, the window hidden while the
    // video fills the screen beneath all others, and that screen.
    virtual void setDesktopPlaybackChecked(bool checked) = 0;
    virtual void setWindowShown(bool shown) = 0;
    virtual QScreen *surfaceScreen() const = 0;
};
