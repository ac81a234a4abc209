/*
 * Fake SIP engine for the phone's tests. Each command the phone gives is appended as a short
 * string to an optional shared log, and call ids come from a counter, so tests can assert the
 * exact sequence, for example "start", "invite 123", "terminate 1". The observer pointer is kept
 * so a test can drive call events. Volume, mute, file and iterate calls are accepted and do
 * nothing.
 */
#pragma once

#include "phone/SipEngine.h"

#include <string>
#include <vector>

// A SIP stack that only writes down what the phone asked of it; tests play
// the stack's reports through the observer.
class FakeEngine final : public SipEngine {
public:
    std::vector<std::string> *log = nullptr;
    SipEngineObserver *observer = nullptr;
    // The first invite returns 1 and the next returns 2, so ids are not reused within one fake.
    quint64 nextCall = 1;
    // A nonzero value makes start fail with this code and with startMessage, and in that case
    // "start" is not logged.
    int startError = 0;
    QString startMessage;
    QStringList capture;
    QStringList playback;

    void note(const std::string &what)
    {
        if (log)
            log->push_back(what);
    }
    void setObserver(SipEngineObserver *o) override { observer = o; }
    bool start(const SipAccount &, quint16, quint16, quint16, int *errorCode, QString *error) override
    {
        if (startError != 0) {
            *errorCode = startError;
            if (error)
                *error = startMessage;
            return false;
        }
        note("start");
        return true;
    }
    quint16 sipPort() const override { return 5060; }
    quint16 rtpPort() const override { return 7000; }
    void registerAccount(int) override { note("register"); }
    void iterate() override { }
    quint64 invite(const QString &number) override
    {
        note("invite " + number.toStdString());
        return nextCall++;
    }
    void terminate(quint64 call) override { note("terminate " + std::to_string(call)); }
    bool sendDtmf(quint64 call, char digit) override
    {
        // Logs, for example, "dtmf 1 5" and always reports success.
        note("dtmf " + std::to_string(call) + " " + digit);
        return true;
    }
    QStringList captureDevices() const override { return capture; }
    QStringList playbackDevices() const override { return playback; }
    void selectDevices(int capture, int playback) override
    {
        note("devices " + std::to_string(capture) + " " + std::to_string(playback));
    }
    void setSpeakerVolume(double) override { }
    void setMicVolume(double) override { }
    void setSpeakerMuted(bool) override { }
    void setMicMuted(bool) override { }
    void useFiles(const QString &, const QString &) override { }
    void stop(int timeoutMs) override { note("stop " + std::to_string(timeoutMs)); }
};
