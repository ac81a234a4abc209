#pragma once

#include "SessionAnswers.h"
#include "tv/ChannelList.h"
#include "tv/VolumeControl.h"

#include <QString>

// The values of one signed-in session, replaced by each bootstrap.
struct SessionState
{
    struct SipAccount
    {
        QString host;
        QString number;
        QString password;
        bool isSet() const { return !host.isEmpty(); }
    };

    bool loading = false;         // the bootstrap is running; channel starts are ignored
    bool administrator = false;   // never cleared during a run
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
    bool sindorRerunDone = false;
    QString currentChannel = QStringLiteral("none");
    QString qualityOverride;      // "1024", "512", "128" or empty
    QString oneDayPrice;          // of the channel last refused with a one-day offer
    int advertisementIntervalMs = 8000;
    VolumeControl volume;         // the volume slider and mute
};
