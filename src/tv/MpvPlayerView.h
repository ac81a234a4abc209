#pragma once

#include "PlayerView.h"

#include <QImage>
#include <QOpenGLWidget>

struct mpv_handle;
struct mpv_render_context;

// libmpv drawing through its render API into an OpenGL widget.
class MpvPlayerView final : public QOpenGLWidget, public PlayerView
{
    Q_OBJECT
public:
    explicit MpvPlayerView(QWidget *parent);
    ~MpvPlayerView() override;

    QWidget *widget() override { return this; }
    void play(const QString &address, double cacheSeconds) override;
    void stop() override;
    void stopKeepingPicture() override;
    void setPaused(bool paused) override;
    void setVolume(int percent) override;
    void setMuted(bool muted) override;
    void setOwnControls(bool shown) override;
    void seekRelative(double seconds) override;
    void seekTo(double seconds) override;
    void setKeepAspect(bool keep) override;
    Progress progress() const override;
    bool snapshot(const QString &path) override;

protected:
    void initializeGL() override;
    void paintGL() override;
    // Mode 0's on-screen controller is driven by the mouse over the video.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void handleEvents();
    void reportMotion();
    void releaseRenderer();
    void command(std::initializer_list<const char *> args);
    void setProperty(const char *name, const QByteArray &value);
    void setPropertyLater(const char *name, const QByteArray &value);

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    bool m_hadRenderer = false; // a renderer was made before: this one replaces it
    bool m_playing = false;
    bool m_frameReady = false;
    bool m_frameShown = false;
    bool m_waitingForCache = false; // the engine holds the picture until its buffer is full
    bool m_moving = false; // the play's picture moves (reported once)
    QImage m_held; // the previous play's last picture, shown until this play has one
    bool m_ownControls = false;
};
