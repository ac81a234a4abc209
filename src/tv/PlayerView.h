#pragma once

#include <QString>
#include <functional>

class QWidget;

// The player area's video: one engine (libmpv in the client) drawing into a
// widget. Callbacks arrive on the GUI thread.
class PlayerView
{
public:
    virtual ~PlayerView() = default;

    virtual QWidget *widget() = 0;
    // Opens `address` and shows its first picture as soon as it is decoded;
    // the picture starts moving (and the sound playing) once `cacheSeconds`
    // of the stream are held ahead, and the player refills that much after a
    // stall. The previous play's picture, when it was kept, stays until the
    // new one's first picture replaces it.
    virtual void play(const QString &address, double cacheSeconds) = 0;
    // Stops the play and clears the picture.
    virtual void stop() = 0;
    // Stops the play (and its sound) but keeps its last picture on screen for
    // the play that follows: a channel switch shows no black between the two.
    // A stop() lets go of it.
    virtual void stopKeepingPicture() { stop(); }
    virtual void setPaused(bool paused) = 0;
    virtual void setVolume(int percent) = 0; // 0..100
    virtual void setMuted(bool muted) = 0;
    // Mode 0 shows the engine's own on-screen controller.
    virtual void setOwnControls(bool shown) = 0;
    virtual void seekRelative(double seconds) = 0;
    virtual void seekTo(double seconds) = 0;
    // Keep the picture's aspect ratio, or stretch it over the whole area.
    virtual void setKeepAspect(bool keep) = 0;

    // What the progress line and the buffering warning read once a second.
    struct Progress
    {
        int bufferPercent = 0;    // how full the buffer is (a live stream)
        int downloadPercent = 0;  // how much of finite media has arrived
        qint64 downloadBytes = 0; // bytes that have arrived (held in the cache)
        double position = 0;      // seconds
        double duration = 0;      // seconds; 0 when unknown (live)
        bool buffering = false;   // playback waits for the network
        bool seekable = false;    // the stream can be moved to any position now
    };
    virtual Progress progress() const = 0;
    // Saves the picture on screen to `path` (JPEG for a ".jpg" name); false
    // when nothing plays or the file cannot be written.
    virtual bool snapshot(const QString &path)
    {
        Q_UNUSED(path);
        return false;
    }

    std::function<void()> onFirstFrame;                 // the first picture of a play (or after a seek) is on screen
    std::function<void()> onMotion;                     // the buffer is full: the picture moves and the sound plays
    std::function<void(const QString &why)> onFailed;   // the stream could not be opened or broke
    std::function<void()> onEnded;                      // the end of finite media
    std::function<void(int percent)> onBuffering;       // while filling the cache
};
