#pragma once

#include "SessionAnswers.h"
#include "tv/ChannelList.h"
#include "tv/VolumeControl.h"

#include <QString>

// The values of the session in one place: the credentials as the login window
// holds them, the network's address, the session flags and what the bootstrap
// fills in (replaced by each one). Windows show them; controllers read them
// here, never from another window's fields.
struct SessionState
{
    struct SipAccount
    {
        QString host;
        QString number;
        QString password;
        bool isSet() const { return !host.isEmpty(); }
    };

    QString user;                 // the login window's fields, kept current by it
    QString password;
    QString serverBaseAddress;    // of the chosen network; stays across sign-ins
    // Cleared once a session is fully established; a sign-off notice is sent
    // at the end of a run only when it is clear.
    bool sessionNotStarted = true;
    bool loading = false;         // the bootstrap is running; channel starts are ignored
    bool administrator = false;   // the signed-in account's own right, set by each channel list
    ChannelList channels;
    ProviderAnswer providers;
    QString chosenProvider;       // remembered for the run
    bool advertisementFree = false;
    bool advertisementShown = false;
    QString advertisementAddress;
    QString credits;
    bool recordingAllowed = false;
    DefinitionLists definitions;
    SipAccount sip;
    bool logout = false;
    // The registration windows were opened by the subscriptions window, whose
    // account is not the login window's: a saved account leaves its fields alone.
    bool openedFromSubscriptions = false;
    bool sindorRerunDone = false;
    QString currentChannel = QStringLiteral("none");
    QString qualityOverride;      // "1024", "512", "128" or empty
    QString oneDayPrice;          // of the channel last refused with a one-day offer
    int advertisementIntervalMs = 8000;
    VolumeControl volume;         // the volume slider and mute
};
