#pragma once

#include "PinLimiter.h"
#include "RemoteServer.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <mutex>
#include <shared_mutex>

// "Kestrel TV Remote": the page of links on port 81 and the commands its
// links send. Requests are answered on the server's threads from copies
// taken on the window's thread (the page, the captions, the PIN box and the
// check box); a command is never run there: the request leaves one pending
// command, a later one replacing it, and the 100 ms one-shot timer on the
// window's thread takes it up.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 81;
    static constexpr int kCommandDelayMs = 100;

    RemoteControl(std::unique_ptr<RemoteServer> server, quint16 port, PinLimiter::Clock clock = {},
        QObject *parent = nullptr);
    ~RemoteControl() override;

    // Window thread, after every good channel list answer: keeps a copy of the
    // captions, rebuilds the page and starts the listener if it is not
    // running. A listener that cannot start is logged and otherwise ignored.
    void listBuilt(const QStringList &captions);
    // The PIN box and the check box as they are now. A new PIN rebuilds the
    // page too: its links carry the PIN, and links with an old one would count
    // as wrong PINs until the caller is blocked.
    void setPin(const QString &pin);
    void setActive(bool active);

    // One request, on any thread: the answer's text.
    QByteArray handle(const QString &path, const QString &peer);

    bool listening() const;
    quint16 port() const;

Q_SIGNALS:
    // On the window's thread, when the timer takes up the pending command.
    void commandChosen(const QString &word);
    void channelChosen(int index);

private:
    void runPending();
    void rebuildPage(); // with m_stateLock held alone

    std::unique_ptr<RemoteServer> m_server;
    quint16 m_port;
    PinLimiter m_limiter;
    QTimer m_timer;

    // Read by every request, written only when the list, the PIN or the check
    // box changes: request threads share the lock and never wait for each
    // other, even when one of them is preempted while holding it.
    mutable std::shared_mutex m_stateLock;
    QByteArray m_page;
    QStringList m_captions;
    QString m_pin;
    bool m_active = false;

    std::mutex m_pendingMutex; // taken only by requests that run something
    bool m_pending = false;
    QString m_pendingCommand;
    int m_pendingChannel = -1;
};
