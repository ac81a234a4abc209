/*
 * Draws a faded preview picture over the top-right corner of the video panel and fetches that
 * picture in the background. The first live title played becomes the preview channel. A timer that
 * starts at construction and never stops asks the download hook to fetch that channel's picture
 * into "temp.jpg" every 30 s. The redraw timer reloads the file every 10 s while the preview
 * shows. Event filters on the panel (resizes) and on the video widget (left presses) drive
 * redrawing and toggling, and a short guard after each hide keeps a quick second press from
 * reopening it.
 */
#include "PreviewPicture.h"

#include "protocol/ServerAddress.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {
constexpr int kRedrawMs = 10000;
constexpr int kClickGuardMs = 300;
constexpr int kDownloadMs = 30000;
constexpr double kOpacity = 0.75;
} // namespace

PreviewPicture::PreviewPicture(QWidget *videoPanel, QString dataFolder, Hooks hooks)
    : m_panel(videoPanel), m_dataFolder(std::move(dataFolder)), m_hooks(std::move(hooks))
{
    m_overlay = new QLabel(m_panel);
    m_overlay->setObjectName(QStringLiteral("previewPicture"));
    m_overlay->setScaledContents(true);
    // Presses on the picture pass to the widget beneath it, which is where the toggling is
    // detected.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->hide();
    m_redraw.setInterval(kRedrawMs);
    connect(&m_redraw, &QTimer::timeout, this, &PreviewPicture::draw);
    m_clickGuard.setSingleShot(true);
    m_clickGuard.setInterval(kClickGuardMs);
    m_download.setInterval(kDownloadMs);
    connect(&m_download, &QTimer::timeout, this, &PreviewPicture::downloadTick);
    m_download.start();
    m_panel->installEventFilter(this);
}

PreviewPicture::~PreviewPicture() = default;

QString PreviewPicture::address(const QString &serverBaseAddress, const QString &channel)
{
    return ServerAddress::onPort(serverBaseAddress, ServerAddress::kMakerWebPort) + QStringLiteral("/kestreltv/")
           + QString::fromLatin1(QUrl::toPercentEncoding(channel)) + QStringLiteral(".jpg");
}

QRect PreviewPicture::corner(const QSize &video)
{
    // Example: a 640x480 video gives left 480 and the rectangle (480, 0, 160, 120).
    const int left = video.width() * 3 / 4;
    return QRect(left, 0, video.width() - left, video.height() / 4);
}

void PreviewPicture::contentStarted(const QString &title, bool live)
{
    // Later live titles never replace the first, so the preview channel stays fixed for the
    // object's life.
    if (live && m_channel.isEmpty())
        m_channel = title;
}

void PreviewPicture::watchVideo(QWidget *video)
{
    // This keeps the filter from being installed twice on the same widget, which would deliver
    // each press twice.
    if (m_video == video)
        return;
    m_video = video;
    video->installEventFilter(this);
}

void PreviewPicture::downloadTick()
{
    // Every hook may be empty, so each is checked before it is called. Without a channel or a
    // server address there is nothing to fetch.
    if (m_channel.isEmpty() || m_base.isEmpty() || !m_hooks.osdEnabled || !m_hooks.osdEnabled()
        || !m_hooks.playing || !m_hooks.playing() || !m_hooks.download)
        return;
    m_hooks.download(address(m_base, m_channel), m_dataFolder + QStringLiteral("temp.jpg"));
}

void PreviewPicture::DisplayPIP(bool show)
{
    // For 300 ms after a hide, toggle requests are ignored, so a press that just hid the preview
    // does not show it again at once.
    if (m_clickGuard.isActive())
        return;
    m_redraw.stop();
    m_shown = show;
    draw();
    if (show)
        m_redraw.start();
    else
        m_clickGuard.start();
}

void PreviewPicture::hideForFullScreen()
{
    m_redraw.stop();
    m_shown = false;
    m_overlay->hide();
}

void PreviewPicture::draw()
{
    // The redraw timer keeps firing after playback stops; this check hides the picture instead of
    // drawing a stale one.
    if (!m_shown || !m_hooks.playing || !m_hooks.playing()) {
        m_overlay->hide();
        return;
    }
    // The download may be writing the file right now; a picture that does
    // not load is skipped until the next drawing.
    const QImage picture(m_dataFolder + QStringLiteral("temp.jpg"));
    if (picture.isNull()) {
        m_overlay->hide();
        return;
    }
    // The place comes from the panel's size, while presses are tested against the video widget's
    // size.
    const QRect place = corner(m_panel->size());
    QPixmap faded(place.size());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(kOpacity);
    // The picture is painted at 75% opacity into a transparent pixmap of the corner's size, which
    // scales it to fit whatever its own size is.
    painter.drawImage(faded.rect(), picture);
    painter.end();
    m_overlay->setGeometry(place);
    m_overlay->setPixmap(faded);
    m_overlay->show();
    // Raising the label keeps it above the video, which may be shown after it.
    m_overlay->raise();
}

void PreviewPicture::mousePressed(const QPoint &at, const QSize &video)
{
    // With no `osdEnabled` hook, presses still toggle; only a hook returning false blocks them.
    if (m_hooks.osdEnabled && !m_hooks.osdEnabled())
        return;
    if (m_shown && corner(video).contains(at)) {
        if (m_hooks.startChannel && !m_channel.isEmpty())
            m_hooks.startChannel(m_channel);
        m_clickGuard.stop();
        // The guard is stopped first so this hide is not swallowed, then the hide restarts it.
        DisplayPIP(false);
        return;
    }
    DisplayPIP(!m_shown);
}

bool PreviewPicture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Resize && m_shown)
        draw();
    if (watched == m_video && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton)
            mousePressed(press->position().toPoint(), m_video->size());
    }
    // The event is passed on, never consumed, so the video still gets its presses.
    return QObject::eventFilter(watched, event);
}
