#pragma once

#include "GuidePanel.h"

#include <QObject>
#include <memory>

struct AppState;
struct SessionState;
class AdvertBrowser;
class ChannelSwitcher;
class PlayerController;
class CommandChannel;
class MainWindow;
class MostViewedLine;
class NetworkTables;
class PreviewPicture;
class QAction;
class SessionController;
class ThumbnailDownloads;

// What lies around the player: the guide and now-on pages in the browser
// panel, the most-viewed line, the channel thumbnails, the preview picture
// and the sign-off notice. Made once with the windows; it fills the
// session's hooks and follows the player's plays.
class PlayerExtras : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        AppState &app;
        SessionState &session;
        NetworkTables &networks;
        CommandChannel &channel;
        MainWindow &main;
        SessionController &sessionController;
        ChannelSwitcher &switcher;
        PlayerController &player;
        AdvertBrowser &browser;
        std::function<GuidePanel::RerunChoice()> rerunChoice = {}; // the Re-Run page's choice
    };

    explicit PlayerExtras(Parts parts);
    ~PlayerExtras() override;

    // Tells the server in the background that the user has left and waits
    // for it at most a second.
    void sendSignOffNotice();

    GuidePanel *guide() const { return m_guide.get(); }
    PreviewPicture *preview() const { return m_preview.get(); }
    MostViewedLine *mostViewed() const { return m_mostViewed.get(); }

private:
    void contentStarted(const QString &title, bool live);
    void sessionStarted();

    Parts m;
    std::unique_ptr<ThumbnailDownloads> m_thumbnails;
    std::unique_ptr<GuidePanel> m_guide;
    std::unique_ptr<MostViewedLine> m_mostViewed;
    std::unique_ptr<PreviewPicture> m_preview;
    QAction *m_nowOnItem = nullptr;
};
