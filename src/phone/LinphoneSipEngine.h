/*
 * A SipEngine backed by liblinphone; all its state and every linphone type sit in Private, defined
 * in the .cpp.
 */
#pragma once

#include "SipEngine.h"

#include <memory>

// The SIP stack on liblinphone. Its headers stay inside the .cpp: the X11
// macros of the window code (None, Status, Bool) break them.
class LinphoneSipEngine final : public SipEngine {
public:
    LinphoneSipEngine();
    ~LinphoneSipEngine() override;

    void setObserver(SipEngineObserver *observer) override;
    bool start(const SipAccount &account, quint16 firstSipPort, quint16 lastSipPort, quint16 firstRtpPort,
        int *errorCode, QString *error) override;
    quint16 sipPort() const override;
    quint16 rtpPort() const override;
    void registerAccount(int expiresSeconds) override;
    void iterate() override;
    quint64 invite(const QString &number) override;
    // call is the token invite() returned.
    void terminate(quint64 call) override;
    bool sendDtmf(quint64 call, char digit) override;
    QStringList captureDevices() const override;
    QStringList playbackDevices() const override;
    void selectDevices(int capture, int playback) override;
    void setSpeakerVolume(double volume) override;
    void setMicVolume(double volume) override;
    void setSpeakerMuted(bool muted) override;
    void setMicMuted(bool muted) override;
    void useFiles(const QString &playFile, const QString &recordFile) override;
    // timeoutMs bounds the wait for the registrar to clear the registration; the destructor passes
    // 0.
    void stop(int timeoutMs) override;

private:
    // The destructor is declared here and defined in the .cpp, where Private is complete, as
    // unique_ptr needs.
    struct Private;
    std::unique_ptr<Private> d;
};
