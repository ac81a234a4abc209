#pragma once

#include "VodSurface.h"

#include <functional>

class MainWindow;
class ParentalPrompt;
class PlayerController;
class SessionController;

// The title requests' view of the client: the main window's messages, strip
// and Play button, the player, the session's balance and logout.
class VodWindowSurface : public VodSurface {
public:
    struct Parts {
        MainWindow &main;
        SessionController &session;
        PlayerController &player;
        ParentalPrompt &prompt;
        std::function<QString()> networkName;
    };

    explicit VodWindowSurface(Parts parts);

    // The tray's balloon; unset: an information box.
    std::function<void(const QString &englishText, int ms)> balloon;

    QString bandwidth() const override;
    QString networkName() const override;
    bool externalPlayer() const override;
    bool confirm(const QString &question) override;
    void showInfo(const QString &englishText) override;
    void showRefusal(const QString &text, int seconds) override;
    void showBalloon(const QString &englishText, int ms) override;
    void logout() override;
    bool askParental() override;
    void playContent(const QString &address, const QString &title) override;
    void refreshCredits() override;
    void showTitleBar(const VodRequest::TitleInfo &info) override;
    void hideTitleBar() override;

private:
    Parts m;
};
