/*
 * SipPhone owns one SipEngine, made on first need through a factory that by default loads it from
 * a module, and turns the engine's raw registration and call states into SipEvents, status text
 * and callEnded signals. The Observer forwards the engine's callbacks to onRegistration and
 * onCall, while the CallTracker m_calls holds the current call and decides which states become
 * events and when a call has ended. A timer drives the engine's iterate, at a different interval
 * while a call is being set up. Dialling, hanging up, DTMF and device choices only act after start
 * succeeds; volumes set earlier are kept and applied at start.
 */
#include "SipPhone.h"

#include "app/ModuleLoader.h"

// Holds a plain pointer to its phone, which owns it through m_observer, so it lives exactly as
// long as the phone.
class SipPhone::Observer final : public SipEngineObserver {
public:
    explicit Observer(SipPhone *phone) : m_phone(phone) { }
    void registrationChanged(SipRegistration state, int statusCode) override
    {
        m_phone->onRegistration(state, statusCode);
    }
    void callChanged(quint64 call, SipLineState state, int statusCode, const QString &reason) override
    {
        m_phone->onCall(call, state, statusCode, reason);
    }

private:
    SipPhone *m_phone;
};

namespace {

std::unique_ptr<SipEngine> loadEngineModule(QString *error)
{
    return createFromModule<SipEngine>(
        moduleFolder() + QStringLiteral("ktvphone.so"), "ktvCreateSipEngine", error);
}

} // namespace

// An empty factory falls back to loading the module. now() reads milliseconds from the clock
// started here. The timer is set up but only starts in start.
SipPhone::SipPhone(EngineFactory factory, QObject *parent)
    : QObject(parent),
      m_factory(factory ? std::move(factory) : EngineFactory(loadEngineModule)),
      m_observer(std::make_unique<Observer>(this))
{
    m_clock.start();
    m_nowMs = [this] { return m_clock.elapsed(); };
    m_iterateTimer.setInterval(kIterateMs);
    m_iterateTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_iterateTimer, &QTimer::timeout, this, &SipPhone::iterate);
}

SipPhone::~SipPhone()
{
    shutdown();
}

// A second call returns true without restarting and with errorCode 0. The engine is made once and
// kept even when its start fails, so a retry reuses it. The registration flags are reset so that
// the first Ok is reported as SuccessToRegister, and the stored volumes from 0 to kMaxVolume are
// scaled to the engine's 0 to 1.
bool SipPhone::start(const SipAccount &account, int *errorCode, QString *error)
{
    if (errorCode)
        *errorCode = 0;
    if (m_started)
        return true;
    if (!m_engine) {
        QString loadError;
        m_engine = m_factory(&loadError);
        if (!m_engine) {
            if (error)
                *error = QStringLiteral("the phone module could not be loaded: ") + loadError;
            return false;
        }
        m_engine->setObserver(m_observer.get());
    }
    if (!m_engine->start(account, kFirstSipPort, kLastSipPort, kFirstRtpPort, errorCode, error))
        return false;
    m_started = true;
    m_registered = false;
    m_unregistering = false;
    m_engine->setSpeakerVolume(double(m_speakerVolume) / kMaxVolume);
    m_engine->setMicVolume(double(m_micVolume) / kMaxVolume);
    m_engine->registerAccount(kRegisterExpires);
    m_iterateTimer.start();
    return true;
}

quint16 SipPhone::sipPort() const
{
    return m_started ? m_engine->sipPort() : 0;
}

quint16 SipPhone::rtpPort() const
{
    return m_started ? m_engine->rtpPort() : 0;
}

QStringList SipPhone::captureDevices() const
{
    return m_started ? m_engine->captureDevices() : QStringList();
}

QStringList SipPhone::playbackDevices() const
{
    return m_started ? m_engine->playbackDevices() : QStringList();
}

void SipPhone::selectDevices(int capture, int playback)
{
    if (m_started)
        m_engine->selectDevices(capture, playback);
}

void SipPhone::setSpeakerVolume(int volume)
{
    m_speakerVolume = qBound(0, volume, kMaxVolume);
    if (m_started)
        m_engine->setSpeakerVolume(double(m_speakerVolume) / kMaxVolume);
}

void SipPhone::setMicVolume(int volume)
{
    m_micVolume = qBound(0, volume, kMaxVolume);
    if (m_started)
        m_engine->setMicVolume(double(m_micVolume) / kMaxVolume);
}

void SipPhone::muteSpeaker(bool muted)
{
    if (m_started)
        m_engine->setSpeakerMuted(muted);
}

void SipPhone::muteMic(bool muted)
{
    if (m_started)
        m_engine->setMicMuted(muted);
}

void SipPhone::dial(const QString &number)
{
    if (!m_started)
        return;
    // The running call ends before anything of the new one happens, and it
    // is reported with the duration it had: the page completes its history
    // line and stops charging it.
    if (m_calls.hasCall()) {
        const quint64 previous = m_calls.call();
        if (const auto ended = m_calls.finish(now()))
            reportEnded(*ended);
        m_engine->terminate(previous);
    }
    // A token of 0 means no call exists: FailToConnect is reported, callEnded gives the number
    // with 0 seconds, not connected, and nothing is tracked.
    const quint64 call = m_engine->invite(number);
    if (call == 0) {
        report(SipEvent::FailToConnect);
        Q_EMIT callEnded(number, 0, false);
        return;
    }
    // invite() may already have reported states of this call: it was not
    // current yet, so they were dropped; "connecting" is shown here instead.
    m_calls.begin(call, number, now());
    // Now that a call is tracked and not yet connected, the timer switches to the set-up interval.
    paceIterations();
    if (const auto outcome = m_calls.onState(call, SipLineState::Progress, 0, {}, now()); outcome.event)
        report(*outcome.event);
    // The stack sends the INVITE when it is next driven: drive it now.
    iterate();
}

// The tracker finishes the call before terminate, so the call is no longer current when the engine
// reports its end (states of a call that is not current are dropped, as dial notes), and callEnded
// is emitted exactly once here.
void SipPhone::hangUp()
{
    if (!m_started || !m_calls.hasCall())
        return;
    const quint64 call = m_calls.call();
    const auto ended = m_calls.finish(now());
    m_engine->terminate(call);
    if (ended)
        reportEnded(*ended);
}

// DTMF is sent only on a connected call. A character outside Latin-1 becomes 0 through toLatin1,
// and the tracker records the digit only when the engine accepts it.
void SipPhone::sendDtmf(QChar digit)
{
    if (!m_started || !m_calls.isConnected())
        return;
    const char ascii = digit.toLatin1();
    if (m_engine->sendDtmf(m_calls.call(), ascii))
        m_calls.addDtmf(digit);
}

// Can run before start: it makes the engine early so that the file mode is set before the stack
// starts. A failed load is ignored without a report.
void SipPhone::useFiles(const QString &playFile, const QString &recordFile)
{
    if (!m_engine) {
        QString loadError;
        m_engine = m_factory(&loadError);
        if (!m_engine)
            return;
        m_engine->setObserver(m_observer.get());
    }
    m_engine->useFiles(playFile, recordFile);
}

// Also runs from the destructor. A call still current is ended and reported before the stack
// stops, and m_unregistering is set first so that registration states arriving during stop are
// reported as unregister events.
void SipPhone::shutdown()
{
    if (!m_started)
        return;
    m_iterateTimer.stop();
    const quint64 call = m_calls.call();
    if (const auto ended = m_calls.finish(now())) {
        m_engine->terminate(call);
        reportEnded(*ended);
    }
    m_unregistering = true;
    m_engine->stop(kShutdownMs);
    m_started = false;
}

void SipPhone::iterate()
{
    // Modal loops (message boxes) run this timer too; the stack must not be
    // entered again from one of its own callbacks.
    if (m_iterating || !m_engine)
        return;
    m_iterating = true;
    m_engine->iterate();
    m_iterating = false;
}

// Each event produces two signals: the event with its code and reason, and its status text for the
// page.
void SipPhone::report(SipEvent event, int statusCode, const QString &reason)
{
    Q_EMIT sipEvent(event, statusCode, reason);
    Q_EMIT statusChanged(sipStatusText(event));
}

void SipPhone::reportEnded(const CallTracker::Ended &ended)
{
    Q_EMIT callEnded(ended.number, ended.durationSeconds, ended.connected);
}

// The first Ok reports SuccessToRegister and sets m_registered; each later Ok reports
// SuccessToReRegister. Cleared resets the flag, so the next Ok counts as a first registration
// again. Failed leaves the flag as it is.
void SipPhone::onRegistration(SipRegistration state, int statusCode)
{
    switch (state) {
    case SipRegistration::Progress:
        report(m_unregistering ? SipEvent::TryingToUnRegister
                               : (m_registered ? SipEvent::TryingToReRegister : SipEvent::TryingToRegister),
            statusCode);
        break;
    case SipRegistration::Ok:
        // liblinphone repeats Ok at every refresh: that is a re-registration.
        report(m_registered ? SipEvent::SuccessToReRegister : SipEvent::SuccessToRegister, statusCode);
        m_registered = true;
        break;
    case SipRegistration::Failed:
        report(m_unregistering ? SipEvent::FailToUnRegister
                               : (m_registered ? SipEvent::FailToReRegister : SipEvent::FailToRegister),
            statusCode);
        break;
    case SipRegistration::Cleared:
        report(SipEvent::SuccessToUnRegister, statusCode);
        m_registered = false;
        break;
    }
}

void SipPhone::onCall(quint64 call, SipLineState state, int statusCode, const QString &reason)
{
    // The tracker alone decides which event, if any, this state produces and whether it ends the
    // call.
    const auto outcome = m_calls.onState(call, state, statusCode, reason, now());
    // The interval is paced after every state, so the timer leaves the set-up rate once the call
    // connects or ends.
    paceIterations();
    if (outcome.event)
        report(*outcome.event, statusCode, reason);
    if (outcome.ended)
        reportEnded(*outcome.ended);
}

// The set-up interval applies while a call exists and is not yet connected, and kIterateMs applies
// otherwise. The interval is only set when it differs, because setInterval on a running QTimer
// restarts it, and repeated calls would keep pushing back the next tick.
void SipPhone::paceIterations()
{
    const int interval = m_calls.hasCall() && !m_calls.isConnected() ? kSetUpIterateMs : kIterateMs;
    if (m_iterateTimer.interval() != interval)
        m_iterateTimer.setInterval(interval);
}
