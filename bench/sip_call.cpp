// bench/sip_call.sh: calls of the phone (liblinphone, file mode) through
// kamailio to the baresip callee, then the same calls placed by a baresip
// caller, in one run on the same rig. Each caller first sets up and hangs up
// kSetUps short calls (the median time from Dial to connected is printed),
// then holds one call for the given seconds and prints the share of 20 ms
// frames of the received audio that carry the callee's 440 Hz tone.
#include "phone/LinphoneSipEngine.h"
#include "phone/SipPhone.h"
#include "sip/SipRig.h"
#include "sip/ToneWav.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Waits the full `ms`: the condition never holds, so waitFor returns only when its time is up.
void pause(int ms)
{
    waitFor([] { return false; }, ms);
}

// Each caller dials kSetUps + 1 times: the first kSetUps calls are timed and hung up, and the last
// one is held for the tone.
constexpr int kSetUps = 7;

// Takes the vector by value, so sorting leaves the caller's values alone. With 7 values it returns
// index 3, the true middle. With an even count it picks the upper of the two middle values. Empty
// gives -1, the same as an unmeasured Result.
qint64 median(std::vector<qint64> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// -1 in either field means that measurement did not happen. main prints it as it is and uses the
// sign to choose the ratios it prints and the exit code.
struct Result {
    qint64 connectMs = -1;
    double share = -1;
};

Result callWithThePhone(SipRig &rig, int seconds)
{
    Result result;
    SipPhone phone(
        [](QString *) { return std::unique_ptr<SipEngine>(std::make_unique<LinphoneSipEngine>()); });
    const QString silence = rig.folder() + QStringLiteral("silence.wav");
    const QString received = rig.folder() + QStringLiteral("phone-rx.wav");
    // Written before registration is tried, so the file exists even if the phone fails.
    // callWithBaresip uses this same silence.wav as its caller's audio source, so this function
    // must run first.
    ToneWav::writeTone(silence, 0.0, 2);
    phone.useFiles(silence, received);
    bool registered = false;
    bool connected = false;
    // The flags stay true once set (|=). The loop below resets `connected` before each dial.
    QObject::connect(&phone, &SipPhone::sipEvent, [&](SipEvent event, int, const QString &) {
        registered |= event == SipEvent::SuccessToRegister;
        connected |= event == SipEvent::SuccessToConnect;
    });
    QString error;
    if (!phone.start({ rig.server(), rig.login(), rig.password() }, nullptr, &error)
        || !waitFor([&] { return registered; }, 10000)) {
        std::fprintf(stderr, "phone did not register: %s\n", qPrintable(error));
        return result;
    }
    bool ended = false;
    QObject::connect(&phone, &SipPhone::callEnded, [&] { ended = true; });
    QElapsedTimer clock;
    qint64 connectedAt = -1;
    // A second slot on the same signal. It stamps the time since the current dial's clock.start(),
    // and that value is pushed as the set-up time.
    QObject::connect(&phone, &SipPhone::sipEvent, [&](SipEvent event, int, const QString &) {
        if (event == SipEvent::SuccessToConnect)
            connectedAt = clock.elapsed();
    });
    std::vector<qint64> setUps;
    // i runs from 0 to kSetUps inclusive: with kSetUps at 7, calls 0 to 6 are timed and hung up,
    // and call 7 is held. A dial that does not connect within 10 s ends the run with both fields
    // still at -1.
    for (int i = 0; i <= kSetUps; ++i) {
        connected = ended = false;
        clock.start();
        phone.dial(QStringLiteral("100"));
        if (!waitFor([&] { return connected; }, 10000))
            return result;
        if (i == kSetUps)
            break; // the call held for the tone
        setUps.push_back(connectedAt);
        phone.hangUp();
        // Waits up to 5 s for the call to end, then pauses briefly before the next dial.
        waitFor([&] { return ended; }, 5000);
        pause(300);
    }
    result.connectMs = median(setUps);
    // Holds the last call for the requested time. The received file is only measured after
    // shutdown().
    pause(seconds * 1000);
    phone.hangUp();
    pause(500);
    phone.shutdown();
    result.share = ToneWav::toneShare(received, SipRig::kToneHz);
    return result;
}

Result callWithBaresip(SipRig &rig, int seconds)
{
    Result result;
    const QString dir = rig.folder() + QStringLiteral("caller/");
    const QString dumps = rig.folder() + QStringLiteral("caller-dumps/");
    QDir().mkpath(dir);
    QDir().mkpath(dumps);
    // Port 0 lets the system pick a free local port. The probe is closed again so that baresip's
    // ctrl_tcp can listen on that number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 control = probe.serverPort();
    probe.close();
    QFile config(dir + QStringLiteral("config"));
    // The two-argument arg() fills %1 (the silence file written by callWithThePhone) and %2 (the
    // dump folder). The next arg() fills the remaining %3 with the control port.
    config.open(QIODevice::WriteOnly);
    // sndfile writes what the caller decodes (…-dec.wav) into snd_path.
    config.write(QStringLiteral("poll_method epoll\n"
                                "sip_listen 127.0.0.1:0\n"
                                "net_interface 127.0.0.1\n"
                                "audio_source aufile,%1\n"
                                "audio_player aufile,/dev/null\n"
                                "snd_path %2\n"
                                "module_path /usr/lib/baresip/modules\n"
                                "module g711.so\n"
                                "module aufile.so\n"
                                "module sndfile.so\n"
                                "module ctrl_tcp.so\n"
                                "ctrl_tcp_listen 127.0.0.1:%3\n"
                                "module_app account.so\n"
                                "module_app menu.so\n")
                     .arg(rig.folder() + QStringLiteral("silence.wav"), dumps)
                     .arg(control)
                     .toUtf8());
    config.close();
    QFile accounts(dir + QStringLiteral("accounts"));
    accounts.open(QIODevice::WriteOnly);
    // The caller account does not register (regint=0). Each dial names the server itself.
    accounts.write("<sip:caller@127.0.0.1>;regint=0\n");
    accounts.close();
    QProcess baresip;
    baresip.setProcessChannelMode(QProcess::MergedChannels);
    baresip.setStandardOutputFile(rig.folder() + QStringLiteral("caller.log"));
    // -f points baresip at the folder holding the config and accounts files written above.
    baresip.start(QStringLiteral("baresip"), { QStringLiteral("-4"), QStringLiteral("-f"), dir });
    QTcpSocket socket;
    // Each attempt to connect waits at most 200 ms, and attempts repeat for up to 5 s. abort()
    // drops the failed attempt so that connectToHost can start again.
    if (!waitFor(
            [&] {
                socket.abort();
                socket.connectToHost(QHostAddress::LocalHost, control);
                return socket.waitForConnected(200);
            },
            5000)) {
        std::fprintf(stderr, "baresip caller did not start\n");
        return result;
    }
    const QByteArray dial = QStringLiteral(R"({"command":"dial","params":"sip:100@%1","token":"1"})")
                                .arg(rig.server())
                                .toUtf8();
    const QByteArray hangUp = R"({"command":"hangup","params":"","token":"2"})";
    // Frames each command as a netstring: length, ':', bytes, ','. The 44-byte hangup command goes
    // out as "44:" followed by the JSON and ",".
    auto send = [&](const QByteArray &command) {
        socket.write(QByteArray::number(command.size()) + ':' + command + ',');
        socket.waitForBytesWritten(1000);
    };
    std::vector<qint64> setUps;
    for (int i = 0; i <= kSetUps; ++i) {
        // A fresh buffer for each call, so events from an earlier call cannot satisfy these waits.
        // The clock starts before the dial is written, so the set-up time includes sending the
        // command and reading the event back.
        QByteArray events;
        QElapsedTimer clock;
        clock.start();
        send(dial);
        if (!waitFor(
                [&] {
                    socket.waitForReadyRead(1);
                    events += socket.readAll();
                    return events.contains("CALL_ESTABLISHED");
                },
                10000))
            return result;
        if (i == kSetUps)
            break; // the call held for the tone
        setUps.push_back(clock.elapsed());
        send(hangUp);
        waitFor(
            [&] {
                socket.waitForReadyRead(5);
                events += socket.readAll();
                return events.contains("CALL_CLOSED");
            },
            5000);
        pause(300);
    }
    result.connectMs = median(setUps);
    pause(seconds * 1000);
    send(hangUp);
    pause(500);
    // Ends baresip and waits up to 3 s for it to exit before the dump folder is read.
    baresip.terminate();
    baresip.waitForFinished(3000);
    // When several files match, the share of the last one listed is kept.
    for (const QString &name : QDir(dumps).entryList({ QStringLiteral("*dec.wav") }))
        result.share = ToneWav::toneShare(dumps + name, SipRig::kToneHz);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Seconds to hold the tone call, 60 by default. An argument that is not a number gives 0.
    const int seconds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 60;
    // Exit code 2 means programs are missing; 1 means the rig did not start or a share was not
    // measured.
    if (!SipRig::missingPrograms().isEmpty()) {
        std::fprintf(stderr, "missing: %s (scripts/install-deps)\n", qPrintable(SipRig::missingPrograms()));
        return 2;
    }
    SipRig rig;
    QString error;
    if (!rig.start(&error)) {
        std::fprintf(stderr, "rig: %s\n", qPrintable(error));
        return 1;
    }
    // The two callers run one after the other on the same rig, which is stopped only after both
    // have finished.
    const Result phone = callWithThePhone(rig, seconds);
    const Result baresip = callWithBaresip(rig, seconds);
    rig.stop();
    std::printf("call of %d s to the tone callee through kamailio\n", seconds);
    std::printf("%-10s %14s %20s\n", "caller", "dial->up (ms)", "frames with tone");
    std::printf("(dial->up: median of %d calls set up and hung up)\n", kSetUps);
    std::printf("%-10s %14lld %20.4f\n", "phone", phone.connectMs, phone.share);
    std::printf("%-10s %14lld %20.4f\n", "baresip", baresip.connectMs, baresip.share);
    // A ratio needs a measured share on both sides and a non-zero divisor. E.g. shares of 0.95 and
    // 0.97 give 0.9794, just under the goal.
    if (phone.share >= 0 && baresip.share > 0)
        std::printf("tone share phone/baresip: %.4f (goal >= 0.98)\n", phone.share / baresip.share);
    if (phone.connectMs > 0 && baresip.connectMs > 0)
        std::printf(
            "set-up time phone/baresip: %.2f (goal <= 1.2)\n", double(phone.connectMs) / baresip.connectMs);
    return phone.share >= 0 && baresip.share >= 0 ? 0 : 1;
}
