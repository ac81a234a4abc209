#pragma once

#include "app/SettingKeys.h"

#include <QString>

struct MainSettings;

// Parental control as the whole program sees it: the four settings, the
// reason the access-code prompt was shown for and whether it let the user
// through. The values live in memory from start-up and reach the settings
// file only through Save Settings.
class ParentalControl
{
public:
    enum class Reason {
        None,
        Access, // "access": a right code opens the parental-control settings
        Channel, // "channel": a right code lets an adult channel or video play or record
    };

    // What the prompt does with a code the user typed.
    enum class Outcome {
        WrongCode, // tell the user and keep the prompt open
        OpenSettings, // reason "access": open the settings window, then close
        Accepted, // reason "channel": the accepted flag is now set; close
        Close, // no reason was set: just close
    };

    void load(const MainSettings &settings);
    void store(MainSettings &settings) const;

    bool active() const { return m_active; }
    const QString &code() const { return m_code; }
    bool showXXXChannels() const { return m_xxxChannels; } // "showxc": list channels named "XXX..."
    bool showAdultVideoOnDemand() const { return m_adultVideo; } // "showxv": list "Adult" categories

    void setActive(bool active) { m_active = active; }
    void setCode(const QString &code);
    void setShowXXXChannels(bool show) { m_xxxChannels = show; }
    void setShowAdultVideoOnDemand(bool show) { m_adultVideo = show; }

    Reason reason() const { return m_reason; }
    void setReason(Reason reason) { m_reason = reason; }
    bool accepted() const { return m_accepted; }
    void setAccepted(bool accepted) { m_accepted = accepted; }

    bool checkCode(const QString &typed) const;
    // True when starting or recording this channel must pass the prompt first.
    bool needsCode(const QString &channelName) const;

    // The prompt's OK: checks the code and acts on the reason.
    Outcome enter(const QString &typed);
    // The prompt's Cancel (or closing it): denies whatever it was shown for.
    void cancel();

private:
    bool m_active = true;
    QString m_code = QString::fromLatin1(Keys::kDefaultParentalCode);
    bool m_xxxChannels = true;
    bool m_adultVideo = false;
    Reason m_reason = Reason::None;
    bool m_accepted = false;
};
