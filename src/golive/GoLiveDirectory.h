#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct SessionState;
class CommandChannel;

// The Go Live page of the main window: the list of live broadcasters, watching
// one in the player (remembered for the Recording page's "Go Live" entry) and
// its comments.
class GoLiveDirectory
{
public:
    struct Parts
    {
        SessionState &session;
        CommandChannel &channel;
        std::function<void(const QStringList &lines)> showList;
        std::function<void(const QString &englishText)> showInfo;
        // PlayContent of a live stream with a title.
        std::function<void(const QString &address, const QString &title)> play;
        // Selects the Recording page's last entry, "Go Live".
        std::function<void()> selectGoLiveEntry;
        // The comment window for a subject, as the main window's "Comment" button opens it.
        std::function<void(const QString &subject)> openComments;
    };

    explicit GoLiveDirectory(Parts parts);

    // "Refresh", the page becoming visible, and a broadcast starting.
    void refresh();
    // "Watch" or a double click on a line.
    void watch(const QString &line);
    void comment(const QString &line);
    // What the last "Watch" played; empty until then.
    QString address() const { return m_address; }

private:
    Parts m;
    QString m_address;
};
