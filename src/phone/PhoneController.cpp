#include "PhoneController.h"

#include "CallHistory.h"
#include "PhoneRequest.h"
#include "PhoneSurface.h"
#include "SipPhone.h"
#include "app/Catalogue.h"
#include "app/Edition.h"
#include "app/SettingsStore.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

#include <QDateTime>

namespace {
const QString kVendorTitle = QStringLiteral("VaxVoIP SDK");
const QString kDefaultDevice = QStringLiteral("Default Device");
const QString kZeroClock = QStringLiteral("00:00");
} // namespace

PhoneController::PhoneController(Parts parts, QObject *parent) : QObject(parent), m(std::move(parts))
{
    m_clockTimer.setInterval(kClockMs);
    m_chargeTimer.setInterval(kChargeMs);
    // A coarse timer may drift by 5%: three seconds a minute of a paid call.
    m_clockTimer.setTimerType(Qt::PreciseTimer);
    m_chargeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_clockTimer, &QTimer::timeout, this, &PhoneController::clockTick);
    connect(&m_chargeTimer, &QTimer::timeout, this, &PhoneController::chargeTick);
    connect(&m.phone, &SipPhone::sipEvent, this, [this](SipEvent event) { onSipEvent(event); });
    connect(&m.phone, &SipPhone::callEnded, this, &PhoneController::onCallEnded);
}

void PhoneController::pageShown()
{
    // Once per run; a network without an account of its own leaves the
    // phone for a later sign-in that has one.
    if (m_started || !Edition::kTelephony || !m.session.sip.isSet())
        return;
    m_started = true;
    int code = 0;
    QString error;
    const SipAccount account { m.session.sip.host, m.session.sip.number, m.session.sip.password };
    if (!m.phone.start(account, &code, &error)) {
        if (code == SipEngine::kPortUnavailable)
            m.surface.showWarning(kVendorTitle,
                error.contains(QStringLiteral("RTP"))
                    ? QStringLiteral("Unable to open RTP communication port.")
                    : QStringLiteral("Cann't open SIP communication port."));
        else
            m.surface.showPlain(QStringLiteral("error..."));
        return;
    }
    refreshDevices();
}

void PhoneController::refreshDevices()
{
    const SettingsView settings = SettingsStore(m.dataFolder).read();
    const QStringList microphones = QStringList { GetLang(kDefaultDevice) } + m.phone.captureDevices();
    const QStringList speakers = QStringList { GetLang(kDefaultDevice) } + m.phone.playbackDevices();
    m.surface.setDevices(microphones, PhoneRequest::deviceIndex(microphones, settings.get(Keys::mic)),
        speakers, PhoneRequest::deviceIndex(speakers, settings.get(Keys::speaker)));
}

void PhoneController::dial()
{
    // A call that is up ends first, with its duration, so that nothing of
    // the new call runs while the old one is still charged.
    if (m.phone.inCall())
        hangUp();
    resetClock();
    const QString number = m.surface.number();
    if (number.isEmpty()) {
        m.surface.showInfo(QStringLiteral("Please enter a phone number..."));
        return;
    }
    const CommandResult result = m.channel.send(
        m.session.serverBaseAddress, PhoneRequest::priceCheck(number, m.session.user, m.session.password));
    if (!result.ok) {
        m.surface.showCommunicationError();
        return;
    }
    switch (PhoneRequest::readDialAnswer(result.answer)) {
    case PhoneRequest::DialAnswer::AccountInUse:
        hangUp();
        m.surface.accountInUse();
        return;
    case PhoneRequest::DialAnswer::InvalidNumber:
        m.surface.showInfo(QStringLiteral("The number you have entered is invalid. Please input the number "
                                          "starting with 00 and country code (example 00407xxxxxxxx)."));
        return;
    case PhoneRequest::DialAnswer::NotEnoughCredits:
        m.surface.showInfo(QStringLiteral("You do not have enough credits to place this call..."));
        return;
    case PhoneRequest::DialAnswer::Price:
        break;
    }
    const PhoneRequest::Price price = PhoneRequest::readPrice(result.answer);
    m.surface.setDestination(price.destination);
    m.surface.setRate(price.rate);

    if (m.phone.inCall())
        hangUp();
    m_historyLine = m.history.addCall(QDateTime::currentDateTime(), number);
    ++m_callSerial;
    m.phone.selectDevices(m.surface.microphoneIndex() - 1, m.surface.speakerIndex() - 1);
    if (m.phone.isStarted())
        m.phone.dial(number);
    else
        m.surface.setStatus(sipStatusText(SipEvent::FailToConnect));
    m.surface.playTone(QStringLiteral("pickup.mp3"));
}

void PhoneController::hangUp()
{
    // The phone reports the end of its call (onCallEnded) before this goes on.
    m.phone.hangUp();
    m.surface.playTone(QStringLiteral("hangup.mp3"));
    stopCallTimers();
    m.surface.setStatus(QStringLiteral("disconnected"));
    resetClock();
}

void PhoneController::checkNumber()
{
    const CommandResult result
        = m.channel.send(m.session.serverBaseAddress, PhoneRequest::numberCheck(m.surface.number()));
    if (!result.ok) {
        m.surface.showCommunicationError();
        return;
    }
    if (PhoneRequest::isPrice(result.answer)) {
        const PhoneRequest::Price price = PhoneRequest::readPrice(result.answer);
        m.surface.setDestination(price.destination);
        m.surface.setRate(price.rate);
        return;
    }
    m.surface.setDestination(
        result.answer == PhoneRequest::kInvalidNumber ? GetLang(result.answer) : result.answer);
}

void PhoneController::keyPressed(QChar key)
{
    // Every key shows in the number box and goes down the line while a call
    // is up (a menu's choice, a PIN). The call is charged for the number as it
    // was dialled, which the phone keeps, so the box may change meanwhile.
    m.surface.setNumber(m.surface.number() + key);
    if (m.phone.inCall())
        m.phone.sendDtmf(key);
}

void PhoneController::speakerVolumeMoved(int position)
{
    m.phone.setSpeakerVolume(position * kVolumeStep);
}

void PhoneController::microphoneVolumeMoved(int position)
{
    m.phone.setMicVolume(position * kVolumeStep);
}

void PhoneController::speakerMuted(bool muted)
{
    m.phone.muteSpeaker(muted);
}

void PhoneController::microphoneMuted(bool muted)
{
    m.phone.muteMic(muted);
}

void PhoneController::endCall()
{
    if (m.phone.inCall())
        hangUp();
    stopCallTimers();
}

void PhoneController::clockTick()
{
    ++m_seconds;
    m.surface.setClock(PhoneRequest::clockText(m_minutes, m_seconds));
}

void PhoneController::chargeTick()
{
    charge(charging());
}

void PhoneController::onSipEvent(SipEvent event)
{
    // The status first: what the event sets off may write its own.
    m.surface.setStatus(sipStatusText(event));
    switch (event) {
    case SipEvent::ProvisionalResponse:
        m.surface.playTone(QStringLiteral("calling.mp3"));
        break;
    case SipEvent::SuccessToConnect:
        callConnected();
        break;
    case SipEvent::ServerFailureResponse:
        m.surface.playTone(QStringLiteral("busy.mp3"));
        stopCallTimers();
        resetClock();
        break;
    case SipEvent::DisconnectCall:
        hangUp();
        break;
    default:
        break;
    }
}

void PhoneController::callConnected()
{
    // The timers run before the first charge: an answer that ends the call
    // (or the far end hanging up meanwhile) stops them again.
    m_chargeTimer.start();
    m_clockTimer.start();
    m.surface.stopTone();
    m.surface.setVolumePositions(m.phone.speakerVolume() / kVolumeStep, m.phone.micVolume() / kVolumeStep);
    charge(false);
}

void PhoneController::charge(bool countMinute)
{
    if (countMinute)
        ++m_minutes;
    m_seconds = 0;
    const quint64 call = m_callSerial;
    const CommandResult result = m.channel.send(m.session.serverBaseAddress,
        PhoneRequest::minuteCharge(m.phone.dialledNumber(), m.session.user, m.session.password));
    // The wait for the answer lets other events run: the call may have ended meanwhile.
    const bool sameCall = call == m_callSerial && m.phone.isConnected();
    if (!result.ok) {
        if (sameCall) {
            m.surface.setStatus(QStringLiteral("communication error..."));
            hangUp();
        }
        return;
    }
    switch (PhoneRequest::readChargeAnswer(result.answer)) {
    case PhoneRequest::ChargeAnswer::Disconnect:
        if (sameCall) {
            m.surface.setStatus(QStringLiteral("disconnected..."));
            hangUp();
        }
        return;
    case PhoneRequest::ChargeAnswer::AccountInUse:
        hangUp();
        m.surface.accountInUse();
        return;
    case PhoneRequest::ChargeAnswer::Balance:
        m.surface.updateCredits(result.answer);
        return;
    }
}

void PhoneController::onCallEnded(const QString & /*number*/, int durationSeconds, bool connected)
{
    stopCallTimers();
    if (connected && m_historyLine >= 0)
        m.history.completeCall(m_historyLine, CallHistory::duration(durationSeconds));
    m_historyLine = -1;
    ++m_callSerial;
}

void PhoneController::stopCallTimers()
{
    m_chargeTimer.stop();
    m_clockTimer.stop();
}

void PhoneController::resetClock()
{
    m_seconds = 0;
    m_minutes = 0;
    m.surface.setClock(kZeroClock);
}
