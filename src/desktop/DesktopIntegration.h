#pragma once

#include <QObject>

#include <memory>

class ChannelSwitcher;
class PlayerController;
class MainWindow;
class MprisStatus;
class PowerOff;
class SessionController;
class ShutdownPrompt;
class ShutdownTimer;
class TrayIcon;
class QWidget;

// The client in the desktop: the tray icon and its balloons, "On Top", the
// automatic shutdown and the "watching" status (MPRIS, which also carries the
// media keys to Play/Pause and the channel steps).
class DesktopIntegration : public QObject {
    Q_OBJECT
public:
    struct Parts {
        MainWindow &main;
        QWidget &login;
        SessionController &session;
        ChannelSwitcher &switcher;
        PlayerController &player;
    };

    // `powerOff` is the system's power switch (logind unless a test gives another).
    DesktopIntegration(Parts parts, std::unique_ptr<PowerOff> powerOff);
    ~DesktopIntegration() override;

    TrayIcon &tray() { return *m_tray; }
    ShutdownPrompt &shutdownPrompt() { return *m_prompt; }
    ShutdownTimer &shutdownTimer() { return *m_timer; }
    MprisStatus &mpris() { return *m_mpris; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePlaybackStatus();

    Parts m;
    std::unique_ptr<PowerOff> m_powerOff;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<ShutdownPrompt> m_prompt;
    std::unique_ptr<ShutdownTimer> m_timer;
    std::unique_ptr<MprisStatus> m_mpris;
};
