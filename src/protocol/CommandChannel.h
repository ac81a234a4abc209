#pragma once

#include "Command.h"
#include "HttpTransport.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct CommandResult
{
    bool ok = false;
    QString answer; // the body as text; may be empty
    QString error;  // why the request failed (for logs; callers show their own text)
};

// Sends commands to the central server: an HTTP GET of base address + "/" +
// command text, answered by a short text. Any failure (no connection, refused,
// an HTTP error status, a broken or timed-out transfer) comes back as !ok;
// nothing is retried here.
//
// The windows' channel moves its transfers to a worker of its own: the server
// may take up to the transport's time-out to answer, and the window must keep
// painting and running its timers meanwhile. Commands reach the server one at
// a time in the order they were sent, which the protocol needs (a sign-in
// before the requests of its session), also when a command is sent from an
// event handled while another one waits.
class CommandChannel
{
public:
    enum class Transfers {
        OnCallerThread, // the caller's thread blocks until answered
        OnWorkerThread, // the caller's event loop runs while the worker waits for the server
    };

    explicit CommandChannel(HttpTransport &transport, Transfers transfers = Transfers::OnCallerThread);
    ~CommandChannel();
    CommandChannel(const CommandChannel &) = delete;
    CommandChannel &operator=(const CommandChannel &) = delete;

    // Returns when answered or failed. On the worker, the calling thread
    // handles its events meanwhile, all but the user's input (clicks and keys
    // wait until the answer is in, as they did while the call blocked).
    CommandResult send(const QString &baseAddress, const Command &command);
    // Returns at once; `answered` runs later on the thread that made this
    // channel, unless `context` is gone by then.
    void sendLater(const QString &baseAddress, const Command &command, QObject *context,
                   std::function<void(const CommandResult &)> answered);

private:
    struct Transfer
    {
        QByteArray url;
        std::function<void(const HttpResult &)> finished; // runs on the worker
    };

    void queue(Transfer transfer);
    bool ensureWorker();
    void work();

    HttpTransport &m_transport;
    Transfers m_transfers;
    QObject m_home; // answers are handed over on its thread
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Transfer> m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};
