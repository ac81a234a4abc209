/*
 * Drives PhoneController against a fake HTTP server, a fake SIP engine and a fake page surface,
 * which all write into one shared events list so each test can compare the exact order of sends,
 * statuses, tones and messages. The fixture owns a millisecond clock, and advance() fires the
 * page's clock and charge timers in the order they would run. The tests cover the price check
 * before dialling, the number check, the charge at connect and every minute after, each way a call
 * ends, and starting the phone once with its stored audio devices. PhoneRequest's texts and answer
 * readers are checked first, on their own.
 */
#include "phone/PhoneController.h"

#include "phone/CallHistory.h"
#include "phone/PhoneRequest.h"
#include "phone/PhoneSurface.h"
#include "phone/SipPhone.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "support/FakePhoneSurface.h"
#include "support/FakeSipEngine.h"
#include "support/TempDir.h"

#include <QMap>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Answers by command code and writes down every request as the server reads it.
class FakeServer : public HttpTransport {
public:
    // Keyed by the first four characters of the decoded path, the command code; a path whose code
    // has no entry gets a failed result with the text "refused".
    QMap<QString, QString> answers; // code -> answer; a code without one fails
    // Points at the fixture's list and must be set before the first request, as SetUp does.
    QStringList *events = nullptr;
    std::function<void()> whileWaiting; // runs while a request waits for its answer

    HttpResult get(const QByteArray &url) override
    {
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        events->append(QStringLiteral("send ") + path);
        // std::exchange empties the hook before calling it, so it runs for one request only and a
        // request made from inside it does not trigger it again.
        if (whileWaiting)
            std::exchange(whileWaiting, {})();
        const auto found = answers.constFind(path.left(4));
        if (found == answers.constEnd())
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, found->toUtf8(), {} };
    }
};

class PhoneControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both fakes share one list, so server sends and page updates interleave in the order they
        // happened.
        server.events = &events;
        surface.events = &events;
        session.user = QStringLiteral("demo");
        session.password = QStringLiteral("pw");
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:9");
        session.sip = { QStringLiteral("127.0.0.1"), QStringLiteral("40123"), QStringLiteral("sippw") };
        // The phone reads time from nowMs, so advance() sets call durations exactly.
        phone.setClock([this] { return nowMs; });
        surface.numberText = QStringLiteral("0040722123456");
        // Default answers: a price check naming a destination and a rate, and a balance of 95 for
        // every minute charge.
        server.answers = { { QStringLiteral("rqph"), QStringLiteral("Romania - Orange_0.12") },
            { QStringLiteral("pmin"), QStringLiteral("95") } };
    }

    void startPhone()
    {
        // Showing the page starts the phone; the events and engine log of the start are dropped so
        // each test sees only what follows.
        controller.pageShown();
        ASSERT_TRUE(phone.isStarted());
        events.clear();
        engineLog.clear();
    }
    // The stack reports a state of call `call`.
    void stack(quint64 call, SipLineState state, int code = 0)
    {
        // Goes through the observer the fake engine holds, as the SIP stack would report a change
        // of line state.
        engine->observer->callChanged(call, state, code, {});
    }
    // The two timers of the page, as they would fire: the clock's tick of a
    // second before the charge that falls on the same moment.
    void advance(int seconds)
    {
        // Each step is one second: the clock tick first, then a charge when the time since connect
        // is a whole multiple of kChargeMs. The tests expect the first charge after connect at 60
        // seconds and none before.
        for (int i = 0; i < seconds; ++i) {
            nowMs += 1000;
            if (controller.clockRunning())
                controller.clockTick();
            if (controller.charging() && (nowMs - connectedAtMs) % PhoneController::kChargeMs == 0)
                controller.chargeTick();
        }
    }
    void connectCall(quint64 call)
    {
        // Records the connect moment so advance() counts charge periods from it; StreamsRunning
        // with code 200 is the report the tests use for a connected call.
        connectedAtMs = nowMs;
        stack(call, SipLineState::StreamsRunning, 200);
    }

    TempDir dir;
    QStringList events;
    std::vector<std::string> engineLog;
    FakeEngine *engine = nullptr;
    qint64 nowMs = 100'000;
    qint64 connectedAtMs = 0;
    FakeServer server;
    FakePhoneSurface surface;
    SessionState session;
    CommandChannel channel { server };
    // A file in the temporary directory, so each test starts with no history.
    CallHistory history { dir.file(QStringLiteral("history.txt")) };
    // The factory hands out a fake engine with one microphone and two speakers and keeps a raw
    // pointer to it in engine, so stack() can reach its observer.
    SipPhone phone { [this](QString *) {
        auto made = std::make_unique<FakeEngine>();
        made->log = &engineLog;
        made->capture = { QStringLiteral("USB Headset Mic") };
        made->playback = { QStringLiteral("Built-in Speakers"), QStringLiteral("USB Headset") };
        engine = made.get();
        return std::unique_ptr<SipEngine>(std::move(made));
    } };
    // Declared last, so every member it is built from exists before it and is destroyed after it.
    PhoneController controller { { session, channel, phone, history, surface, dir.path() } };
};

} // namespace

TEST(PhoneRequest, RequestsAndAnswersAsTheServerWritesThem)
{
    // Requests are a four-letter code followed by the number, then user and password separated by
    // '|'; the masked text hides only the password.
    EXPECT_EQ(
        PhoneRequest::priceCheck(QStringLiteral("0040722"), QStringLiteral("demo"), QStringLiteral("pw"))
            .text(),
        QStringLiteral("rqph0040722|demo|pw"));
    EXPECT_EQ(PhoneRequest::numberCheck(QStringLiteral("0040722")).text(), QStringLiteral("vopr0040722"));
    EXPECT_EQ(
        PhoneRequest::minuteCharge(QStringLiteral("0040722"), QStringLiteral("demo"), QStringLiteral("pw"))
            .text(),
        QStringLiteral("pmin0040722|demo|pw"));
    EXPECT_EQ(
        PhoneRequest::minuteCharge(QStringLiteral("0040722"), QStringLiteral("demo"), QStringLiteral("pw"))
            .maskedText(),
        QStringLiteral("pmin0040722|demo|***"));

    using P = PhoneRequest::Price;
    // readPrice splits at the first '_', destination before and rate after; without '_' the whole
    // answer is the rate.
    const std::pair<const char *, P> prices[] = {
        { "Romania - Orange_0.12", { "Romania - Orange", "0.12" } },
        { "0.12", { "", "0.12" } }, // no "_": all rate
        { "UK_Mobile_0.30", { "UK", "Mobile_0.30" } }, // split at the first "_"
        { "_", { "", "" } },
    };
    for (const auto &[answer, price] : prices)
        EXPECT_EQ(PhoneRequest::readPrice(QString::fromUtf8(answer)), price) << answer;

    using D = PhoneRequest::DialAnswer;
    using C = PhoneRequest::ChargeAnswer;
    // Both readers compare whole texts, dots included. "not enough credits" without dots is a
    // price when dialling and a balance when charging, and only lower-case "disconnect" ends a
    // charged call.
    const std::tuple<const char *, D, C> answers[] = {
        { "incorrect username...", D::AccountInUse, C::AccountInUse },
        { "incorrect password...", D::AccountInUse, C::AccountInUse },
        { "invalid number...", D::InvalidNumber, C::Balance },
        { "invalid code...", D::InvalidNumber, C::Balance },
        { "invalid operator...", D::InvalidNumber, C::Balance },
        { "not enough credits...", D::NotEnoughCredits, C::Balance },
        { "disconnect", D::Price, C::Disconnect },
        { "not enough credits", D::Price, C::Balance }, // whole texts, dots included
        { "Disconnect", D::Price, C::Balance },
        { "87.50", D::Price, C::Balance },
    };
    for (const auto &[answer, dial, charge] : answers) {
        EXPECT_EQ(PhoneRequest::readDialAnswer(QString::fromUtf8(answer)), dial) << answer;
        EXPECT_EQ(PhoneRequest::readChargeAnswer(QString::fromUtf8(answer)), charge) << answer;
    }

    // Minutes and seconds are each padded to two digits, and minutes grow past two digits, as
    // 120:09 shows.
    const std::tuple<int, int, const char *> clocks[] = {
        { 0, 0, "00:00" },
        { 0, 5, "00:05" },
        { 0, 42, "00:42" },
        { 0, 60, "00:00" },
        { 1, 0, "01:00" },
        { 12, 34, "12:34" },
        { 120, 9, "120:09" },
    };
    for (const auto &[minutes, seconds, text] : clocks)
        EXPECT_EQ(PhoneRequest::clockText(minutes, seconds), QString::fromLatin1(text));

    const QStringList speakers = { QStringLiteral("Default Device"), QStringLiteral("USB Headset"),
        QStringLiteral("Built-in Audio"), QStringLiteral("USBHeadset") };
    // deviceIndex compares names with blanks removed, so "U S B Headset" matches entries 1 and 3
    // and the later one, 3, is returned. A name that matches nothing, or is empty, gives 0, and a
    // hyphen still counts, so "Built in Audio" misses.
    const std::pair<const char *, int> stored[] = {
        { "", 0 }, { "Nothing like it", 0 }, { "Built in Audio", 0 }, { "Built-inAudio", 2 },
        { "U S B Headset", 3 }, // both entries match without blanks: the last wins
    };
    for (const auto &[name, index] : stored)
        EXPECT_EQ(PhoneRequest::deviceIndex(speakers, QString::fromUtf8(name)), index) << name;
}

TEST_F(PhoneControllerTest, EveryAnswerOfThePriceCheck)
{
    startPhone();
    // Each row sets the price check's answer and expects the events after the request, whether a
    // call was placed and whether a history line was added.
    struct Case {
        const char *answer; // nullptr: the request fails
        QStringList after; // what follows the request
        bool called;
    } cases[] = {
        { "incorrect username...", { "tone hangup.mp3", "status disconnected", "account in use" }, false },
        { "incorrect password...", { "tone hangup.mp3", "status disconnected", "account in use" }, false },
        { "invalid number...",
            { "info The number you have entered is invalid. Please input the number starting with 00 and "
              "country code (example 00407xxxxxxxx)." },
            false },
        { "invalid code...",
            { "info The number you have entered is invalid. Please input the number starting with 00 and "
              "country code (example 00407xxxxxxxx)." },
            false },
        { "invalid operator...",
            { "info The number you have entered is invalid. Please input the number starting with 00 and "
              "country code (example 00407xxxxxxxx)." },
            false },
        { "not enough credits...", { "info You do not have enough credits to place this call..." }, false },
        { nullptr, { "communication error" }, false },
        { "Romania - Orange_0.12", { "status connecting", "tone pickup.mp3" }, true },
        // Any other answer is a price and permits the call.
        { "0.12", { "status connecting", "tone pickup.mp3" }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(failed)");
        // Ends any call from the previous row so each dial starts from an idle phone.
        controller.endCall();
        events.clear();
        engineLog.clear();
        // With no answer the fake fails the request, which is the failed row; otherwise the row's
        // answer is set.
        server.answers.remove(QStringLiteral("rqph"));
        if (c.answer)
            server.answers[QStringLiteral("rqph")] = QString::fromUtf8(c.answer);
        const qsizetype lines = history.lines().size();

        controller.dial();

        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.first(), QStringLiteral("send rqph0040722123456|demo|pw"));
        EXPECT_EQ(events.mid(1), c.after);
        EXPECT_EQ(phone.inCall(), c.called);
        // A history line is added only when the call is placed, before any connect, with the stamp
        // and number but no duration yet.
        EXPECT_EQ(history.lines().size(), lines + (c.called ? 1 : 0));
        if (c.called) {
            EXPECT_TRUE(history.lines().last().endsWith(QStringLiteral(" - 0040722123456")));
            EXPECT_EQ(engineLog.back(), "invite 0040722123456");
        }
    }
    // After the last row, the plain "0.12" answer has left an empty destination and that rate on
    // the page.
    EXPECT_EQ(surface.destination, QString());
    EXPECT_EQ(surface.rate, QStringLiteral("0.12"));

    // An empty number asks for one and sends nothing.
    controller.endCall();
    events.clear();
    surface.numberText.clear();
    controller.dial();
    EXPECT_EQ(events, QStringList { "info Please enter a phone number..." });
}

TEST_F(PhoneControllerTest, CheckNumberShowsAPriceOrTheServersMessage)
{
    // Each row sets the number check's answer and the text expected in the destination and rate
    // boxes. When the answer is not a price, the destination shows the whole answer and the rate
    // keeps the text of the earlier answer.
    struct Case {
        const char *answer;
        const char *destination;
        const char *rate;
    } cases[] = {
        { "Romania - Orange_0.12", "Romania - Orange", "0.12" },
        { "invalid number...", "invalid number...", "0.12" }, // the rate keeps its text
        { "number not in service <b>", "number not in service <b>", "0.12" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        events.clear();
        server.answers[QStringLiteral("vopr")] = QString::fromUtf8(c.answer);
        controller.checkNumber();
        EXPECT_EQ(events, QStringList { "send vopr0040722123456" });
        EXPECT_EQ(surface.destination, QString::fromUtf8(c.destination));
        EXPECT_EQ(surface.rate, QString::fromUtf8(c.rate));
    }
    events.clear();
    server.answers.remove(QStringLiteral("vopr"));
    controller.checkNumber();
    // A failed number check reports a communication error after its request.
    EXPECT_EQ(events, (QStringList { "send vopr0040722123456", "communication error" }));
}

TEST_F(PhoneControllerTest, ACallIsChargedAtConnectThenEveryMinuteForTheNumberDialled)
{
    startPhone();
    controller.dial();
    stack(1, SipLineState::Ringing, 180);
    events.clear();
    connectCall(1);
    // Connecting stops the ringing tone, sets both volumes and charges the first period at once,
    // showing the balance answer as credits.
    EXPECT_EQ(events,
        (QStringList { "status success to connect", "tone stop", "volumes 10 10",
            "send pmin0040722123456|demo|pw", "credits 95" }));
    EXPECT_TRUE(controller.charging());

    // Digits keyed during the call go down the line; the box shows them, and
    // the charges below still name the number dialled.
    controller.keyPressed(u'5');
    controller.keyPressed(u'#');
    EXPECT_EQ(surface.numberText, QStringLiteral("00407221234565#"));
    EXPECT_EQ(engineLog.back(), "dtmf 1 #");

    events.clear();
    server.answers[QStringLiteral("pmin")] = QStringLiteral("94.88");
    // Nothing in the first 59 seconds after connect; the 60th second brings the second charge with
    // its new balance.
    advance(59);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(surface.clockText, QStringLiteral("00:59"));
    advance(1);
    EXPECT_EQ(events, (QStringList { "send pmin0040722123456|demo|pw", "credits 94.88" }));
    advance(5);
    EXPECT_EQ(surface.clockText, QStringLiteral("01:05"));

    events.clear();
    // Hanging up stops both timers, resets the clock to 00:00 and completes the history line with
    // 65 seconds, shown as 01:05.
    controller.hangUp();
    EXPECT_EQ(events, (QStringList { "tone hangup.mp3", "status disconnected" }));
    EXPECT_FALSE(controller.charging());
    EXPECT_FALSE(controller.clockRunning());
    EXPECT_EQ(surface.clockText, QStringLiteral("00:00"));
    ASSERT_EQ(history.lines().size(), 1);
    EXPECT_TRUE(history.lines().first().endsWith(QStringLiteral(" - 0040722123456 - 01:05")));
    // Without a call the keypad only fills the box.
    const auto dtmfSent = engineLog.size();
    controller.keyPressed(u'7');
    EXPECT_EQ(surface.numberText, QStringLiteral("00407221234565#7"));
    EXPECT_EQ(engineLog.size(), dtmfSent);
}

TEST_F(PhoneControllerTest, EveryAnswerOfTheMinuteChargeAndTheEndsOfACall)
{
    startPhone();
    // Each row connects a fresh call whose first charge is answered with 95, then sets the answer
    // for the charge a minute later. Only a balance answer keeps the call up.
    struct Case {
        const char *name;
        const char *pmin; // the second charge's answer; nullptr: the request fails
        QStringList after; // what follows the second charge's request
        bool stillUp;
    } cases[] = {
        { "no credit left", "disconnect",
            { "status disconnected...", "tone hangup.mp3", "status disconnected" }, false },
        { "account used elsewhere", "incorrect username...",
            { "tone hangup.mp3", "status disconnected", "account in use" }, false },
        { "failed charge", nullptr,
            { "status communication error...", "tone hangup.mp3", "status disconnected" }, false },
        { "a balance", "12.5", { "credits 12.5" }, true },
    };
    quint64 call = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous row's call, which may still be up.
        controller.endCall();
        server.answers[QStringLiteral("pmin")] = QStringLiteral("95");
        controller.dial();
        ++call;
        connectCall(call);
        server.answers.remove(QStringLiteral("pmin"));
        if (c.pmin)
            server.answers[QStringLiteral("pmin")] = QString::fromUtf8(c.pmin);
        events.clear();
        advance(60);
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.first(), QStringLiteral("send pmin0040722123456|demo|pw"));
        EXPECT_EQ(events.mid(1), c.after);
        EXPECT_EQ(phone.inCall(), c.stillUp);
        EXPECT_EQ(controller.charging(), c.stillUp);
        // A call ended by a charge records 60 seconds, the time from connect to that charge.
        if (!c.stillUp)
            EXPECT_TRUE(history.lines().last().endsWith(QStringLiteral(" - 01:00")));
    }

    // The far end hangs up: the page hangs up too and the line gets the duration.
    events.clear();
    // The last row's call is still up at 60 seconds, and three more make 01:03 when the far end
    // ends it.
    advance(3);
    stack(call, SipLineState::End);
    EXPECT_EQ(events, (QStringList { "status disconnecting", "tone hangup.mp3", "status disconnected" }));
    EXPECT_FALSE(controller.charging());
    EXPECT_TRUE(history.lines().last().endsWith(QStringLiteral(" - 01:03")));

    // A busy server: the busy tone, no charge.
    controller.dial();
    ++call;
    events.clear();
    // A 503 error from the stack gives the busy tone, and the history line of this dial gets no
    // duration.
    stack(call, SipLineState::Error, 503);
    EXPECT_EQ(events, (QStringList { "status server failure response", "tone busy.mp3" }));
    EXPECT_FALSE(history.lines().last().endsWith(QStringLiteral(":00")));
}

TEST_F(PhoneControllerTest, NoCallStaysUpOrChargedBehindTheUsersBack)
{
    startPhone();
    // Dial over a running call: it ends first and keeps its duration.
    controller.dial();
    connectCall(1);
    advance(42);
    surface.numberText = QStringLiteral("0040733000000");
    // The second dial ends call 1 first, completing its line with 00:42, and only then invites the
    // new number, as the order in the engine log shows.
    controller.dial();
    ASSERT_EQ(history.lines().size(), 2);
    EXPECT_TRUE(history.lines().at(0).endsWith(QStringLiteral(" - 0040722123456 - 00:42")));
    EXPECT_TRUE(history.lines().at(1).endsWith(QStringLiteral(" - 0040733000000")));
    const auto terminated = std::find(engineLog.begin(), engineLog.end(), "terminate 1");
    const auto invited = std::find(engineLog.begin(), engineLog.end(), "invite 0040733000000");
    EXPECT_LT(terminated, invited);

    // Logout, the main window's close and the program's end.
    connectCall(2);
    advance(10);
    // endCall hangs up call 2 and completes its line with the 10 seconds since connect.
    controller.endCall();
    EXPECT_FALSE(phone.inCall());
    EXPECT_FALSE(controller.charging());
    EXPECT_TRUE(history.lines().at(1).endsWith(QStringLiteral(" - 00:10")));

    // The first charge, at connect, already ends the call: the timers stop again.
    server.answers[QStringLiteral("pmin")] = QStringLiteral("disconnect");
    // The first charge goes out on connect, so a disconnect answer to it ends call 3 at once.
    controller.dial();
    connectCall(3);
    EXPECT_FALSE(phone.inCall());
    EXPECT_FALSE(controller.charging());
    EXPECT_FALSE(controller.clockRunning());

    // The far end hangs up while a charge waits for its answer: the answer
    // ends nothing more and charging stays stopped.
    server.answers[QStringLiteral("pmin")] = QStringLiteral("95");
    controller.dial();
    connectCall(4);
    server.answers[QStringLiteral("pmin")] = QStringLiteral("disconnect");
    // The hook fires while the charge waits for its answer, so the far end's End arrives between
    // the request and the disconnect answer, and only one hang-up follows.
    server.whileWaiting = [this] { stack(4, SipLineState::End); };
    events.clear();
    advance(60);
    EXPECT_EQ(events,
        (QStringList { "send pmin0040733000000|demo|pw", "status disconnecting", "tone hangup.mp3",
            "status disconnected" }));
    EXPECT_FALSE(controller.charging());
    EXPECT_FALSE(controller.clockRunning());
}

TEST_F(PhoneControllerTest, StartUpOnceWithTheSessionsAccountAndTheStoredDevices)
{
    // The stored speaker is spelled without blanks, and the stored microphone matches nothing.
    dir.write(QStringLiteral("kestreltv.ini"), "[VOIP]\r\nspeaker=USBHeadset\r\nmic=nothing here\r\n");
    // With no SIP account the page does not start the phone, and a later show with an account
    // still starts it.
    session.sip = {};
    controller.pageShown();
    EXPECT_FALSE(phone.isStarted()) << "no account on this network";
    session.sip = { QStringLiteral("127.0.0.1"), QStringLiteral("40123"), QStringLiteral("sippw") };
    controller.pageShown();
    ASSERT_TRUE(phone.isStarted());
    // "Default Device" comes before the engine's speakers, so the stored name matches index 2 and
    // the unmatched microphone falls back to 0.
    EXPECT_EQ(surface.speakers, (QStringList { "Default Device", "Built-in Speakers", "USB Headset" }));
    EXPECT_EQ(surface.speaker, 2);
    EXPECT_EQ(surface.microphone, 0);
    surface.microphone = 0;
    controller.dial();
    // List index 0 becomes -1 for the engine and list index 2 becomes engine speaker 1, so list
    // indices run one above engine indices.
    EXPECT_NE(std::find(engineLog.begin(), engineLog.end(), "devices -1 1"), engineLog.end())
        << "\"Default Device\" is the system's device";

    struct Case {
        int code;
        const char *message;
        const char *shown;
    } failures[] = {
        { SipEngine::kPortUnavailable, "no free SIP port",
            "warning VaxVoIP SDK: Cann't open SIP communication port." },
        { SipEngine::kPortUnavailable, "no free RTP port",
            "warning VaxVoIP SDK: Unable to open RTP communication port." },
        { 1, "the SIP stack did not start", "plain error..." },
    };
    // Each start failure gets a fresh phone and surface and shows one message only, though the
    // page is shown twice. Both port failures share one code, and the warning is chosen by the
    // engine's message.
    for (const Case &c : failures) {
        SCOPED_TRACE(c.message);
        QStringList shown;
        FakePhoneSurface failing;
        failing.events = &shown;
        SipPhone refusing([&c](QString *) {
            auto made = std::make_unique<FakeEngine>();
            made->startError = c.code;
            made->startMessage = QString::fromUtf8(c.message);
            return std::unique_ptr<SipEngine>(std::move(made));
        });
        PhoneController started { { session, channel, refusing, history, failing, dir.path() } };
        started.pageShown();
        started.pageShown(); // once per run
        EXPECT_EQ(shown, QStringList { QString::fromUtf8(c.shown) });
    }
}
