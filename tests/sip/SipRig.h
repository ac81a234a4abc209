#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The SIP peers of the phone's tests, on loopback and without root:
// kamailio as registrar/proxy (test account, numbers that answer busy,
// server failure, decline, redirect and nobody) and a baresip callee that
// answers by itself, plays a 440 Hz tone and hangs up when told.
class SipRig {
public:
    static constexpr double kToneHz = 440.0;

    SipRig();
    ~SipRig();

    // Empty when both programs are installed, else what is missing.
    static QString missingPrograms();
    bool start(QString *error);
    void stop();

    QString server() const; // "127.0.0.1:port" of the registrar
    QString login() const { return QStringLiteral("10001"); }
    QString password() const { return QStringLiteral("kestrel-sip"); }
    quint16 calleePort() const { return m_calleePort; }
    QString folder() const { return m_dir.path() + u'/'; }
    // What baresip printed so far (answers, DTMF events).
    QString calleeOutput();
    // The callee hangs up its call (baresip's TCP control port).
    bool hangUpCallee();

private:
    bool startKamailio(QString *error);
    bool startBaresip(QString *error);

    QTemporaryDir m_dir;
    quint16 m_proxyPort = 0;
    quint16 m_calleePort = 0;
    quint16 m_controlPort = 0;
    std::unique_ptr<QProcess> m_kamailio;
    std::unique_ptr<QProcess> m_baresip;
    QString m_calleeOutput;
};
