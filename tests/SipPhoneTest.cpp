/*
 * Tests the SIP phone layer against a fake engine. One test checks how CallTracker turns stack
 * line states into phone events; the others check how SipPhone orders hang-ups, invites, status
 * texts and ended-call reports. PhoneFixture builds a SipPhone whose engine factory creates a
 * FakeEngine that writes into the fixture's log. The fixture then drives the phone by calling the
 * engine's observer directly and by moving a test clock. Tests compare log lines in order, so the
 * exact sequence of engine calls and signals is part of what they check.
 */
#include "phone/SipPhone.h"

#include "phone/CallTracker.h"
#include "support/FakeSipEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The phone on a fake stack, with a clock the test moves and every signal written down.
struct PhoneFixture {
    // Filled by both the fake engine's calls and the two signal handlers below, so one vector
    // shows how they interleave.
    std::vector<std::string> log;
    // Set when the phone calls the factory and null before that, so stack() can only be used after
    // startPhone().
    FakeEngine *engine = nullptr;
    // Milliseconds the phone's clock returns. Tests advance it to set call durations: connecting
    // at 1000 and redialling at 43500 gives a reported 42 seconds.
    qint64 nowMs = 0;
    // Declared after log, engine and nowMs, so those members exist before the phone is built. The
    // factory ignores its QString pointer argument.
    SipPhone phone { [this](QString *) {
        auto made = std::make_unique<FakeEngine>();
        made->log = &log;
        engine = made.get();
        return std::unique_ptr<SipEngine>(std::move(made));
    } };
    std::vector<QString> statuses;

    PhoneFixture()
    {
        phone.setClock([this] { return nowMs; });
        // Each status text goes into statuses for the registration test and into log, so it is
        // ordered against engine calls.
        QObject::connect(&phone, &SipPhone::statusChanged, [this](const QString &text) {
            statuses.push_back(text);
            log.push_back("status " + text.toStdString());
        });
        QObject::connect(
            &phone, &SipPhone::callEnded, [this](const QString &number, int seconds, bool connected) {
                // Writes the number, the whole seconds and an "up" suffix, which appears only when
                // the call had connected.
                log.push_back("ended " + number.toStdString() + " " + std::to_string(seconds)
                    + (connected ? " up" : ""));
            });
    }
    // Starts with a fixed address, port and password, then empties the log so tests see only what
    // follows start-up.
    void startPhone()
    {
        ASSERT_TRUE(
            phone.start({ QStringLiteral("127.0.0.1"), QStringLiteral("10001"), QStringLiteral("pw") }));
        log.clear();
    }
    // Feeds a line state into the phone the way the stack would, through the observer the fake
    // engine holds.
    void stack(quint64 call, SipLineState state, int code = 0, const QString &reason = {})
    {
        engine->observer->callChanged(call, state, code, reason);
    }
};

} // namespace

// Each case runs its steps on a fresh tracker for call 7. Only the last step's outcome is checked:
// the event it raises, whether the ended call counts as connected, and that the tracker holds no
// call afterwards.
TEST(CallTracker, StackStatesBecomeThePhoneEvents)
{
    using S = SipLineState;
    using E = SipEvent;
    struct Step {
        S state;
        int code;
        const char *reason;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        E lastEvent;
        bool connected; // what the ended call reports
    };
    const std::vector<Case> cases = {
        { "busy here", { { S::Progress, 0, "" }, { S::Ringing, 180, "" }, { S::Error, 486, "Busy Here" } },
            E::RequestFailureResponse, false },
        { "nobody by that number", { { S::Progress, 0, "" }, { S::Error, 404, "Not Found" } },
            E::RequestFailureResponse, false },
        { "server failure", { { S::Progress, 0, "" }, { S::Error, 503, "Service Unavailable" } },
            E::ServerFailureResponse, false },
        // The stack's own 503 when the INVITE got no final answer is no server failure.
        { "no final answer", { { S::Progress, 0, "" }, { S::Error, 503, "I/O error" } }, E::FailToConnect,
            false },
        { "redirect not followed", { { S::Progress, 0, "" }, { S::Error, 302, "Moved Temporarily" } },
            E::RedirectionResponse, false },
        { "decline arrives as End", { { S::Progress, 0, "" }, { S::End, 603, "Decline" } },
            E::GeneralFailureResponse, false },
        { "global failure", { { S::Progress, 0, "" }, { S::Error, 600, "Busy Everywhere" } },
            E::GeneralFailureResponse, false },
        { "no answer code at all", { { S::Progress, 0, "" }, { S::Error, 0, "" } }, E::FailToConnect, false },
        { "far end hangs up", { { S::Progress, 0, "" }, { S::StreamsRunning, 200, "" }, { S::End, 0, "" } },
            E::DisconnectCall, true },
        // RTP time-out on a call that is up: ends like a hang-up, so charging stops.
        { "connected call fails", { { S::StreamsRunning, 200, "" }, { S::Error, 408, "Request Timeout" } },
            E::DisconnectCall, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CallTracker tracker;
        // The call begins at time 0 and every state arrives at 5000, so all cases share the same
        // timing.
        tracker.begin(7, QStringLiteral("0040700"), 0);
        CallTracker::Outcome outcome;
        for (const auto &step : c.steps)
            outcome = tracker.onState(7, step.state, step.code, QString::fromLatin1(step.reason), 5000);
        ASSERT_TRUE(outcome.event.has_value());
        EXPECT_EQ(*outcome.event, c.lastEvent);
        ASSERT_TRUE(outcome.ended.has_value());
        EXPECT_EQ(outcome.ended->connected, c.connected);
        EXPECT_FALSE(tracker.hasCall());
    }
}

// A second dial while a call is up first reports the running call as ended and then terminates it.
// The duration runs from the connect at 1000 to the redial at 43500, which is 42 whole seconds.
TEST(SipPhone, DialOverARunningCallEndsItFirstAndKeepsItsDuration)
{
    PhoneFixture f;
    f.startPhone();
    f.phone.dial(QStringLiteral("0040711"));
    f.nowMs = 1000;
    f.stack(1, SipLineState::StreamsRunning, 200);
    f.nowMs = 43'500;
    f.log.clear();

    f.phone.dial(QStringLiteral("0040722"));

    const std::vector<std::string> expected
        = { "ended 0040711 42 up", "terminate 1", "invite 0040722", "status connecting" };
    EXPECT_EQ(f.log, expected);
    EXPECT_EQ(f.phone.dialledNumber(), QStringLiteral("0040722"));

    // The first call's End arrives late, after the new call started: it must
    // neither end the new call nor report the first one twice.
    f.log.clear();
    f.stack(1, SipLineState::End, 0);
    EXPECT_TRUE(f.log.empty());
    EXPECT_TRUE(f.phone.inCall());
    // The new call has id 2. Its StreamsRunning still marks the phone connected after call 1's
    // stray End.
    f.stack(2, SipLineState::StreamsRunning, 200);
    EXPECT_TRUE(f.phone.isConnected());
}

// The digit sent before the call is up is dropped. Only the three digits sent after StreamsRunning
// are collected, and they are kept apart from the dialled number.
TEST(SipPhone, DigitsDuringACallNeverChangeTheNumberDialled)
{
    PhoneFixture f;
    f.startPhone();
    f.phone.dial(QStringLiteral("0040733"));
    f.phone.sendDtmf(u'9'); // not up yet: nothing to send it on
    f.stack(1, SipLineState::StreamsRunning, 200);
    for (const QChar digit : QStringLiteral("12#"))
        f.phone.sendDtmf(digit);

    EXPECT_EQ(f.phone.dialledNumber(), QStringLiteral("0040733"));
    EXPECT_EQ(f.phone.dtmfDigits(), QStringLiteral("12#"));
    f.log.clear();
    f.stack(1, SipLineState::End, 0);
    // A far-end hang-up sets the disconnecting status before the ended report. The clock never
    // moved, so the duration is 0.
    const std::vector<std::string> expected = { "status disconnecting", "ended 0040733 0 up" };
    EXPECT_EQ(f.log, expected);
}

// The first Ok switches the wording from register to reregister for every later Progress, Ok and
// Failed report. A failure before the first Ok still reads as register.
TEST(SipPhone, RegistrationReportsInTheOrderTheyCome)
{
    PhoneFixture f;
    f.startPhone();
    auto *observer = f.engine->observer;
    observer->registrationChanged(SipRegistration::Progress, 0);
    observer->registrationChanged(SipRegistration::Failed, 401);
    observer->registrationChanged(SipRegistration::Progress, 0);
    observer->registrationChanged(SipRegistration::Ok, 200);
    // The stack repeats Ok at each refresh.
    observer->registrationChanged(SipRegistration::Progress, 0);
    observer->registrationChanged(SipRegistration::Ok, 200);
    observer->registrationChanged(SipRegistration::Failed, 408);
    const std::vector<QString> expected = {
        QStringLiteral("trying to register"),
        QStringLiteral("failed to register"),
        QStringLiteral("trying to register"),
        QStringLiteral("success to register"),
        QStringLiteral("trying to reregister"),
        QStringLiteral("success to reregister"),
        QStringLiteral("failed to reregister"),
    };
    EXPECT_EQ(f.statuses, expected);
}

// Shutdown terminates the call, then reports it ended with 65 seconds, and only then stops the
// engine.
TEST(SipPhone, ShutdownHangsUpBeforeTheStackStops)
{
    PhoneFixture f;
    f.startPhone();
    f.phone.dial(QStringLiteral("0040744"));
    f.stack(1, SipLineState::StreamsRunning, 200);
    f.nowMs = 65'000;
    f.log.clear();
    f.phone.shutdown();
    const std::vector<std::string> expected = { "terminate 1", "ended 0040744 65 up", "stop 2000" };
    EXPECT_EQ(f.log, expected);
    EXPECT_FALSE(f.phone.isStarted());
}

// Uses its own phone without the fixture. The engine's start error comes back through start's out
// parameter and leaves the phone unstarted, even with an empty configuration.
TEST(SipPhone, NoFreePortIsReportedWithTheStacksCode)
{
    SipPhone phone([](QString *) {
        auto engine = std::make_unique<FakeEngine>();
        engine->startError = SipEngine::kPortUnavailable;
        return std::unique_ptr<SipEngine>(std::move(engine));
    });
    int code = 0;
    EXPECT_FALSE(phone.start({}, &code));
    EXPECT_EQ(code, SipEngine::kPortUnavailable);
    EXPECT_FALSE(phone.isStarted());
}
