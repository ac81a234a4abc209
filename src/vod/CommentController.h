#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

struct SessionState;
class CommandChannel;
class CommentView;

// The comment window's behaviour: the thread of one subject, refreshed every
// 30 s while the window is open, sending a comment, reporting an entry, and
// the refusal of a comment for its language, which ends the session.
class CommentController : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 30000;

    CommentController(SessionState &session, CommandChannel &channel, CommentView &view);

    // The main window's "Comment": the thread of the title last played, if any.
    void openForTitle(const QString &currentTitle);
    // Shows the thread of `subject` (a title, a Go Live broadcast, a test).
    void show(const QString &subject);
    void refresh();
    void send(const QString &text);
    // `entry` is the selected line of the entry list; nothing when none is selected.
    void report(bool selected, const QString &entry);
    // The window was closed: the thread is no longer refreshed.
    void closed();

    QString subject() const { return m_subject; }
    bool refreshing() const { return m_refresh.isActive(); }

    // Hooks filled by the composition root.
    std::function<void()> logout; // the main pop-up menu's "Logout"
    std::function<void(const QString &englishText)> trayBalloon; // a tray notification, translated there
    // The server's comment count of a subject whose thread changed.
    std::function<void(const QString &subject, const QString &count)> countChanged;

private:
    void refreshCount();

    SessionState &m_session;
    CommandChannel &m_channel;
    CommentView &m_view;
    QTimer m_refresh;
    QString m_subject;
    QStringList m_shown; // the thread as last shown
};
