/*
 * Loopback tests of the SIP phone on the real Linphone stack against the peers a SipRig starts:
 * registration with a wrong password, how calls end for each far-end answer, shutdown, the search
 * for free SIP and RTP ports, and the phone page charging a call. LoopbackPhone owns a SipPhone
 * and gathers its sipEvent and callEnded signals into vectors that the tests poll through waitFor,
 * clearing them between calls. The SipLoopback fixture skips each test when the peer programs are
 * missing and otherwise starts the rig before the test body builds its phone. The charging test
 * drives PhoneController with a fake HTTP transport that answers the price check and the
 * per-minute charge.
 */
#include "SipRig.h"
#include "ToneWav.h"
#include "phone/CallHistory.h"
#include "phone/LinphoneSipEngine.h"
#include "phone/PhoneController.h"
#include "phone/SipPhone.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "support/FakePhoneSurface.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QRegularExpression>
#include <QUdpSocket>

#include <gtest/gtest.h>
#include <vector>

namespace {

// The phone on the real stack in file mode (no sound card): it sends a
// silent file and records what it receives.
struct LoopbackPhone {
    // The engine factory builds a LinphoneSipEngine and leaves the QString pointer it is given for
    // an error unused.
    SipPhone phone { [](QString *) {
        return std::unique_ptr<SipEngine>(std::make_unique<LinphoneSipEngine>());
    } };
    // Every sipEvent in arrival order; tests clear it before each dial so that saw and waitFor see
    // only that call's events.
    std::vector<SipEvent> events;
    struct Ended {
        QString number;
        int seconds;
        bool connected;
    };
    // One entry per callEnded signal. The tests check its size right after hangUp, shutdown or a
    // redial, so those calls must emit the signal before they return.
    std::vector<Ended> ended;

    LoopbackPhone(const SipRig &rig, const QString &password)
    {
        const QString silence = rig.folder() + QStringLiteral("silence.wav");
        // A tone of frequency 0.0 lasting 2 s gives the silent file the phone sends in place of a
        // microphone.
        ToneWav::writeTone(silence, 0.0, 2);
        phone.useFiles(silence, rig.folder() + QStringLiteral("rx.wav"));
        QObject::connect(&phone, &SipPhone::sipEvent,
            [this](SipEvent event, int, const QString &) { events.push_back(event); });
        QObject::connect(
            &phone, &SipPhone::callEnded, [this](const QString &number, int seconds, bool connected) {
                ended.push_back({ number, seconds, connected });
            });
        QString error;
        // A failed start is an EXPECT, not an ASSERT, so the test goes on and then fails at its
        // first waitFor.
        EXPECT_TRUE(phone.start({ rig.server(), rig.login(), password }, nullptr, &error))
            << error.toStdString();
    }
    // A linear search over every event since the last clear, so an event seen earlier in the same
    // call still counts.
    bool saw(SipEvent event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    bool waitFor(SipEvent event, int ms = 8000)
    {
        return ::waitFor([&] { return saw(event); }, ms);
    }
};

class SipLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = SipRig::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "SIP peers not installed (" << missing.toStdString() << "): scripts/install-deps";
        QString error;
        ASSERT_TRUE(m_rig.start(&error)) << error.toStdString();
    }
    SipRig m_rig;
};

} // namespace

TEST_F(SipLoopback, WrongPasswordFailsTheRegistration)
{
    LoopbackPhone client(m_rig, QStringLiteral("not-the-password"));
    EXPECT_TRUE(client.waitFor(SipEvent::FailToRegister));
    EXPECT_FALSE(client.saw(SipEvent::SuccessToRegister));
}

TEST_F(SipLoopback, CallsEndTheWayTheFarEndAnswers)
{
    enum class Then { HangUp, FarEndHangsUp, Redial, Nothing };
    struct Case {
        const char *number;
        SipEvent expected;
        Then then;
    };
    // Each number makes the far end answer in its own way; expected is the event that must arrive
    // after dialling it, and then picks what the test does next. 100 appears three times so that a
    // connected call is ended by each route.
    const std::vector<Case> cases = {
        { "100", SipEvent::SuccessToConnect, Then::HangUp }, // the callee: DTMF and the tone checked below
        { "486", SipEvent::RequestFailureResponse, Then::Nothing },
        { "503", SipEvent::ServerFailureResponse, Then::Nothing },
        { "603", SipEvent::GeneralFailureResponse, Then::Nothing },
        { "404", SipEvent::RequestFailureResponse, Then::Nothing },
        { "302", SipEvent::SuccessToConnect, Then::HangUp }, // redirected to the callee
        { "100", SipEvent::SuccessToConnect, Then::FarEndHangsUp },
        { "100", SipEvent::SuccessToConnect, Then::Redial },
    };
    LoopbackPhone client(m_rig, m_rig.password());
    ASSERT_TRUE(client.waitFor(SipEvent::SuccessToRegister));
    // Removed so that the tone check at the end reads a recording made by this test's calls.
    QFile::remove(m_rig.folder() + QStringLiteral("rx.wav"));

    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        client.events.clear();
        client.ended.clear();
        const QString number = QString::fromLatin1(c.number);
        client.phone.dial(number);
        ASSERT_TRUE(client.waitFor(c.expected))
            << "last event " << (client.events.empty() ? -1 : int(client.events.back())) << ", callee said "
            << m_rig.calleeOutput().toStdString();
        switch (c.then) {
        case Then::Nothing:
            ASSERT_EQ(client.ended.size(), 1u);
            EXPECT_FALSE(client.ended[0].connected);
            EXPECT_FALSE(client.phone.inCall());
            break;
        case Then::HangUp:
            // An address comparison, so only the first entry of the table checks DTMF and the
            // dialled number, not the later 100 cases.
            if (&c == &cases.front()) {
                waitFor([] { return false; }, 1500); // some tone into the recording
                client.phone.sendDtmf(u'5');
                EXPECT_TRUE(waitFor(
                    [&] { return m_rig.calleeOutput().contains(QStringLiteral("received event: '5'")); },
                    5000))
                    << m_rig.calleeOutput().toStdString();
                EXPECT_EQ(client.phone.dialledNumber(), number);
            }
            client.phone.hangUp();
            ASSERT_EQ(client.ended.size(), 1u);
            EXPECT_EQ(client.ended[0].number, number);
            EXPECT_TRUE(client.ended[0].connected);
            break;
        case Then::FarEndHangsUp:
            ASSERT_TRUE(m_rig.hangUpCallee()) << m_rig.calleeOutput().toStdString();
            EXPECT_TRUE(client.waitFor(SipEvent::DisconnectCall, 8000)) << m_rig.calleeOutput().toStdString();
            EXPECT_FALSE(client.phone.inCall());
            ASSERT_EQ(client.ended.size(), 1u);
            EXPECT_TRUE(client.ended[0].connected);
            break;
        case Then::Redial:
            client.events.clear();
            client.phone.dial(number);
            // The first call is reported ended at once, the second connects
            // and the first call's late End does not end it.
            ASSERT_EQ(client.ended.size(), 1u);
            EXPECT_TRUE(client.ended[0].connected);
            ASSERT_TRUE(client.waitFor(SipEvent::SuccessToConnect));
            waitFor([] { return false; }, 1000);
            EXPECT_FALSE(client.saw(SipEvent::DisconnectCall));
            EXPECT_TRUE(client.phone.isConnected());
            client.phone.hangUp();
            break;
        }
        // Let the stack finish the dialog before the next number.
        waitFor([] { return false; }, 300);
    }

    // The callee's tone reached the recording (the stack writes it anew for each call: the last one).
    const double share = ToneWav::toneShare(m_rig.folder() + QStringLiteral("rx.wav"), SipRig::kToneHz);
    EXPECT_GT(share, 0.5) << "share of 20 ms frames with the tone: " << share;
    client.phone.shutdown();
}

TEST_F(SipLoopback, ShutdownHangsUpAndUnregisters)
{
    LoopbackPhone client(m_rig, m_rig.password());
    ASSERT_TRUE(client.waitFor(SipEvent::SuccessToRegister));
    client.phone.dial(QStringLiteral("100"));
    ASSERT_TRUE(client.waitFor(SipEvent::SuccessToConnect));
    // Checked without waiting: by the time shutdown returns, the call must already be reported
    // ended and the unregistration seen; only the callee's "session closed" is given time.
    client.phone.shutdown();
    ASSERT_EQ(client.ended.size(), 1u);
    EXPECT_TRUE(client.ended[0].connected);
    EXPECT_TRUE(client.saw(SipEvent::SuccessToUnRegister));
    EXPECT_TRUE(
        waitFor([&] { return m_rig.calleeOutput().contains(QStringLiteral("session closed")); }, 3000))
        << m_rig.calleeOutput().toStdString();
}

TEST_F(SipLoopback, PortSearchSkipsPortsOthersHold)
{
    // Hold the SIP port the phone would take first, and the RTCP half of
    // the first free RTP pair: the stack itself would bind over both.
    QUdpSocket sipHolder;
    quint16 sipPort = SipPhone::kFirstSipPort;
    // The first SIP port from kFirstSipPort that binds is held for the whole test; ports already
    // taken are skipped on the way.
    while (!sipHolder.bind(QHostAddress::AnyIPv4, sipPort))
        ++sipPort;
    QUdpSocket rtcpHolder;
    quint16 rtpPort = SipPhone::kFirstRtpPort;
    // rtp is destroyed at the end of each turn, so the chosen RTP port is left free while
    // rtcpHolder keeps its odd neighbour. A pair is taken only when both ports bind: with
    // kFirstRtpPort free but kFirstRtpPort + 1 taken, the loop moves on by 2.
    for (;; rtpPort += 2) {
        QUdpSocket rtp;
        if (rtp.bind(QHostAddress::AnyIPv4, rtpPort) && rtcpHolder.bind(QHostAddress::AnyIPv4, rtpPort + 1))
            break;
    }
    LoopbackPhone client(m_rig, m_rig.password());
    // Both must be strictly greater: the phone has to step past the held SIP port and past the
    // whole RTP pair whose RTCP port is held, and its RTP port must stay even.
    EXPECT_GT(client.phone.sipPort(), sipPort);
    EXPECT_GT(client.phone.rtpPort(), rtpPort);
    EXPECT_EQ(client.phone.rtpPort() % 2, 0);
    EXPECT_TRUE(client.waitFor(SipEvent::SuccessToRegister));
}

namespace {
// The central server of a call: the price check permits it, each minute costs one credit.
class ChargingServer : public HttpTransport {
public:
    QStringList requests;
    int balance = 100;
    HttpResult get(const QByteArray &url) override
    {
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        requests.append(path);
        if (path.startsWith(u"rqph"))
            return { true, 200, "Loopback - Callee_1", {} };
        // Each charge lowers the balance before answering, so the first pmin returns 99.
        if (path.startsWith(u"pmin"))
            return { true, 200, QByteArray::number(--balance), {} };
        // Any other request fails with status 0 and the text "refused".
        return { false, 0, {}, QStringLiteral("refused") };
    }
};
} // namespace

TEST_F(SipLoopback, ThePhonePageChargesTheCallItPlacedAndWritesItsLineWhenTheFarEndHangsUp)
{
    LoopbackPhone client(m_rig, m_rig.password());
    ASSERT_TRUE(client.waitFor(SipEvent::SuccessToRegister));
    ChargingServer server;
    CommandChannel channel(server);
    SessionState session;
    session.user = QStringLiteral("demo");
    session.password = QStringLiteral("demo");
    // Requests go to ChargingServer, not to this address; it only gives the URLs their host part.
    session.serverBaseAddress = QStringLiteral("http://127.0.0.1:9");
    CallHistory history(m_rig.folder() + QStringLiteral("history.txt"));
    QStringList shown;
    FakePhoneSurface surface;
    surface.events = &shown;
    surface.numberText = QStringLiteral("100");
    PhoneController controller({ session, channel, client.phone, history, surface, m_rig.folder() });

    controller.dial();
    ASSERT_TRUE(client.waitFor(SipEvent::SuccessToConnect)) << m_rig.calleeOutput().toStdString();
    // Connecting triggers both the price check and the first minute's charge, in that order, each
    // with the number, user and password joined by |.
    EXPECT_EQ(server.requests, (QStringList { "rqph100|demo|demo", "pmin100|demo|demo" }));
    EXPECT_TRUE(shown.contains(QStringLiteral("credits 99")));
    EXPECT_TRUE(controller.charging());
    controller.keyPressed(u'5');
    EXPECT_TRUE(
        waitFor([&] { return m_rig.calleeOutput().contains(QStringLiteral("received event: '5'")); }, 5000))
        << m_rig.calleeOutput().toStdString();
    // The key is sent as DTMF and also appended to the shown number, yet the history line below
    // still carries 100.
    EXPECT_EQ(surface.numberText, QStringLiteral("1005"));
    // Keeps the call up past 2 s so that its duration in the history line falls in the 00:02 to
    // 00:09 range the pattern accepts.
    waitFor([] { return false; }, 2200);

    ASSERT_TRUE(m_rig.hangUpCallee()) << m_rig.calleeOutput().toStdString();
    EXPECT_TRUE(waitFor([&] { return !controller.charging(); }, 8000));
    EXPECT_EQ(surface.statusText, QStringLiteral("disconnected"));
    ASSERT_EQ(history.lines().size(), 1);
    EXPECT_TRUE(history.lines().first().contains(QRegularExpression(QStringLiteral(" - 100 - 00:0[2-9]$"))))
        << history.lines().first().toStdString();
    client.phone.shutdown();
}
