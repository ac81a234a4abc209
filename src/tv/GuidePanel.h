#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class AdvertBrowser;
class MainWindow;

// The programme guide and the now-on page in the browser panel over the
// video. Both are toggles: the same command shows the page and then the
// video again; every play resets them, so the next command shows again.
class GuidePanel : public QObject
{
    Q_OBJECT
public:
    // The Re-Run page's choices while a re-run plays.
    struct RerunChoice
    {
        bool rerun = false;   // the content kind is "rerun"
        int weekday = 0;      // Monday 1 .. Sunday 7; 0 when none is chosen
        int hour = 0;         // 0..23
        QString channel;      // empty when none is chosen
    };

    struct Parts
    {
        MainWindow &main;
        AdvertBrowser &browser;
        std::function<QString()> serverBaseAddress;
        std::function<QString()> user;
        std::function<RerunChoice()> rerunChoice;      // empty: live content
        std::function<void()> stopAdvertisementTimer;  // may be empty
        std::function<void()> clearAdvertisementShown; // may be empty
        std::function<QDateTime()> now;                // empty: the clock
    };

    explicit GuidePanel(Parts parts);

    // "View TV Guide" (list menu item and the TV-guide picture button).
    void viewTvGuide();
    // The now-on page.
    void AcumlaKTV();
    // PlayContent: both toggles back to "not shown".
    void contentStarted();

    bool guideShown() const { return m_guideShown; }
    bool nowOnShown() const { return m_nowOnShown; }
    QString lastAddress() const { return m_lastAddress; }

private:
    void openInPanel(const QString &address);

    Parts m;
    bool m_guideShown = false;
    bool m_nowOnShown = false;
    QString m_lastAddress;
};
