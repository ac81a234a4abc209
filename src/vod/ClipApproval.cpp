/*
 * Keeps the approval steps free of widgets. Each request builds a ClipRequest command with the
 * session's credentials and sends it over the command channel; selecting a line only splits its
 * text. approve refuses bad names locally, before anything is sent.
 */
#include "ClipApproval.h"

#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

ClipApproval::ClipApproval(SessionState &session, CommandChannel &channel)
    : m_session(session), m_channel(channel)
{
}

// On failure `lines` is left untouched, so the caller keeps its current list.
bool ClipApproval::pending(QStringList *lines)
{
    const CommandResult r = m_channel.send(
        m_session.serverBaseAddress, ClipRequest::pendingClips(m_session.user, m_session.password));
    if (!r.ok)
        return false;
    *lines = ClipRequest::readPending(r.answer);
    return true;
}

ClipRequest::PendingClip ClipApproval::select(const QString &line) const
{
    return ClipRequest::splitPending(line);
}

QString ClipApproval::previewAddress(const ClipRequest::PendingClip &clip) const
{
    return ClipRequest::previewAddress(m_session.serverBaseAddress, clip.uploader, clip.clip);
}

ClipApproval::Outcome ClipApproval::approve(const QString &line, const QString &clip, const QString &section)
{
    Outcome out;
    // A clip or section containing any of , ^ & % | is refused before sending, and the message is
    // not marked for translation.
    if (ClipRequest::hasSeparator(clip) || ClipRequest::hasSeparator(section)) {
        out.message = QString::fromLatin1(kSeparators);
        return out;
    }
    const CommandResult r = m_channel.send(m_session.serverBaseAddress,
        ClipRequest::approveClip(m_session.user, m_session.password, line, clip, section));
    // Only a request that succeeded with an answer of exactly "ok" counts as an approval.
    if (!ClipRequest::isOk(r.ok, r.answer)) {
        out.message = QString::fromLatin1(kCommunicationError);
        out.translate = true;
        return out;
    }
    out.approved = true;
    out.message = QString::fromLatin1(kApproved);
    return out;
}
