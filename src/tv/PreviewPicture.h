#pragma once

#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <thread>
#include <vector>

class QLabel;
class QWidget;

// The preview picture in the top-right corner of the video: while "Enable
// OSD" is on and the player plays, the picture of the preview channel (the
// first live channel played in this run) is fetched every 30 s into
// "temp.jpg"; a mouse press on the video toggles it, and a press inside the
// corner while it shows switches to the preview channel.
class PreviewPicture : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<bool()> osdEnabled;
        std::function<bool()> playing;
        // Downloads `address` into `file` (on a worker thread).
        std::function<void(const QString &address, const QString &file)> download;
        // Selects the list entry with this caption and starts it.
        std::function<void(const QString &caption)> startChannel;
    };

    PreviewPicture(QWidget *videoPanel, QString dataFolder, Hooks hooks);
    ~PreviewPicture() override;

    // The picture server: port 90 of the central host.
    static QString address(const QString &serverBaseAddress, const QString &channel);
    // The top-right sixteenth of the video, where the picture is drawn and clicked.
    static QRect corner(const QSize &video);

    void setServerBaseAddress(const QString &base) { m_base = base; }
    // Every play reports here; the first live title becomes the preview channel.
    void contentStarted(const QString &title, bool live);
    // The player's video widget, whose mouse presses toggle the preview.
    void watchVideo(QWidget *video);

    void DisplayPIP(bool show);
    bool shown() const { return m_shown; }
    QString previewChannel() const { return m_channel; }
    // One tick of the 30 s download timer.
    void downloadTick();
    // Hides the preview (entering or leaving full screen).
    void hideForFullScreen();
    QLabel *overlay() const { return m_overlay; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw();
    void mousePressed(const QPoint &at, const QSize &video);

    QWidget *m_panel;
    QString m_dataFolder;
    Hooks m_hooks;
    QString m_base;
    QString m_channel;
    QWidget *m_video = nullptr;
    QLabel *m_overlay;
    bool m_shown = false;
    QTimer m_redraw;     // 10000 ms while shown
    QTimer m_clickGuard; // 300 ms after hiding
    QTimer m_download;   // 30000 ms, always
};
