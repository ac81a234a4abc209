#pragma once

#include "PhoneSurface.h"
#include "tv/WelcomeSound.h"

#include <functional>
#include <memory>

class MainWindow;
class PhonePage;
class SessionController;
class StatusWindow;

// The phone's logic on the windows: the Phone page's boxes, the message
// boxes over the main window, the status window, Logout and the tray
// balloon, the balance shown everywhere, and a sound player of its own for
// the tones (the sound logo keeps its own).
class PhoneWindowSurface final : public PhoneSurface {
public:
    struct Parts {
        PhonePage &page;
        MainWindow &main;
        SessionController &session;
        StatusWindow &status;
        QString dataFolder;
        std::function<void(const QString &englishText, int ms)> balloon;
        std::unique_ptr<WelcomeSound> tones;
    };
    static constexpr int kCommunicationErrorMs = 5000;
    static constexpr int kBalloonMs = 10000;

    explicit PhoneWindowSurface(Parts parts);
    ~PhoneWindowSurface() override;

    QString number() const override;
    void setNumber(const QString &number) override;
    void setStatus(const QString &text) override;
    QString status() const override;
    void setDestination(const QString &text) override;
    void setRate(const QString &text) override;
    void setClock(const QString &text) override;
    void setDevices(
        const QStringList &microphones, int microphone, const QStringList &speakers, int speaker) override;
    int microphoneIndex() const override;
    int speakerIndex() const override;
    void setVolumePositions(int speaker, int microphone) override;
    void showInfo(const QString &englishText) override;
    void showWarning(const QString &title, const QString &englishText) override;
    void showPlain(const QString &text) override;
    void showCommunicationError() override;
    void accountInUse() override;
    void updateCredits(const QString &balance) override;
    void playTone(const QString &file) override;
    void stopTone() override;

private:
    Parts m;
};
