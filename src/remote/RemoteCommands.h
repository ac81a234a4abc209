#pragma once

#include <QObject>

#include <functional>
#include <memory>

struct AppState;
class ChannelSwitcher;
class PlayerController;
class MainWindow;
class RemoteControl;
class SessionController;

// Ties the remote control to the client: the page follows every channel list
// build, the PIN box and "Activate KTV Remote" are read live, and the commands
// the page's links send run here, on the window's thread.
class RemoteCommands : public QObject {
    Q_OBJECT
public:
    struct Parts {
        MainWindow &main;
        SessionController &session;
        ChannelSwitcher &switcher;
        PlayerController &player;
        quint16 port;
    };

    explicit RemoteCommands(Parts parts);
    ~RemoteCommands() override;

    RemoteControl &control() { return *m_remote; }

    // Filled by the parts that own these actions.
    std::function<void()> minimize; // the tray icon's click action
    std::function<void()> shutdown; // the shutdown warning and its countdown
    std::function<void()> startRecording; // the Recording page's "Start"
    std::function<void()> stopRecording; // the Recording page's "Stop"

    void run(const QString &word);
    void selectChannel(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activeChanged(bool active);

    Parts m;
    std::unique_ptr<RemoteControl> m_remote;
    bool m_sessionUp = false;
};
