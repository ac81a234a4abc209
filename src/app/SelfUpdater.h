#pragma once

#include <QObject>
#include <QString>
#include <memory>

struct AppState;
struct SessionState;
class LoginWindow;
class MainWindow;
class NetworkTables;
class StatusWindow;

// The client's side of a self-update: UpdateLaunch starts the download on a
// worker thread, ContinueUpdate takes its result on the window thread, and
// at program end the prepared updater is started.
class SelfUpdater : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        AppState &app;
        SessionState &session;
        NetworkTables &networks;
        LoginWindow &login;
        MainWindow &main;
        StatusWindow &status;
    };

    explicit SelfUpdater(Parts parts);
    ~SelfUpdater() override;

    void UpdateLaunch();
    void ContinueUpdate(bool result);
    // Program end: starts the updater when an update is ready. The run's own
    // arguments are handed on, so the restarted client reaches the same networks.
    void launchIfReady();
    bool ready() const { return m_ready; }

private:
    Parts m;
    bool m_ready = false;
    bool m_running = false;
    // Lets a worker that outlives this object drop its result.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
