#pragma once

#include "RecordingGuard.h"
#include "Scheduler.h"

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

struct AppState;
struct SessionState;
class ChannelSwitcher;
class PlayerController;
class QWidget;
class CommandChannel;
class MainWindow;
class ParentalControl;
class ParentalPrompt;
class RecordingPage;
class RerunPage;
class SchedulerDialog;
class SessionController;
class StreamWriter;

// Live and re-run recording, snapshots and the recording scheduler: the
// behaviour behind the Recording and Re-Run pages and the scheduler dialog.
// One recording, live or re-run, exists at a time; it owns one stream writer,
// and releasing the writer finalises the file.
class RecordingController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        AppState &app;
        SessionState &session;
        CommandChannel &channel;
        QWidget &login; // the login window, parent of the messages shown without a main window
        MainWindow &main;
        ParentalControl &parental;
        ParentalPrompt &prompt;
        SessionController &sessionController;
        ChannelSwitcher &switcher;
        PlayerController &player;
        RecordingPage &page;
        RerunPage &rerun;
    };

    explicit RecordingController(Parts parts);
    ~RecordingController() override;

    // Recording page.
    void Start();
    void Stop();
    void takeSnapshot();
    // Re-Run page.
    void View();
    // After a re-run segment ends: the next part (or hour, or weekday), then View.
    void continueRerun();
    void RecStart();
    void RecStop();
    // The session ends (logout or close): a running recording is stopped and its file finalised.
    void stopForSessionEnd(bool logout);

    bool recording() const { return m_recording; }
    // A start waits for its source to answer.
    bool opening() const { return m_opener.joinable(); }
    QString lastOutputPath() const { return m_lastOutput; }
    Scheduler &scheduler() { return m_scheduler; }
    // The minute check of the scheduler (run by its timer; public for the remote and tests).
    void schedulerCheck();
    // The scheduled recording's duration in minutes; 0 while none runs.
    int scheduledMinutes() const { return m_durationTimer.isActive() ? m_durationTimer.interval() / 60000 : 0; }

    // Hooks filled at wiring time.
    std::function<std::unique_ptr<StreamWriter>()> makeWriter; // default: the "ktvrec.so" module
    std::function<QString()> goLiveAddress; // what "Watch" on the Go Live page remembered
    // A scheduled recording with "Shutdown after recording complete" has ended.
    std::function<void()> shutdownRequested;

private:
    // Makes the writer and runs `start`; a failure shows "an error occured..." on the page.
    void attempt(void (RecordingController::*start)(const QString &), const QString &caption, bool rerunPage);
    void startLive(const QString &caption);
    void startRerun(const QString &caption);
    void recordFrom(const QString &address, const QString &file, const QString &statusText, bool rerunPage);
    // The text the page shows for a start the writer refused with `code` (0: any other failure).
    static QString startFailureText(int32_t code);
    // Ends a failed start: logs `why`, releases the writer and shows the failure on the page.
    void startFailed(const QString &why, int32_t code, bool rerunPage);
    // The opener of start `attempt` is done: `code` is Configure's result, or WritetoNet's when `opened`.
    void sourceOpened(int attempt, int32_t code, bool opened, const QString &statusText, bool rerunPage);
    // Stops the guard and the sample log and finalises the file, if a writer runs.
    void releaseWriter();
    void showRefusal(const QString &answer, bool rerun, bool recordingAttempt);
    void tick();
    void writerSample();
    void showProgress();
    void durationEnded();
    void diskFull();
    QString folder() const;
    bool folderValid() const;
    void setBothStatus(const QString &recordingStatus, const QString &rerunStatus);
    // Re-Run page.
    void rerunChannelChanged();
    void rerunSlotChanged();
    QString rerunCode() const;
    bool rerunChecks();
    QString sendRerun(const QString &code);
    // Scheduler.
    void refreshSchedulerList();
    void fillDialogChannels();
    void addEntry();
    void editEntry();
    void removeEntry();
    void entryAccepted(const class SchedulerEntry &entry, bool editing);

    Parts m;
    std::unique_ptr<StreamWriter> m_writer;
    // Opens the writer's source: an open waits for the server, which must not
    // hold the window. Joined before the writer is released.
    std::thread m_opener;
    int m_attempt = 0; // the start an answer of the opener belongs to
    bool m_recording = false;
    QString m_lastOutput;
    QString m_recordingFile;
    RecordingGuard m_guard;
    QTimer m_tick;
    int m_ticks = 0;
    QElapsedTimer m_sinceStart; // since the source opened: the progress beside the status
    bool m_progressOnRerun = false;
    std::atomic<bool> m_samplePending { false };
    Scheduler m_scheduler;
    QTimer m_schedulerTimer;
    QTimer m_durationTimer;
    bool m_shutdownMark = false;
    SchedulerEntry m_editing; // the entry the dialog edits
    std::unique_ptr<SchedulerDialog> m_dialog;
};
