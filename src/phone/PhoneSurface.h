#pragma once

#include <QString>
#include <QStringList>

// What the phone's logic needs of the Phone page and the windows around it.
// The application implements it on the main window; tests with a fake.
class PhoneSurface {
public:
    virtual ~PhoneSurface() = default;

    // The "Phone Number" box.
    virtual QString number() const = 0;
    virtual void setNumber(const QString &number) = 0;
    // The call status box: the texts are shown as they come, untranslated.
    virtual void setStatus(const QString &text) = 0;
    virtual QString status() const = 0;
    // "Country - Operator" and "Credits / Min"; server text, shown as plain text.
    virtual void setDestination(const QString &text) = 0;
    virtual void setRate(const QString &text) = 0;
    // The call clock ("Timer").
    virtual void setClock(const QString &text) = 0;

    // The "Microphone" and "Speaker" lists, "Default Device" first; the
    // selected entry's index (0 for the default device).
    virtual void setDevices(
        const QStringList &microphones, int microphone, const QStringList &speakers, int speaker)
        = 0;
    virtual int microphoneIndex() const = 0;
    virtual int speakerIndex() const = 0;
    // The volume sliders, positions 0..10.
    virtual void setVolumePositions(int speaker, int microphone) = 0;

    // The information box with a translated English text.
    virtual void showInfo(const QString &englishText) = 0;
    // A warning box with its own title, the text translated.
    virtual void showWarning(const QString &title, const QString &englishText) = 0;
    // A plain message box, the text as given.
    virtual void showPlain(const QString &text) = 0;
    // The status window's "communication error..." for a while.
    virtual void showCommunicationError() = 0;
    // The account is used on another computer: log out, then the tray balloon.
    virtual void accountInUse() = 0;
    // UpdateCredits: the balance on the Account page, the Phone page and the subscriptions.
    virtual void updateCredits(const QString &balance) = 0;

    // The tones: plays the data folder's file once, or stops what plays.
    virtual void playTone(const QString &file) = 0;
    virtual void stopTone() = 0;
};
