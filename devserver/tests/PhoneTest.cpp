// The phone's commands (Parts 6.1 and 7.5): answer tables of "vopr", "rqph",
// "pmin", "invs" and "inve", the per-minute debit and the invitations kept.
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace devtest;

namespace {

// One request and the exact reply expected for it. expectAll sends the cases in order on the same
// server, so cases that change state, such as debits and invitations, depend on the ones before
// them.
struct Case {
    std::string command;
    std::string answer;
};

// Each test gets a fresh temporary folder and a server running on it, so balances and invitations
// start over in every test. dir is declared before server, so the folder exists when the server
// starts and is removed only after the server is destroyed.
class Phone : public ::testing::Test {
protected:
    // Every case is sent even after one fails; the streamed command names the failing case.
    void expectAll(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    }
    // Only the body of a /__admin/ page on the server's own port is returned; the status is
    // dropped, so a missing page shows up only as an unexpected body.
    std::string admin(const std::string &what) { return get(server.port(), "/__admin/" + what).body; }

    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

TEST_F(Phone, CheckNumberAnswersPriceOrWhyNot)
{
    expectAll({
        { "vopr00999100", "Kestrel Demo - Tone line_2" },
        { "vopr00999486", "Kestrel Demo - Test line_1" },
        { "vopr00999900", "Kestrel Demo - Premium line_40" },
        { "vopr0040712345678", "Romania - Mobile_2" },
        { "vopr0040212345678", "Romania - Bucharest_1" },
        { "vopr00447911123456", "United Kingdom - Mobile_3" },
        { "vopr0012125550100", "USA and Canada_1" },
        { "vopr0040812345678", "invalid operator..." },
        { "vopr00999200", "invalid operator..." },
        { "vopr00888123456", "invalid code..." },
        { "vopr0712345678", "invalid number..." },
        { "vopr+40712345678", "invalid number..." },
        { "vopr0040 712345678", "invalid number..." },
        { "vopr0099910", "invalid number..." },
        { "vopr", "invalid number..." },
    });
}

// A success answers the same name and rate as "vopr". A request with no user or password fields
// reads as a wrong username. The credit check covers one minute at the line's rate: 3 credits pass
// the rate-2 tone line (3 ≥ 2) but not the rate-40 premium line.
TEST_F(Phone, RequestCallAnswersPriceOrRefusal)
{
    expectAll({
        { "rqph00999100|demo|demo", "Kestrel Demo - Tone line_2" },
        { "rqph0040712345678|demo|demo", "Romania - Mobile_2" },
        { "rqph00999900|demo|demo", "Kestrel Demo - Premium line_40" },
        { "rqph00999100|demo|wrong", "incorrect password..." },
        { "rqph00999100|nobody|demo", "incorrect username..." },
        { "rqph00999100", "incorrect username..." },
        { "rqph12345|demo|demo", "invalid number..." },
        { "rqph00888123456|demo|demo", "invalid code..." },
        { "rqph0040812345678|demo|demo", "invalid operator..." },
        // lowcredit holds 3 credits: one minute of the tone line, not of the premium line.
        { "rqph00999100|lowcredit|lowcredit", "Kestrel Demo - Tone line_2" },
        { "rqph00999900|lowcredit|lowcredit", "not enough credits..." },
        { "rqph00999100|nocredit|nocredit", "not enough credits..." },
    });
    // The account signed in on another computer since.
    ASSERT_EQ(admin("sign-in-elsewhere?user=demo"), "ok");
    // Once the admin knob signs demo in elsewhere, its correct password is refused both for a call
    // request and for a minute's debit.
    EXPECT_EQ(server.ask("rqph00999100|demo|demo"), "incorrect password...");
    EXPECT_EQ(server.ask("pmin00999100|demo|demo"), "incorrect password...");
}

TEST_F(Phone, EveryMinuteIsDebitedUntilTheCreditsRunOut)
{
    // The charge at connect and one a minute after, at the number's rate.
    expectAll({
        { "pmin00999100|demo|demo", "98" },
        { "pmin00999100|demo|demo", "96" },
        { "pmin00999486|demo|demo", "95" },
        { "pmin00999100|demo|wrong", "incorrect password..." },
        { "pmin00999100|nobody|demo", "incorrect username..." },
        { "pmin00888123456|demo|demo", "disconnect" },
        { "pmin00999100|lowcredit|lowcredit", "1" },
        { "pmin00999100|lowcredit|lowcredit", "disconnect" },
        { "pmin00999100|nocredit|nocredit", "disconnect" },
    });
    // The admin balances match the last debit answers; the refused minute took nothing from
    // lowcredit.
    EXPECT_EQ(admin("credits?user=demo"), "95");
    EXPECT_EQ(admin("credits?user=lowcredit"), "1");
    // The "crds" command reads the same balance the phone commands debit.
    EXPECT_EQ(server.ask("crdsdemo|demo"), "95"); // every channel is open to demo
    // The charge log has one line per successful debit, ending in tab, user, number and amount.
    // The 4 debits (demo 2, 2, 1 and lowcredit 2) give exactly 4 lines, so refusals and
    // disconnects log nothing.
    const std::string charges = admin("phone-charges");
    EXPECT_NE(charges.find("\tdemo\t00999100\t2\n"), std::string::npos) << charges;
    EXPECT_NE(charges.find("\tdemo\t00999486\t1\n"), std::string::npos) << charges;
    EXPECT_NE(charges.find("\tlowcredit\t00999100\t2\n"), std::string::npos) << charges;
    EXPECT_EQ(std::count(charges.begin(), charges.end(), '\n'), 4) << charges;
    // The balance survives a restart; the admin knob resets it.
    server.restart();
    // The balance of 1 is read back after the restart, so it was stored, not held in memory.
    EXPECT_EQ(admin("credits?user=lowcredit"), "1");
    // set=3 answers the new balance, and the next tone-line minute takes 2 of it, leaving 1.
    EXPECT_EQ(admin("credits?user=lowcredit&set=3"), "3");
    EXPECT_EQ(server.ask("pmin00999100|lowcredit|lowcredit"), "1");
}

// Only the fields before the message are split on '|', so the '|' inside "Watch with me | tonight"
// stays in the message. Duplicates are checked per sender and recipient, and e-mail recipients
// compare without regard to case.
TEST_F(Phone, InvitationsAreRecordedNotDelivered)
{
    expectAll({
        { "invsdemo|demo|0040712345678|Join me on Kestrel TV", "ok" },
        { "invsdemo|demo|0040712345678|Again", "you already sent an invitation to this recipient..." },
        { "invsdemo|demo|0712345678|Hi", "incorrect phone number..." },
        { "invsdemo|demo|00888123456|Hi", "incorrect phone number..." },
        { "invsdemo|wrong|0040722000000|Hi", "incorrect password..." },
        { "invsnobody|demo|0040722000000|Hi", "incorrect username..." },
        { "invedemo|demo|friend@example.com|Watch with me | tonight", "ok" },
        { "invedemo|demo|Friend@Example.com|Again", "you already sent an invitation to this recipient..." },
        { "invedemo|demo|not-an-address| ", "Incorrect e-mail address..." },
        { "invedemo|wrong|other@example.com|Hi", "incorrect password..." },
        { "invenobody|x|other@example.com|Hi", "incorrect username..." },
        // Another sender may invite the same recipient; an empty message arrives as a blank.
        { "invsadmin|admin|0040712345678| ", "ok" },
    });
    EXPECT_EQ(admin("invitations").size() > 0, true);
    std::string lines = admin("invitations");
    // time, sender, kind, recipient, message; oldest first
    std::vector<std::string> rows;
    // Each row keeps the line after its first tab, which drops the leading time; text after the
    // last '\n' is not turned into a row.
    for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(lines.substr(lines.find('\t', start) + 1, end - lines.find('\t', start) - 1));
    // Three rows: the refused invitations were not recorded.
    ASSERT_EQ(rows.size(), 3u) << lines;
    EXPECT_EQ(rows[0], "demo\tsms\t0040712345678\tJoin me on Kestrel TV");
    EXPECT_EQ(rows[1], "demo\temail\tfriend@example.com\tWatch with me | tonight");
    EXPECT_EQ(rows[2], "admin\tsms\t0040712345678\t ");
    // The request log keeps neither the recipient nor the message.
    const std::string log = admin("requests");
    EXPECT_EQ(log.find("0040712345678|Join"), std::string::npos) << log;
    EXPECT_EQ(log.find("friend@example.com"), std::string::npos) << log;
}

TEST_F(Phone, SipSideIsOffUnlessAskedFor)
{
    // Without --sip, the report is a single line giving the reason the SIP side is off.
    EXPECT_EQ(admin("sip"), "off: not asked for (--sip)\n");
}
