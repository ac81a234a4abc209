#pragma once

#include <QString>
#include <QStringList>

// The SIP stack behind the phone: liblinphone in the module "ktvphone.so",
// a fake in tests. It reports raw stack states; SipPhone turns them into the
// events the Phone page sees. Plain C++ (no QObject) so that the module and
// the program never share a meta-object.

struct SipAccount {
    QString server; // host name or address of the registrar/proxy
    QString login; // the account number
    QString password;
};

enum class SipLineState { Progress, Ringing, EarlyMedia, StreamsRunning, Error, End };
enum class SipRegistration { Progress, Ok, Failed, Cleared };

class SipEngineObserver {
public:
    virtual ~SipEngineObserver() = default;
    virtual void registrationChanged(SipRegistration state, int statusCode) = 0;
    // `call` is the token invite() returned for that call.
    virtual void callChanged(quint64 call, SipLineState state, int statusCode, const QString &reason) = 0;
};

class SipEngine {
public:
    // The stack's code for "that port is taken, try another".
    static constexpr int kPortUnavailable = 11;

    virtual ~SipEngine() = default;
    virtual void setObserver(SipEngineObserver *observer) = 0;

    // Starts the stack on the first free UDP port from firstSipPort up to lastSipPort and the first free
    // RTP/RTCP pair from firstRtpPort (even ports). On failure errorCode is kPortUnavailable when every
    // port was taken.
    virtual bool start(const SipAccount &account, quint16 firstSipPort, quint16 lastSipPort,
        quint16 firstRtpPort, int *errorCode, QString *error)
        = 0;
    virtual quint16 sipPort() const = 0;
    virtual quint16 rtpPort() const = 0;
    virtual void registerAccount(int expiresSeconds) = 0;
    virtual void iterate() = 0;

    // Calls sip:number@server; returns the call's token, 0 when the call could not even start.
    virtual quint64 invite(const QString &number) = 0;
    virtual void terminate(quint64 call) = 0;
    virtual bool sendDtmf(quint64 call, char digit) = 0;

    virtual QStringList captureDevices() const = 0;
    virtual QStringList playbackDevices() const = 0;
    // Indices into the lists above; -1 is the system's default device.
    virtual void selectDevices(int capture, int playback) = 0;
    // Gains from 0 to 1.
    virtual void setSpeakerVolume(double volume) = 0;
    virtual void setMicVolume(double volume) = 0;
    virtual void setSpeakerMuted(bool muted) = 0;
    virtual void setMicMuted(bool muted) = 0;

    // No sound card: send playFile (WAV, 16-bit mono) and write what arrives to recordFile.
    virtual void useFiles(const QString &playFile, const QString &recordFile) = 0;

    // Hangs up, unregisters (waiting at most timeoutMs for the registrar) and stops the stack.
    virtual void stop(int timeoutMs) = 0;
};
