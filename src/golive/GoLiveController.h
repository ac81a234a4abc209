#pragma once

#include "LiveEncoder.h"
#include "PushClient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

struct SessionState;
class CommandChannel;
class HttpTransport;
class GoLiveSurface;

// The broadcast of the "Go Live BETA" window: the permission and the
// publishing server, the encoder and the push to the publishing point, the
// copy file, the keep-alive every 30 seconds with its view count, the free
// demonstration's end, going offline, and the share actions.
class GoLiveController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKeepAliveMs = 30000;
    static constexpr int kDemonstrationMs = 300000;
    static constexpr int kDemonstrationSlackMs = 10000;

    struct Parts
    {
        SessionState &session;
        CommandChannel &channel;
        GoLiveSurface &surface;
        // The engines; the application loads them from "ktvlive.so".
        std::function<std::unique_ptr<LiveEncoder>(QString *error)> makeEncoder;
        std::function<std::unique_ptr<PushClient>(QString *error)> makePushClient;
        // A fresh HTTP client for each keep-alive (it runs on its own thread).
        std::function<std::unique_ptr<HttpTransport>()> makeTransport;
        std::function<QString()> recordingFolder;
        QString dataFolder; // with a trailing "/"
        std::function<QString()> networkDisplayName;
        std::function<bool()> romanian; // the interface language
        // The main window's list of live broadcasts, refreshed once the broadcast runs.
        std::function<void()> refreshDirectory;
        // Opens the comment window for a subject ("golive" + user).
        std::function<void(const QString &subject)> openComments;
        // Writes a file whole; the application passes AtomicFile.
        std::function<bool(const QString &path, const QByteArray &content)> writeFile;
        bool testCapture = false;
        std::function<void(int ms)> pause; // Delay; tests pass a no-op
        std::function<void(const QString &line)> log = {};
        PushClient::Options pushOptions = {};
    };

    explicit GoLiveController(Parts parts, QObject *parent = nullptr);
    ~GoLiveController() override;

    // Fills the device boxes (the window's creation, and again when it is shown).
    void listDevices();
    bool online() const { return m_online; }
    // "Go Live!" (free = false) and "Go Live! Free".
    void goLive(bool free);
    // "Go Offline", the window's close, the demonstration's end, a logout.
    void goOffline();
    // "Save a copy of the broadcast" ticked or cleared while online.
    void saveCopyChanged(bool save);
    // "Video Settings": the camera's own controls, in the desktop's V4L2 control panel.
    void videoSettings();
    void webPlayer();
    void embedCode();
    void recordingLink();
    void videoMail();
    void userList();
    void comments();
    void info();

    QString pushServer() const { return m_pushServer; }
    QString recordingName() const { return m_recordingName; }
    QString copyFile() const { return m_copyFile; }
    QString webPlayerAddress() const;
    // Stream bytes the publishing point took during the current or last broadcast.
    uint64_t bytesPushed() const { return m_bytesPushed; }
    qint64 streamStartMs() const { return m_streamStartMs; }

    static QString webHost(const QString &serverBaseAddress);

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    void keepAlive();
    void keepAliveAnswered(const QString &answer);
    void broadcastFailed(const QString &error, const QString &detail);
    void stopEngines();
    void joinKeepAlive();
    void log(const QString &line);

    Parts m;
    bool m_online = false;
    bool m_stopping = false;
    QString m_pushServer;
    QString m_recordingName;
    QString m_copyFile;
    QString m_lastViews;
    QList<CaptureDevice> m_video;
    QList<CaptureDevice> m_audio;
    std::unique_ptr<LiveEncoder> m_encoder;
    std::unique_ptr<PushClient> m_push;
    uint64_t m_bytesPushed = 0;
    qint64 m_streamStartMs = 0;
    QTimer m_keepAliveTimer;
    QTimer m_demonstrationTimer;
    QElapsedTimer m_demonstrationClock;
    std::thread m_keepAlive;
};
