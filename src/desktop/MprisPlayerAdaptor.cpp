/*
 * Forwards MPRIS player calls to MprisStatus, reading state from it and running its optional
 * callbacks. Play, Pause and Stop trigger the toggle only when the current status calls for it.
 */
#include "MprisPlayerAdaptor.h"

#include "MprisStatus.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisStatus *status) : QDBusAbstractAdaptor(status), m_status(status)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_status->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_status->metadata();
}

void MprisPlayerAdaptor::PlayPause()
{
    // Nothing happens while the status is Stopped or when no callback is set.
    if (m_status->playPause && m_status->playbackStatus() != u"Stopped")
        m_status->playPause();
}

void MprisPlayerAdaptor::Play()
{
    if (m_status->playbackStatus() == u"Paused")
        PlayPause();
}

void MprisPlayerAdaptor::Pause()
{
    if (m_status->playbackStatus() == u"Playing")
        PlayPause();
}

void MprisPlayerAdaptor::Stop()
{
    Pause();
}

void MprisPlayerAdaptor::Next()
{
    if (m_status->next)
        m_status->next();
}

void MprisPlayerAdaptor::Previous()
{
    if (m_status->previous)
        m_status->previous();
}
