#pragma once

#include "CallTracker.h"
#include "SipEngine.h"
#include "SipEvent.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// The SIP control of the Phone page: one account, one call at a time.
//
// The stack is loaded from the module "ktvphone.so" when the phone starts,
// so the program starts without liblinphone. The stack runs on this thread,
// driven every 20 ms; the server commands of the page run on the command
// channel's worker, so nothing here waits behind them.
class SipPhone : public QObject {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<SipEngine>(QString *error)>;

    static constexpr quint16 kFirstSipPort = 5060;
    static constexpr quint16 kLastSipPort = 7000;
    static constexpr quint16 kFirstRtpPort = 7000;
    static constexpr int kRegisterExpires = 3600;
    // The stack handles each SIP message only when it is driven: while a call
    // is being set up it is driven every millisecond, so the answers of the
    // far end are taken up at once; otherwise every 20 ms is enough.
    static constexpr int kIterateMs = 20;
    static constexpr int kSetUpIterateMs = 1;
    static constexpr int kShutdownMs = 2000;
    // Volumes in the units of the Phone page's sliders (position x 25).
    static constexpr int kMaxVolume = 250;

    // Without a factory the stack comes from the module beside the program.
    explicit SipPhone(EngineFactory factory = {}, QObject *parent = nullptr);
    ~SipPhone() override;

    // Starts the stack on free SIP and RTP ports and registers the account.
    // errorCode is SipEngine::kPortUnavailable when no port was free.
    bool start(const SipAccount &account, int *errorCode = nullptr, QString *error = nullptr);
    bool isStarted() const { return m_started; }
    quint16 sipPort() const;
    quint16 rtpPort() const;

    QStringList captureDevices() const;
    QStringList playbackDevices() const;
    // Indices into the lists above, -1 for the default device; used by the next Dial.
    void selectDevices(int capture, int playback);
    int speakerVolume() const { return m_speakerVolume; }
    int micVolume() const { return m_micVolume; }
    void setSpeakerVolume(int volume);
    void setMicVolume(int volume);
    void muteSpeaker(bool muted);
    void muteMic(bool muted);

    // Hangs up a running call first (callEnded reports it with its duration),
    // then calls the number.
    void dial(const QString &number);
    void hangUp();
    // Sent only while a call is up; never changes the number dialled.
    void sendDtmf(QChar digit);
    bool inCall() const { return m_calls.hasCall(); }
    bool isConnected() const { return m_calls.isConnected(); }
    // The number of the current call as dialled: the one the server charges.
    QString dialledNumber() const { return m_calls.number(); }
    QString dtmfDigits() const { return m_calls.dtmfDigits(); }

    void useFiles(const QString &playFile, const QString &recordFile);
    // The clock call durations are measured with (milliseconds); tests set their own.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }
    // Hangs up and unregisters, in about two seconds at most.
    void shutdown();

Q_SIGNALS:
    void sipEvent(SipEvent event, int statusCode, const QString &reason);
    void statusChanged(const QString &statusText);
    // Every call that was dialled ends exactly once, whoever ended it.
    void callEnded(const QString &number, int durationSeconds, bool connected);

private:
    class Observer;
    void iterate();
    void paceIterations();
    void report(SipEvent event, int statusCode = 0, const QString &reason = {});
    void reportEnded(const CallTracker::Ended &ended);
    void onRegistration(SipRegistration state, int statusCode);
    void onCall(quint64 call, SipLineState state, int statusCode, const QString &reason);
    qint64 now() const { return m_nowMs(); }

    EngineFactory m_factory;
    std::unique_ptr<SipEngine> m_engine;
    std::unique_ptr<Observer> m_observer;
    QTimer m_iterateTimer;
    QElapsedTimer m_clock;
    std::function<qint64()> m_nowMs;
    CallTracker m_calls;
    bool m_started = false;
    bool m_iterating = false;
    bool m_registered = false;
    bool m_unregistering = false;
    int m_speakerVolume = kMaxVolume;
    int m_micVolume = kMaxVolume;
};
