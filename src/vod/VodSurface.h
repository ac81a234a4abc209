#pragma once

#include "VodRequest.h"

#include <QString>

// What a title request needs of the windows and the session around it: the
// question and messages, the player, the balance and the education strip.
// The application implements it on the main window; tests with a fake.
class VodSurface {
public:
    virtual ~VodSurface() = default;

    // The bandwidth code of the current choice ("1024", "512", "128").
    virtual QString bandwidth() const = 0;
    // The name of the network signed in to.
    virtual QString networkName() const = 0;
    // "Play in external player".
    virtual bool externalPlayer() const = 0;

    // A Yes/No question, shown as plain text; true on "Yes".
    virtual bool confirm(const QString &question) = 0;
    // The information box with a translated English text.
    virtual void showInfo(const QString &englishText) = 0;
    // The player's information strip, for a number of seconds.
    virtual void showRefusal(const QString &text, int seconds) = 0;
    // A tray balloon titled "Kestrel TV".
    virtual void showBalloon(const QString &englishText, int ms) = 0;
    virtual void logout() = 0;
    // The parental-control prompt for an adult title; true when accepted.
    virtual bool askParental() = 0;

    // PlayContent for a finite title (no quality label, not live, not a re-run).
    virtual void playContent(const QString &address, const QString &title) = 0;
    // "crds": the new balance shown, its channel list passed on.
    virtual void refreshCredits() = 0;

    // The education networks' strip over the video.
    virtual void showTitleBar(const VodRequest::TitleInfo &info) = 0;
    virtual void hideTitleBar() = 0;
};
