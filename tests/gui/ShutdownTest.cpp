/*
 * Tests the auto-shutdown chain, in which a delay chosen in the shutdown menu sets ShutdownTimer
 * running, its timeout opens ShutdownPrompt's warning with a 30-second final countdown, and the
 * end of that countdown calls PowerOff. FakePowerOff counts those calls and can refuse them with
 * an error text. fire() emits a timer's timeout at once, so no test waits for real time. OK on the
 * warning cancels only this power-off and leaves the timer asking again, and a refused power-off
 * is reported through powerOffRefused while the timer keeps running.
 */
#include "app/AppState.h"
#include "tv/MainWindow.h"
#include "desktop/PowerOff.h"
#include "desktop/ShutdownPrompt.h"
#include "desktop/ShutdownTimer.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// The system's power switch, seen from the test: counts the calls and may refuse.
class FakePowerOff final : public PowerOff {
public:
    bool powerOff(QString *error) override
    {
        ++calls;
        if (refuse && error)
            *error = QStringLiteral("org.freedesktop.login1.InteractiveAuthorizationRequired");
        return !refuse;
    }
    int calls = 0;
    bool refuse = false;
};

// The timer's time has come, without waiting for it.
void fire(QTimer &timer)
{
    // Invoking the signal by name emits it directly, so slots connected in this thread run before
    // fire returns, and the timer's own schedule is not touched.
    QMetaObject::invokeMethod(&timer, "timeout");
}

// Matches the English string kept in each action's data rather than its shown text, so the lookup
// does not depend on the menu's language; returns nullptr when nothing matches.
QAction *item(QMenu *menu, const char *english)
{
    for (QAction *action : menu->actions()) {
        if (action->data().toString() == QLatin1String(english))
            return action;
    }
    return nullptr;
}

struct ShutdownFixture : ::testing::Test {
    // Members are built in declaration order: prompt needs power and main, and timer needs main's
    // shutdown menu and prompt, so moving any of these above what it uses would hand it an object
    // not yet built.
    AppState state;
    MainWindow main { state };
    FakePowerOff power;
    ShutdownPrompt prompt { power, &main };
    ShutdownTimer timer { *main.shutdownMenu(), prompt, &main };
    QStringList shown;

    void SetUp() override
    {
        // Collects each text the timer reports, so tests can check the last one.
        timer.inform = [this](const QString &text) { shown.append(text); };
    }
};

} // namespace

TEST_F(ShutdownFixture, MenuDelaysRestartTheTimerAndCancelStopsIt)
{
    QMenu *menu = main.shutdownMenu();
    item(menu, "in three hours")->trigger();
    // Three hours is 3 × 3600 × 1000 = 10800000 ms.
    EXPECT_EQ(timer.interval(), 10800000);
    item(menu, "in 30 minutes")->trigger();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1800000);
    // More than 1790000 ms left means the second choice restarted the timer just now, with ten
    // seconds of slack.
    EXPECT_GT(timer.timer().remainingTime(), 1790000);
    // The menu's own action is checked exactly while a timer runs.
    EXPECT_TRUE(menu->menuAction()->isChecked());
    EXPECT_EQ(shown.last(),
        QStringLiteral(
            "You have activated the auto shutdown timer! The computer will shutdown in 30 minutes!"));

    item(menu, "Cancel")->trigger();
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(menu->menuAction()->isChecked());
    EXPECT_EQ(shown.last(), QStringLiteral("The auto shutdown timer has been deactivated..."));
    EXPECT_EQ(power.calls, 0);
}

TEST_F(ShutdownFixture, OkOnTheWarningCancelsThisPowerOffAndTheTimerAsksAgain)
{
    timer.choose(0);
    fire(timer.timer()); // the delay has passed
    ASSERT_TRUE(prompt.counting());
    EXPECT_EQ(prompt.finalCountdown().interval(), 30000);
    // ASSERT rather than EXPECT, because the next line dereferences the warning.
    ASSERT_TRUE(prompt.warning() && prompt.warning()->isVisible());
    prompt.warning()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(prompt.counting());
    EXPECT_TRUE(timer.isActive());
    // After OK the timer runs again with an interval of 900000 ms, fifteen minutes.
    EXPECT_EQ(timer.interval(), 900000);

    // Next time nobody answers: the countdown ends and the computer is switched off.
    fire(timer.timer());
    ASSERT_TRUE(prompt.counting());
    fire(prompt.finalCountdown());
    EXPECT_EQ(power.calls, 1);
    // Once power-off has been called, the warning is no longer shown.
    EXPECT_FALSE(prompt.warning()->isVisible());
}

TEST_F(ShutdownFixture, ARefusedPowerOffIsReportedAndTheTimerRunsOn)
{
    power.refuse = true;
    QString reason;
    QObject::connect(&prompt, &ShutdownPrompt::powerOffRefused, [&](const QString &why) { reason = why; });
    timer.choose(4);
    prompt.run();
    // Stopping the running countdown leaves the manual fire below as its only trigger, so the
    // result does not depend on elapsed time.
    prompt.finalCountdown().stop();
    fire(prompt.finalCountdown());
    EXPECT_EQ(power.calls, 1);
    // The fake's error text reaches the signal unchanged.
    EXPECT_EQ(reason, QStringLiteral("org.freedesktop.login1.InteractiveAuthorizationRequired"));
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 10800000);
}
