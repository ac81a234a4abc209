#include "MpvPlayerView.h"
#include "SharedGlContext.h"

#include <QFile>

#include <QMetaObject>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <clocale>
#include <cstring>
#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

// How far the cache reads beyond the buffer a play waits for.
constexpr double kReadAheadSeconds = 1.0;

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

} // namespace

MpvPlayerView::MpvPlayerView(QWidget *parent) : QOpenGLWidget(parent)
{
    std::setlocale(LC_NUMERIC, "C"); // libmpv refuses to start otherwise
    m_mpv = mpv_create();
    if (!m_mpv)
        return;
    mpv_set_option_string(m_mpv, "vo", "libmpv");
    mpv_set_option_string(m_mpv, "terminal", "no");
    mpv_set_option_string(m_mpv, "config", "no");
    mpv_set_option_string(m_mpv, "idle", "yes");
    mpv_set_option_string(m_mpv, "keep-open", "no");
    mpv_set_option_string(m_mpv, "hwdec", "no");
    // The on-screen controller is loaded hidden; mode 0 makes it appear.
    mpv_set_option_string(m_mpv, "osc", "yes");
    mpv_set_option_string(m_mpv, "script-opts", "osc-visibility=never");
    mpv_set_option_string(m_mpv, "input-default-bindings", "no");
    // The engine's other built-in scripts (the web video hook, the statistics
    // overlay, the console) serve nothing here; each would keep a Lua state
    // and a thread of its own.
    mpv_set_option_string(m_mpv, "ytdl", "no");
    mpv_set_option_string(m_mpv, "load-stats-overlay", "no");
    mpv_set_option_string(m_mpv, "load-osd-console", "no");
    mpv_set_option_string(m_mpv, "load-auto-profiles", "no");
    // A play shows its first picture as soon as it is decoded and holds it
    // until the buffer the user chose is full ("cache-pause-wait", set per
    // play); only then does the picture move and the sound start.
    mpv_set_option_string(m_mpv, "cache", "yes");
    mpv_set_option_string(m_mpv, "cache-pause-initial", "yes");
    // An ASF stream names its streams and codecs in its header. Probing up to
    // libavformat's default of 5 s of a live stream for more (it reads about
    // 20 frames to guess a frame rate) kept the first picture back by a second.
    mpv_set_option_string(m_mpv, "demuxer-lavf-analyzeduration", "0.1");
    mpv_set_option_string(m_mpv, "network-timeout", "15");
    // The window draws each frame when it is told one is ready: rendering it
    // ahead of its time (50 ms by default) only delays the first picture after
    // a start or a seek.
    mpv_set_option_string(m_mpv, "video-timing-offset", "0");
    // KTV_MPV_LOG=FILE writes the engine's own log, for finding playback trouble.
    if (const QByteArray log = qgetenv("KTV_MPV_LOG"); !log.isEmpty())
        mpv_set_option_string(m_mpv, "log-file", log.constData());
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    mpv_observe_property(m_mpv, 0, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(
        m_mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvPlayerView *>(self), [self] {
                static_cast<MpvPlayerView *>(self)->handleEvents();
            }, Qt::QueuedConnection);
        },
        this);
}

MpvPlayerView::~MpvPlayerView()
{
    releaseRenderer();
    if (m_mpv)
        mpv_terminate_destroy(m_mpv);
}

void MpvPlayerView::initializeGL()
{
    if (!m_mpv)
        return;
    // Moving the widget to another window gives it a new context: the
    // renderer of the old one goes with it, and a new one is made here.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MpvPlayerView::releaseRenderer,
            Qt::UniqueConnection);
    mpv_opengl_init_params init{procAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        m_render = nullptr;
        if (onFailed)
            onFailed(QStringLiteral("no video output"));
        return;
    }
    mpv_render_context_set_update_callback(
        m_render,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvPlayerView *>(self), [self] {
                auto *view = static_cast<MpvPlayerView *>(self);
                if (view->m_render && (mpv_render_context_update(view->m_render) & MPV_RENDER_UPDATE_FRAME))
                    view->update();
            }, Qt::QueuedConnection);
        },
        this);
    // The video was switched off with the old renderer: the play goes on where
    // it is, with its picture drawn by this one.
    if (m_hadRenderer && m_playing)
        setProperty("vid", "auto");
    m_hadRenderer = true;
}

void MpvPlayerView::releaseRenderer()
{
    if (!m_render)
        return;
    // Freeing a renderer that still draws a video ends the play with an
    // error; with the video switched off first, the play (and its sound) goes on.
    if (m_playing && m_mpv)
        setProperty("vid", "no");
    makeCurrent();
    mpv_render_context_free(m_render);
    m_render = nullptr;
    doneCurrent();
}

void MpvPlayerView::paintGL()
{
    if (!m_held.isNull() && m_frameReady)
        m_held = QImage();
    if (m_render) {
        const qreal ratio = devicePixelRatioF();
        mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
        int flip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        // Also while the picture before is kept: the engine sets up the next
        // play's video output only in a render call, and waits for one.
        mpv_render_context_render(m_render, params);
    }
    if (!m_held.isNull()) {
        // The last picture of the play before stays until this play has one.
        QPainter painter(this);
        painter.drawImage(rect(), m_held);
        return;
    }
    if (m_playing && m_frameReady && !m_frameShown) {
        // The first draw after playback (re)started shows the play's first frame.
        m_frameShown = true;
        if (onFirstFrame)
            onFirstFrame();
        reportMotion();
    }
}

void MpvPlayerView::reportMotion()
{
    // Once per play: its first picture is on screen and the buffer is full.
    if (!m_playing || !m_frameShown || m_waitingForCache || m_moving)
        return;
    m_moving = true;
    if (onMotion)
        onMotion();
}

void MpvPlayerView::handleEvents()
{
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART) {
            m_frameReady = true;
            // The engine decides at the restart whether it waits for the
            // buffer; the change of the property may come before this event.
            int waiting = 0;
            mpv_get_property(m_mpv, "paused-for-cache", MPV_FORMAT_FLAG, &waiting);
            m_waitingForCache = waiting != 0;
            update();
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            // A file replaced by the next play ends with "stop": that is not this play's end.
            if (!m_playing || end->reason == MPV_END_FILE_REASON_STOP)
                continue;
            m_playing = false;
            // Without a sound device the picture plays on alone, and the engine
            // still names the missing audio output as the error of the file
            // when it ends: that end is the media's end, not a failure.
            const bool silentEnd = end->reason == MPV_END_FILE_REASON_ERROR
                                   && end->error == MPV_ERROR_AO_INIT_FAILED;
            if (end->reason == MPV_END_FILE_REASON_ERROR && !silentEnd && onFailed)
                onFailed(QString::fromUtf8(mpv_error_string(end->error)));
            else if ((end->reason == MPV_END_FILE_REASON_EOF || silentEnd) && onEnded)
                onEnded();
        } else if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            const auto *property = static_cast<mpv_event_property *>(event->data);
            if (!std::strcmp(property->name, "paused-for-cache") && property->format == MPV_FORMAT_FLAG) {
                m_waitingForCache = *static_cast<int *>(property->data) != 0;
                reportMotion();
            } else if (property->format == MPV_FORMAT_INT64 && onBuffering) {
                onBuffering(int(*static_cast<int64_t *>(property->data)));
            }
        }
    }
}

void MpvPlayerView::command(std::initializer_list<const char *> args)
{
    if (!m_mpv)
        return;
    std::vector<const char *> list(args);
    list.push_back(nullptr);
    mpv_command_async(m_mpv, 0, list.data());
}

void MpvPlayerView::setProperty(const char *name, const QByteArray &value)
{
    if (m_mpv)
        mpv_set_property_string(m_mpv, name, value.constData());
}

void MpvPlayerView::setPropertyLater(const char *name, const QByteArray &value)
{
    // The engine applies it in turn with the commands sent before and after;
    // a synchronous set would wait (with the window) while it opens a stream.
    const char *text = value.constData();
    if (m_mpv)
        mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_STRING, &text);
}

void MpvPlayerView::play(const QString &address, double cacheSeconds)
{
    if (!m_mpv) {
        if (onFailed)
            onFailed(QStringLiteral("no player"));
        return;
    }
    // The picture moves once `cacheSeconds` are held; the cache reads a
    // little further ahead so that it reaches that mark.
    setPropertyLater("cache-pause-wait", QByteArray::number(cacheSeconds));
    setPropertyLater("cache-secs", QByteArray::number(cacheSeconds + kReadAheadSeconds));
    m_frameShown = false;
    m_frameReady = false;
    m_waitingForCache = true;
    m_moving = false;
    m_playing = true;
    const QByteArray url = address.toUtf8();
    command({"loadfile", url.constData(), "replace"});
}

void MpvPlayerView::stop()
{
    m_held = QImage();
    m_playing = false;
    command({"stop"});
    update();
}

void MpvPlayerView::stopKeepingPicture()
{
    // What is on screen now, drawn until the next play's first picture. A
    // hidden video (the advertisement in front) has nothing on screen to keep.
    if (isVisible() && m_render && (m_frameShown || !m_held.isNull()))
        m_held = grabFramebuffer();
    // Nothing of this play is drawn any more: the next play's first picture replaces the one kept.
    m_frameReady = false;
    m_frameShown = false;
    m_playing = false;
    command({"stop"});
}

bool MpvPlayerView::snapshot(const QString &path)
{
    if (!m_mpv || !m_playing)
        return false;
    // The frame as decoded, without subtitles or the on-screen display; the
    // file's extension picks the format. Run synchronously to learn the result.
    const QByteArray file = QFile::encodeName(path);
    const char *args[] = {"screenshot-to-file", file.constData(), "video", nullptr};
    return mpv_command(m_mpv, args) >= 0 && QFile::exists(path);
}

void MpvPlayerView::setPaused(bool paused)
{
    setPropertyLater("pause", paused ? "yes" : "no");
}

void MpvPlayerView::setVolume(int percent)
{
    setPropertyLater("volume", QByteArray::number(qBound(0, percent, 100)));
}

void MpvPlayerView::setMuted(bool muted)
{
    setPropertyLater("mute", muted ? "yes" : "no");
}

void MpvPlayerView::setOwnControls(bool shown)
{
    m_ownControls = shown;
    setMouseTracking(shown);
    command({"script-message", "osc-visibility", shown ? "auto" : "never", "no-osd"});
}

void MpvPlayerView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_ownControls) {
        const qreal ratio = devicePixelRatioF();
        const QByteArray x = QByteArray::number(int(event->position().x() * ratio));
        const QByteArray y = QByteArray::number(int(event->position().y() * ratio));
        command({"mouse", x.constData(), y.constData()});
    }
    QOpenGLWidget::mouseMoveEvent(event);
}

void MpvPlayerView::mousePressEvent(QMouseEvent *event)
{
    if (m_ownControls && event->button() == Qt::LeftButton)
        command({"keydown", "MBTN_LEFT"});
    QOpenGLWidget::mousePressEvent(event);
}

void MpvPlayerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_ownControls && event->button() == Qt::LeftButton)
        command({"keyup", "MBTN_LEFT"});
    QOpenGLWidget::mouseReleaseEvent(event);
}

void MpvPlayerView::leaveEvent(QEvent *event)
{
    if (m_ownControls)
        command({"mouse", "-1", "-1"});
    QOpenGLWidget::leaveEvent(event);
}

void MpvPlayerView::seekTo(double seconds)
{
    const QByteArray at = QByteArray::number(seconds);
    // The first picture drawn at the new position is reported as a play's first is.
    m_frameReady = false;
    m_frameShown = false;
    command({"seek", at.constData(), "absolute"});
}

void MpvPlayerView::setKeepAspect(bool keep)
{
    setPropertyLater("keepaspect", keep ? "yes" : "no");
}

PlayerView::Progress MpvPlayerView::progress() const
{
    Progress p;
    if (!m_mpv)
        return p;
    int64_t buffer = 0;
    if (mpv_get_property(m_mpv, "cache-buffering-state", MPV_FORMAT_INT64, &buffer) >= 0)
        p.bufferPercent = int(buffer);
    int waiting = 0;
    if (mpv_get_property(m_mpv, "paused-for-cache", MPV_FORMAT_FLAG, &waiting) >= 0)
        p.buffering = waiting != 0;
    // A title served with seeks (MMS stream-time seeks, HTTP byte ranges) moves
    // anywhere before all of it has arrived.
    int seekable = 0;
    if (mpv_get_property(m_mpv, "seekable", MPV_FORMAT_FLAG, &seekable) >= 0)
        p.seekable = seekable != 0;
    mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &p.position);
    mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &p.duration);
    mpv_node state;
    if (mpv_get_property(m_mpv, "demuxer-cache-state", MPV_FORMAT_NODE, &state) >= 0) {
        double cacheEnd = 0;
        bool atEnd = false;
        if (state.format == MPV_FORMAT_NODE_MAP) {
            for (int i = 0; i < state.u.list->num; ++i) {
                const char *key = state.u.list->keys[i];
                const mpv_node &value = state.u.list->values[i];
                if (!std::strcmp(key, "cache-end") && value.format == MPV_FORMAT_DOUBLE)
                    cacheEnd = value.u.double_;
                // What has arrived: the cache's bytes behind and ahead of the
                // play position ("fw-bytes" alone shrinks as playback goes on).
                else if (!std::strcmp(key, "total-bytes") && value.format == MPV_FORMAT_INT64)
                    p.downloadBytes = value.u.int64;
                else if (!std::strcmp(key, "eof") && value.format == MPV_FORMAT_FLAG)
                    atEnd = value.u.flag != 0;
            }
        }
        mpv_free_node_contents(&state);
        if (atEnd)
            p.downloadPercent = 100;
        else if (p.duration > 0)
            p.downloadPercent = qBound(0, int(100 * cacheEnd / p.duration), 100);
    }
    return p;
}

void MpvPlayerView::seekRelative(double seconds)
{
    const QByteArray amount = QByteArray::number(seconds);
    m_frameReady = false;
    m_frameShown = false;
    command({"seek", amount.constData(), "relative"});
}

extern "C" Q_DECL_EXPORT PlayerView *ktvCreatePlayerView(QWidget *parent)
{
    ensureSharedGlContext();
    return new MpvPlayerView(parent);
}
