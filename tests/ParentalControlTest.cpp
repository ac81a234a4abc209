/*
 * Checks ParentalControl on its own, with a fresh object for each case. For the reason the code
 * box was opened for, it checks what entering a code returns, whether a channel ends up accepted,
 * and how cancel clears both. It also checks that a new code applies at once and that load and
 * store carry four settings. Last, it checks which channel names need the code while the control
 * is active.
 */
#include "account/ParentalControl.h"

#include "app/MainSettings.h"

#include <gtest/gtest.h>

namespace {

using Reason = ParentalControl::Reason;
using Outcome = ParentalControl::Outcome;

} // namespace

TEST(ParentalControl, TheCodeActsOnTheReasonItWasAskedFor)
{
    // One row per reason and typed text. Only a channel reason with the exact code sets accepted.
    // The right code opens settings for Access and closes the box for no reason, without accepting
    // in either case.
    struct Case {
        const char *name;
        Reason reason;
        QString typed;
        Outcome outcome;
        bool accepted;
    };
    const Case cases[] = {
        {"channel, right code", Reason::Channel, QStringLiteral("1234"), Outcome::Accepted, true},
        {"channel, wrong code", Reason::Channel, QStringLiteral("4321"), Outcome::WrongCode, false},
        {"channel, empty box", Reason::Channel, QString(), Outcome::WrongCode, false},
        {"channel, code with a blank", Reason::Channel, QStringLiteral("1234 "), Outcome::WrongCode, false},
        {"access, right code", Reason::Access, QStringLiteral("1234"), Outcome::OpenSettings, false},
        {"access, wrong code", Reason::Access, QStringLiteral("12345"), Outcome::WrongCode, false},
        {"no reason, right code", Reason::None, QStringLiteral("1234"), Outcome::Close, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per row, so no accepted flag carries over from the row before.
        ParentalControl control; // the built-in code
        control.setReason(c.reason);
        EXPECT_EQ(control.enter(c.typed), c.outcome);
        EXPECT_EQ(control.accepted(), c.accepted);
        // Entering a code leaves the reason as it was set, whatever the outcome.
        EXPECT_EQ(control.reason(), c.reason);
    }
}

TEST(ParentalControl, CancelAfterAWrongCodeDeniesTheChannel)
{
    ParentalControl control;
    control.setReason(Reason::Channel);
    EXPECT_EQ(control.enter(QStringLiteral("0000")), Outcome::WrongCode);
    // Cancel sets the reason back to None as well as clearing the accepted flag.
    control.cancel();
    EXPECT_FALSE(control.accepted());
    EXPECT_EQ(control.reason(), Reason::None);

    // A flag a caller forgot to reset does not survive a Cancel either.
    control.setReason(Reason::Channel);
    EXPECT_EQ(control.enter(QStringLiteral("1234")), Outcome::Accepted);
    control.cancel();
    EXPECT_FALSE(control.accepted());
}

TEST(ParentalControl, ANewCodeTakesEffectAtOnce)
{
    ParentalControl control;
    control.setReason(Reason::Channel);
    control.setCode(QStringLiteral(" 9876 ")); // kept as the settings file will give it back
    // The stored code is trimmed, so " 9876 " reads back as "9876", and the built-in code is
    // refused straight after.
    EXPECT_EQ(control.code(), QStringLiteral("9876"));
    EXPECT_EQ(control.enter(QStringLiteral("1234")), Outcome::WrongCode);
    EXPECT_EQ(control.enter(QStringLiteral("9876")), Outcome::Accepted);
}

TEST(ParentalControl, KeepsItsFourValuesInTheirOwnSettings)
{
    MainSettings in;
    in.parentalcontrol = false;
    in.parentalcontrolpas = QStringLiteral("5555");
    in.showxc = false;
    in.showxv = true;
    ParentalControl control;
    // Each MainSettings field maps to one getter: parentalcontrol to active, parentalcontrolpas to
    // code, showxc to the XXX channels flag and showxv to the adult video flag.
    control.load(in);
    EXPECT_FALSE(control.active());
    EXPECT_EQ(control.code(), QStringLiteral("5555"));
    EXPECT_FALSE(control.showXXXChannels());
    EXPECT_TRUE(control.showAdultVideoOnDemand());

    control.setShowXXXChannels(true);
    MainSettings out;
    // Store writes all four back, including the one changed after load.
    control.store(out);
    EXPECT_FALSE(out.parentalcontrol);
    EXPECT_EQ(out.parentalcontrolpas, QStringLiteral("5555"));
    EXPECT_TRUE(out.showxc);
    EXPECT_TRUE(out.showxv);
}

TEST(ParentalControl, OnlyAdultChannelsAskForTheCodeAndOnlyWhileActive)
{
    struct Case {
        bool active;
        const char *channel;
        bool asks;
    };
    // A name asks only if it holds the upper-case text, anywhere in it, and an inactive control
    // never asks.
    const Case cases[] = {
        {true, "XXX Nights", true},
        {true, "Late XXX", true},
        {true, "xxx lower case", false}, // as the channel list matches it
        {true, "News 24", false},
        {false, "XXX Nights", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        ParentalControl control;
        control.setActive(c.active);
        EXPECT_EQ(control.needsCode(QString::fromLatin1(c.channel)), c.asks);
    }
}
