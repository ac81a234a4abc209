/*
 * Answers remote requests on the server's threads and hands chosen commands to this object's
 * thread. listBuilt(), setPin() and setActive() change shared state under m_stateLock, and the
 * first two rebuild the cached page. handle() reads copies of that state, consults the PIN
 * limiter, interprets the path and records at most one pending command. A single-shot timer later
 * emits that command from runPending(). The server is started on a channel list build.
 */
#include "RemoteControl.h"

#include "RemotePage.h"
#include "RemoteRequest.h"
#include "app/DiagnosticLog.h"

namespace {

bool isLoopback(const QString &peer)
{
    // Only IPv4 loopback, plain or mapped into IPv6, is recognised; "::1" is not.
    return peer == u"127.0.0.1" || peer == u"::ffff:127.0.0.1";
}

// Browsers ask for it on their own; it is no guess at the PIN.
bool isBrowserIcon(const QString &path)
{
    return path == u"favicon.ico";
}

const char *answerName(RemoteRequest::Answer answer)
{
    switch (answer) {
    case RemoteRequest::Answer::Loopback:
        return "loopback";
    case RemoteRequest::Answer::Page:
        return "page";
    case RemoteRequest::Answer::Empty:
        break;
    }
    return "empty";
}

} // namespace

RemoteControl::RemoteControl(
    std::unique_ptr<RemoteServer> server, quint16 port, PinLimiter::Clock clock, QObject *parent)
    : QObject(parent), m_server(std::move(server)), m_port(port), m_limiter(std::move(clock))
{
    // Each command restarts the single-shot timer, so a quick run of commands produces one
    // emission, kCommandDelayMs after the last, carrying the last one's values.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kCommandDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &RemoteControl::runPending);
}

RemoteControl::~RemoteControl()
{
    // The server's threads call handle(); they end before this object does.
    if (m_server)
        m_server->stop();
}

void RemoteControl::listBuilt(const QStringList &captions)
{
    {
        std::unique_lock lock(m_stateLock);
        m_captions = captions;
        rebuildPage();
    }
    // Without a server there is nothing to start. Otherwise starting is tried on each build until
    // the server runs, and a failure is only logged, so the next build tries again.
    if (!m_server || m_server->isRunning())
        return;
    QString error;
    if (m_server->start(
            m_port, [this](const QString &path, const QString &peer) { return handle(path, peer); }, &error))
        DiagnosticLog::write(
            QStringLiteral("remote"), QStringLiteral("listening on port %1").arg(m_server->port()));
    else
        DiagnosticLog::write(QStringLiteral("remote"), QStringLiteral("not listening: ") + error);
}

void RemoteControl::setPin(const QString &pin)
{
    std::unique_lock lock(m_stateLock);
    m_pin = pin;
    rebuildPage();
}

void RemoteControl::rebuildPage()
{
    // Always called with m_stateLock held exclusively, so handle() never copies a half-built page.
    m_page = RemotePage::head() + RemotePage::body(m_pin, m_captions) + RemotePage::tail();
}

void RemoteControl::setActive(bool active)
{
    std::unique_lock lock(m_stateLock);
    m_active = active;
}

bool RemoteControl::listening() const
{
    return m_server && m_server->isRunning();
}

quint16 RemoteControl::port() const
{
    return m_server ? m_server->port() : 0;
}

QByteArray RemoteControl::handle(const QString &path, const QString &peer)
{
    const bool loopback = isLoopback(peer);
    // The shared values are copied under the lock (the copies share their
    // data) and read outside it.
    bool active = false;
    QString pin;
    QStringList captions;
    QByteArray page;
    {
        std::shared_lock lock(m_stateLock);
        active = m_active;
        pin = m_pin;
        captions = m_captions;
        page = m_page;
    }
    const QString shown = peer + u' ' + RemoteRequest::maskedPath(path, loopback, pin);
    // Loopback callers are never refused here; a blocked peer gets an empty body, and its request
    // is not interpreted.
    if (!loopback && m_limiter.blocked(peer)) {
        DiagnosticLog::write(QStringLiteral("remote"), shown + QStringLiteral(" -> empty (blocked)"));
        return {};
    }
    const RemoteRequest request = RemoteRequest::interpret(path, loopback, active, pin, captions);
    if (request.answer != RemoteRequest::Answer::Page)
        page.clear();
    if (request.runsSomething()) {
        // A later request replaces a command that has not run yet.
        std::lock_guard lock(m_pendingMutex);
        m_pending = true;
        m_pendingCommand = request.command;
        m_pendingChannel = request.channelIndex;
    }
    // The pending command is already recorded when a wrong PIN is counted. A block or lock-out is
    // logged only once, because failed() reports it only when it begins.
    if (request.wrongPin && !isBrowserIcon(path)) {
        switch (m_limiter.failed(peer)) {
        case PinLimiter::Outcome::AddressBlocked:
            DiagnosticLog::write(
                QStringLiteral("remote"), peer + QStringLiteral(" blocked after wrong PINs"));
            break;
        case PinLimiter::Outcome::AllLocked:
            DiagnosticLog::write(QStringLiteral("remote"),
                QStringLiteral("too many wrong PINs from all addresses: every PIN refused for up to %1 s")
                    .arg(PinLimiter::kAllWindowMs / 1000));
            break;
        case PinLimiter::Outcome::Counted:
            break;
        }
    }
    // The timer belongs to this object's thread, so it is started there through a queued call
    // rather than from the server's thread.
    if (request.runsSomething())
        QMetaObject::invokeMethod(
            this, [this] { m_timer.start(); }, Qt::QueuedConnection);

    QString what = QString::fromLatin1(answerName(request.answer));
    if (!request.command.isEmpty())
        what += u' ' + request.command;
    else if (request.channelIndex >= 0)
        what += QStringLiteral(" channel %1").arg(request.channelIndex);
    DiagnosticLog::write(QStringLiteral("remote"), shown + QStringLiteral(" -> ") + what);

    switch (request.answer) {
    case RemoteRequest::Answer::Loopback:
        return RemotePage::loopbackAnswer();
    case RemoteRequest::Answer::Page:
        return page;
    case RemoteRequest::Answer::Empty:
        break;
    }
    return {};
}

void RemoteControl::runPending()
{
    QString command;
    int channel = -1;
    {
        std::lock_guard lock(m_pendingMutex);
        // Taken and cleared under the lock, so a request arriving meanwhile leaves a fresh pending
        // command for the next timeout.
        if (!m_pending)
            return;
        m_pending = false;
        command = m_pendingCommand;
        channel = m_pendingChannel;
    }
    // A command word wins over a channel index; with neither, nothing is emitted.
    if (!command.isEmpty())
        Q_EMIT commandChosen(command);
    else if (channel >= 0)
        Q_EMIT channelChosen(channel);
}
