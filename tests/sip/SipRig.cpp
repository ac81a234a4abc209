#include "SipRig.h"

#include "ToneWav.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <csignal>
#include <sys/prctl.h>

namespace {

// A port nobody uses right now for UDP nor TCP (baresip listens on both),
// away from the kernel's ephemeral range and the phone's own search ranges.
quint16 freePort(quint16 avoid = 0)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(20000 + QRandomGenerator::global()->bounded(9000));
        if (port == avoid)
            continue;
        QUdpSocket udp;
        QTcpServer tcp;
        if (udp.bind(QHostAddress::LocalHost, port) && tcp.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

quint16 freeTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool udpPortBound(quint16 port)
{
    QUdpSocket socket;
    return !socket.bind(QHostAddress::LocalHost, port);
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

// A peer must not outlive a test that crashed or was killed: the kernel
// sends it SIGTERM when the test process goes.
std::unique_ptr<QProcess> peerProcess()
{
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return process;
}

void stopProcess(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(2000)) {
        process->kill();
        process->waitForFinished(2000);
    }
    process.reset();
}

} // namespace

SipRig::SipRig()
{
    // KTV_KEEP_SIP_RIG=1 keeps the configurations and logs for a look afterwards.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KTV_KEEP_SIP_RIG"));
}

SipRig::~SipRig()
{
    stop();
}

QString SipRig::missingPrograms()
{
    QStringList missing;
    for (const auto &program : { QStringLiteral("kamailio"), QStringLiteral("baresip") }) {
        if (QStandardPaths::findExecutable(program).isEmpty()
            && QStandardPaths::findExecutable(program, { QStringLiteral("/usr/sbin") }).isEmpty())
            missing << program;
    }
    return missing.join(QStringLiteral(", "));
}

QString SipRig::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_proxyPort);
}

bool SipRig::start(QString *error)
{
    // A port found free can be taken by a test running beside this one
    // before a peer binds it: such a start is tried again on other ports.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_proxyPort = freePort();
        m_calleePort = freePort(m_proxyPort);
        m_controlPort = freeTcpPort();
        if (startKamailio(error) && startBaresip(error))
            return true;
        stop();
        if (!error->contains(QStringLiteral("Address already in use")))
            return false;
    }
    return false;
}

bool SipRig::startKamailio(QString *error)
{
    QFile templateFile(QStringLiteral(SIP_RIG_DIR "/kamailio.cfg.in"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no kamailio.cfg.in");
        return false;
    }
    QString config = QString::fromUtf8(templateFile.readAll());
    config.replace(QStringLiteral("@PORT@"), QString::number(m_proxyPort))
        .replace(QStringLiteral("@CALLEE_PORT@"), QString::number(m_calleePort))
        .replace(QStringLiteral("@LOGIN@"), login())
        .replace(QStringLiteral("@PASSWORD@"), password());
    writeText(folder() + QStringLiteral("kamailio.cfg"), config);
    // In the foreground (-DD), logging to stderr (-E). Root is fine as long
    // as its run folder (-Y, control sockets) is one we own: the default
    // /run/kamailio may not exist. As another user it needs nothing more.
    m_kamailio = peerProcess();
    m_kamailio->setProcessChannelMode(QProcess::MergedChannels);
    m_kamailio->setStandardOutputFile(folder() + QStringLiteral("kamailio.log"));
    m_kamailio->start(QStringLiteral("kamailio"),
        { QStringLiteral("-f"), folder() + QStringLiteral("kamailio.cfg"), QStringLiteral("-DD"),
            QStringLiteral("-E"), QStringLiteral("-Y"), folder() });
    if (!m_kamailio->waitForStarted(3000) || !waitFor([this] { return udpPortBound(m_proxyPort); }, 5000)) {
        QFile log(folder() + QStringLiteral("kamailio.log"));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("kamailio did not start: ") + QString::fromUtf8(log.readAll().right(2000));
        return false;
    }
    return true;
}

bool SipRig::startBaresip(QString *error)
{
    const QString dir = folder() + QStringLiteral("baresip/");
    QDir().mkpath(dir);
    ToneWav::writeTone(folder() + QStringLiteral("tone.wav"), kToneHz, 120);
    // Loopback only (net_interface), G.711, the tone from a file; no sound
    // card and no console module: it answers by itself (answermode=auto).
    const QString config = QStringLiteral("poll_method epoll\n"
                                          "sip_listen 127.0.0.1:%1\n"
                                          "net_interface 127.0.0.1\n"
                                          "audio_source aufile,%2\n"
                                          "audio_player aufile,/dev/null\n"
                                          "audio_alert aufile,/dev/null\n"
                                          "rtp_ports 30000-30100\n"
                                          "module_path /usr/lib/baresip/modules\n"
                                          "module g711.so\n"
                                          "module aufile.so\n"
                                          "module ctrl_tcp.so\n"
                                          "ctrl_tcp_listen 127.0.0.1:%3\n"
                                          "module_app account.so\n"
                                          "module_app menu.so\n")
                               .arg(m_calleePort)
                               .arg(folder() + QStringLiteral("tone.wav"))
                               .arg(m_controlPort);
    writeText(dir + QStringLiteral("config"), config);
    writeText(dir + QStringLiteral("accounts"),
        QStringLiteral("<sip:callee@127.0.0.1:%1>;regint=0;answermode=auto\n").arg(m_calleePort));
    m_baresip = peerProcess();
    m_baresip->setProcessChannelMode(QProcess::MergedChannels);
    m_baresip->start(QStringLiteral("baresip"),
        { QStringLiteral("-4"), QStringLiteral("-f"), dir, QStringLiteral("-t"), QStringLiteral("900") });
    if (!m_baresip->waitForStarted(3000) || !waitFor([this] { return udpPortBound(m_calleePort); }, 5000)) {
        *error = QStringLiteral("baresip did not start: ") + calleeOutput();
        return false;
    }
    return true;
}

QString SipRig::calleeOutput()
{
    if (m_baresip)
        m_calleeOutput += QString::fromUtf8(m_baresip->readAll());
    return m_calleeOutput;
}

bool SipRig::hangUpCallee()
{
    // A netstring with a JSON command; the menu module provides "hangup".
    const QByteArray command = R"({"command":"hangup","params":"","token":"1"})";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_controlPort);
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(QByteArray::number(command.size()) + ':' + command + ',');
    const bool answered = socket.waitForBytesWritten(3000) && socket.waitForReadyRead(3000);
    m_calleeOutput += QString::fromUtf8(socket.readAll());
    return answered;
}

void SipRig::stop()
{
    stopProcess(m_baresip);
    stopProcess(m_kamailio);
}
