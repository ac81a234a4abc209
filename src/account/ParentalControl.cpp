/*
 * Holds the parental-control state in memory, copied from and to MainSettings by load() and
 * store(). It also carries the prompt's reason and result between the prompt and the code that
 * showed it.
 */
#include "ParentalControl.h"

#include "app/MainSettings.h"

void ParentalControl::load(const MainSettings &settings)
{
    m_active = settings.parentalcontrol;
    setCode(settings.parentalcontrolpas);
    m_xxxChannels = settings.showxc;
    m_adultVideo = settings.showxv;
}

void ParentalControl::store(MainSettings &settings) const
{
    settings.parentalcontrol = m_active;
    settings.parentalcontrolpas = m_code;
    settings.showxc = m_xxxChannels;
    settings.showxv = m_adultVideo;
}

void ParentalControl::setCode(const QString &code)
{
    // The settings file drops blanks around a value; a code kept with them
    // would work until the next start and then lock the user out.
    m_code = code.trimmed();
}

bool ParentalControl::checkCode(const QString &typed) const
{
    // The comparison is exact, and the typed text is not trimmed, so a code typed with a trailing
    // blank fails.
    return typed == m_code;
}

bool ParentalControl::needsCode(const QString &channelName) const
{
    // The test for "XXX" is case-sensitive, and an inactive control never asks for the code.
    return m_active && channelName.contains(QStringLiteral("XXX"));
}

ParentalControl::Outcome ParentalControl::enter(const QString &typed)
{
    // A wrong code leaves the reason and the accepted flag untouched, so the user can try again
    // with the prompt still open.
    if (!checkCode(typed))
        return Outcome::WrongCode;
    switch (m_reason) {
    case Reason::Access:
        return Outcome::OpenSettings;
    case Reason::Channel:
        m_accepted = true;
        return Outcome::Accepted;
    case Reason::None:
        break;
    }
    return Outcome::Close;
}

void ParentalControl::cancel()
{
    m_reason = Reason::None;
    m_accepted = false;
}
