#include "CallTracker.h"

namespace {

// liblinphone answers 503 "I/O error" by itself when the INVITE transaction
// ends without any final answer (nobody there, network gone). That is no
// server failure: the Phone page would play the busy tone for it.
bool isStackTimeout(int statusCode, const QString &reason)
{
    return statusCode == 503 && reason.compare(QStringLiteral("I/O error"), Qt::CaseInsensitive) == 0;
}

SipEvent failureEvent(int statusCode, const QString &reason)
{
    if (statusCode >= 300 && statusCode < 400)
        return SipEvent::RedirectionResponse;
    if (statusCode >= 400 && statusCode < 500)
        return SipEvent::RequestFailureResponse;
    if (statusCode >= 500 && statusCode < 600)
        return isStackTimeout(statusCode, reason) ? SipEvent::FailToConnect : SipEvent::ServerFailureResponse;
    if (statusCode >= 600 && statusCode < 700)
        return SipEvent::GeneralFailureResponse;
    return SipEvent::FailToConnect;
}

} // namespace

void CallTracker::begin(quint64 call, const QString &number, qint64 /*nowMs*/)
{
    m_call = call;
    m_number = number;
    m_dtmf.clear();
    m_connectedAtMs = -1;
    m_connectingShown = false;
}

std::optional<CallTracker::Ended> CallTracker::finish(qint64 nowMs)
{
    if (!hasCall())
        return std::nullopt;
    Ended ended;
    ended.call = m_call;
    ended.number = m_number;
    ended.connected = isConnected();
    if (ended.connected)
        ended.durationSeconds = static_cast<int>((nowMs - m_connectedAtMs) / 1000);
    m_call = 0;
    m_number.clear();
    m_dtmf.clear();
    m_connectedAtMs = -1;
    m_connectingShown = false;
    return ended;
}

CallTracker::Outcome CallTracker::onState(
    quint64 call, SipLineState state, int statusCode, const QString &reason, qint64 nowMs)
{
    Outcome outcome;
    if (call == 0 || call != m_call)
        return outcome;
    switch (state) {
    case SipLineState::Progress:
        if (!m_connectingShown) {
            m_connectingShown = true;
            outcome.event = SipEvent::Connecting;
        }
        break;
    case SipLineState::Ringing:
    case SipLineState::EarlyMedia:
        if (!isConnected())
            outcome.event = SipEvent::ProvisionalResponse;
        break;
    case SipLineState::StreamsRunning:
        // Later StreamsRunning states follow re-INVITEs of a call already up.
        if (!isConnected()) {
            m_connectedAtMs = nowMs;
            outcome.event = SipEvent::SuccessToConnect;
        }
        break;
    case SipLineState::Error:
        // A connected call that fails (RTP time-out, lost network) ends like a
        // hang-up by the far end, so charging stops.
        outcome.event = isConnected() ? SipEvent::DisconnectCall : failureEvent(statusCode, reason);
        outcome.ended = finish(nowMs);
        break;
    case SipLineState::End:
        // A decline (603) arrives as End, not Error.
        outcome.event = !isConnected() && statusCode == 603 ? SipEvent::GeneralFailureResponse
                                                            : SipEvent::DisconnectCall;
        outcome.ended = finish(nowMs);
        break;
    }
    return outcome;
}
