/*
 * Keeps one subject's comment thread in a CommentView: show() sets the subject, restarts the timer
 * and fetches at once, and each tick repeats refresh(). Requests go through CommandChannel with
 * the session's credentials; an answer is shown only while its subject is current and the timer
 * runs, so after closed() late answers are dropped. The count is asked for only when the thread's
 * lines change, and the logout, trayBalloon and countChanged hooks are skipped when empty.
 */
#include "CommentController.h"

#include "CommentThread.h"
#include "CommentView.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

CommentController::CommentController(SessionState &session, CommandChannel &channel, CommentView &view)
    : m_session(session), m_channel(channel), m_view(view)
{
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CommentController::refresh);
}

void CommentController::openForTitle(const QString &currentTitle)
{
    // Nothing has been played since the sign-in.
    if (currentTitle.isEmpty() || currentTitle == u"none")
        return;
    show(currentTitle);
}

void CommentController::show(const QString &subject)
{
    m_subject = subject;
    // m_shown is emptied so the first non-empty thread of the new subject counts as a change and
    // asks for the count.
    m_shown.clear();
    m_view.showSubject(subject);
    // start() on a running timer restarts its interval from now.
    m_refresh.start();
    refresh();
    m_view.scrollThreadToEnd();
}

void CommentController::refresh()
{
    if (m_subject.isEmpty())
        return;
    const QString subject = m_subject;
    const CommandResult result = m_channel.send(m_session.serverBaseAddress,
        CommentThread::threadRequest(m_session.user, m_session.password, subject));
    // The window may have been closed or shown for another subject meanwhile.
    if (!result.ok || subject != m_subject || !m_refresh.isActive())
        return;
    const QStringList lines = CommentThread::lines(result.answer);
    // The view is updated on every answer, changed or not; only the count request depends on a
    // change.
    m_view.setThread(lines);
    if (lines != m_shown) {
        m_shown = lines;
        refreshCount();
    }
}

void CommentController::refreshCount()
{
    // No count request is sent while nothing listens for it.
    if (!countChanged)
        return;
    const QString subject = m_subject;
    const CommandResult result = m_channel.send(m_session.serverBaseAddress,
        CommentThread::countRequest(m_session.user, m_session.password, subject));
    // The count goes out trimmed, as text, with the subject it was asked for.
    if (result.ok)
        countChanged(subject, result.answer.trimmed());
}

void CommentController::send(const QString &text)
{
    if (text.isEmpty() || m_subject.isEmpty())
        return;
    const CommandResult result = m_channel.send(m_session.serverBaseAddress,
        CommentThread::sendRequest(m_session.user, m_session.password, m_subject, text));
    if (!result.ok)
        return; // the comment stays in the sending line
    if (CommentThread::isRefusal(result.answer)) {
        // Refused for its language: the session ends.
        m_view.closeView();
        // closed() stops the timer before logout runs, so no refresh follows the ended session.
        closed();
        if (logout)
            logout();
        if (trayBalloon)
            trayBalloon(QStringLiteral("Please use proper language when placing a new comment..."));
        return;
    }
    // The line is cleared only once the server took the comment, then the thread is fetched again
    // so the new comment shows.
    m_view.clearSendingLine();
    refresh();
    m_view.scrollThreadToEnd();
}

void CommentController::report(bool selected, const QString &entry)
{
    // Blank entries and the placeholder lines are ignored, and a failed request gives no message.
    if (!selected || !CommentThread::isReportable(entry) || m_subject.isEmpty())
        return;
    const CommandResult result = m_channel.send(m_session.serverBaseAddress,
        CommentThread::reportRequest(m_session.user, m_session.password, m_subject, entry));
    if (!result.ok)
        return;
    m_view.collapse();
    m_view.showInformation(QStringLiteral("Your report has been submitted. Thank you!"));
}

void CommentController::closed()
{
    m_refresh.stop();
}
