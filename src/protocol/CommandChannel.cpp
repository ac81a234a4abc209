/*
 * Sends Commands over an HttpTransport, either on the caller's thread or through one lazily
 * started worker thread that runs queued transfers in order. send() blocks until its answer
 * arrives; on the application thread it runs a local event loop meanwhile, so events keep being
 * handled. sendLater() returns at once and delivers the interpreted answer on m_home's thread, but
 * only while the context object still exists. Every command and answer is logged, with passwords
 * masked and personal answers shown only by their size. The destructor fails the queued transfers
 * and joins the worker.
 */
#include "CommandChannel.h"

#include "app/DiagnosticLog.h"
#include "app/IniDocument.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <memory>
#include <system_error>

namespace {
constexpr qsizetype kLoggedAnswerChars = 300;

void logCommand(const QString &baseAddress, const Command &command)
{
    DiagnosticLog::write(QStringLiteral("command"), baseAddress + u'/' + command.maskedText());
}

// The answer to a personal command (a profile, say) is personal too: only its size is logged.
CommandResult interpret(const HttpResult &http, bool personal)
{
    CommandResult result;
    result.ok = http.ok;
    if (http.ok) {
        result.answer = decodeText(http.body);
        // A 1000-character answer is logged as its first 300 characters followed by "... (1000
        // characters)". On failure only the error is set.
        QString shown = result.answer.left(kLoggedAnswerChars);
        if (personal)
            shown = QStringLiteral("(%1 characters)").arg(result.answer.size());
        else if (result.answer.size() > kLoggedAnswerChars)
            shown += QStringLiteral("... (%1 characters)").arg(result.answer.size());
        DiagnosticLog::write(QStringLiteral("answer"), shown);
    } else {
        result.error = http.error;
        DiagnosticLog::write(QStringLiteral("failed"), http.error);
    }
    return result;
}

// One send() waiting for its transfer. The worker fills it in; the loop is
// touched only on the waiting thread.
struct Waiter
{
    // Shared between send() and the worker's callback, so it stays alive for the queued quit even
    // after send() has returned.
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    HttpResult result;
    QEventLoop *loop = nullptr;
};
} // namespace

CommandChannel::CommandChannel(HttpTransport &transport, Transfers transfers)
    : m_transport(transport), m_transfers(transfers)
{
}

CommandChannel::~CommandChannel()
{
    // The queue is taken under the lock, and its transfers are finished outside it. A transfer the
    // worker is already running is not in the queue; join waits for it.
    std::deque<Transfer> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    // Whoever still waits hears that its command was not sent.
    HttpResult notSent;
    notSent.error = QStringLiteral("the client is ending");
    for (Transfer &transfer : dropped)
        transfer.finished(notSent);
    if (m_worker.joinable())
        m_worker.join();
}

CommandResult CommandChannel::send(const QString &baseAddress, const Command &command)
{
    logCommand(baseAddress, command);
    // Without a worker, the request runs synchronously on this thread.
    if (m_transfers == Transfers::OnCallerThread || !ensureWorker())
        return interpret(m_transport.get(command.url(baseAddress)), command.isPersonal());

    auto waiter = std::make_shared<Waiter>();
    // Runs on the worker: it marks the waiter done under its mutex, wakes a blocked waiter, then
    // posts the loop's quit to m_home's thread.
    queue({command.url(baseAddress), [this, waiter](const HttpResult &http) {
               {
                   std::lock_guard lock(waiter->mutex);
                   waiter->result = http;
                   waiter->done = true;
               }
               waiter->answered.notify_all();
               // The loop is ended on its own thread.
               QMetaObject::invokeMethod(
                   &m_home,
                   [waiter] {
                       if (waiter->loop)
                           waiter->loop->quit();
                   },
                   Qt::QueuedConnection);
           }});

    const bool hasEventLoop = QCoreApplication::instance()
                              && QThread::currentThread() == QCoreApplication::instance()->thread()
                              && QThread::currentThread() == m_home.thread();
    if (hasEventLoop) {
        QEventLoop loop;
        waiter->loop = &loop;
        // A command sent from an event handled here queues behind this one and
        // waits in a loop of its own; this loop ends once both are answered.
        // The loop returns early only when the program is ending.
        bool done = false;
        {
            std::lock_guard lock(waiter->mutex);
            done = waiter->done;
        }
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The loop is a local object. Clearing the pointer makes a late queued quit find no loop.
        waiter->loop = nullptr;
    }
    std::unique_lock lock(waiter->mutex);
    // Without an event loop this blocks the thread. After the loop it returns at once unless the
    // loop ended early.
    waiter->answered.wait(lock, [&] { return waiter->done; });
    return interpret(waiter->result, command.isPersonal());
}

void CommandChannel::sendLater(const QString &baseAddress, const Command &command, QObject *context,
                               std::function<void(const CommandResult &)> answered)
{
    logCommand(baseAddress, command);
    // If the context is destroyed before the answer arrives, the callback is skipped.
    QPointer<QObject> target(context);
    const bool personal = command.isPersonal();
    auto finished = [this, target, personal, answered = std::move(answered)](const HttpResult &http) {
        QMetaObject::invokeMethod(
            &m_home,
            [target, answered, http, personal] {
                if (target)
                    answered(interpret(http, personal));
            },
            Qt::QueuedConnection);
    };
    if (m_transfers == Transfers::OnCallerThread || !ensureWorker())
        finished(m_transport.get(command.url(baseAddress)));
    else
        queue({command.url(baseAddress), std::move(finished)});
}

void CommandChannel::queue(Transfer transfer)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(transfer));
    }
    m_wake.notify_one();
}

bool CommandChannel::ensureWorker()
{
    if (m_worker.joinable())
        return true;
    try {
        m_worker = std::thread([this] { work(); });
        return true;
    } catch (const std::system_error &error) {
        // Without a worker the command still goes out, on the caller's thread.
        DiagnosticLog::write(QStringLiteral("command"),
                             QStringLiteral("no worker: ") + QString::fromLocal8Bit(error.what()));
        return false;
    }
}

void CommandChannel::work()
{
    for (;;) {
        Transfer transfer;
        {
            std::unique_lock lock(m_mutex);
            // Stopping is checked before the queue, so once stopping is set no further transfer
            // runs here.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            transfer = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The transport runs without the lock, so new commands can be queued meanwhile. Transfers
        // still run one at a time, in queue order.
        transfer.finished(m_transport.get(transfer.url));
    }
}
