// Subscriptions, credits and the operator's channel choice over the command
// channel: the set-up lists, purchases charged once, SMS codes used once and
// the limit on wrong codes.
#include "PortMap.h"
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace devtest;

namespace {

// One command given to RunningServer::ask and the exact body expected back.
struct Case {
    std::string command;
    std::string answer;
};

// The package list every ordinary account gets at the end of its subs answer: a count of 5, then
// one '^'-ended entry per package, with '|'-separated fields that end in a code.
const std::string kPackages = "5^"
                              "Sports Pack|Sport Plus|12|0|4|10|24|5|PK-SPORT^"
                              "Movie Pack|Cinema 1|15|0|5|12|30|8|PK-MOVIE^"
                              "Discovery Pack|Docu, Travel|10|1|2|4|20|2|PK-DISCO^"
                              "Adult Pack|XXX|20|0|5|10|40|10|PK-ADULT^"
                              "Premium All|Sport Plus, Cinema 1, Docu, XXX, Travel|40|5|15|40|100|20|PK-ALL^";
// The one answer for a refused SMS code, whether it is unknown, already used, or sent while the
// account is locked.
const std::string kBadCode = "invalid code...";

// Each test gets a fresh server with its own database. dir is declared before server, so the
// folder exists when the server opens it and is removed only after the server has stopped.
class Subscriptions : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT keeps every case checked after a failure, and the command is
    // printed with any mismatch. Cases run in order, so a later case sees what earlier ones
    // changed.
    void expectAll(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    }
    // Admin requests go to the command port under /__admin/; only the body comes back and the
    // status is not checked.
    std::string admin(const std::string &request) { return get(server.port(), "/__admin/" + request).body; }
    // The option travels URL-encoded, as "3%20EUR" for the "3 EUR" entry of paymsms; the body is
    // the new code.
    std::string issueCode(const std::string &option) { return admin("sms-issue?option=" + option); }

    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

// Read-only checks. A subs answer is credits^count^, then the current subscriptions and kPackages.
// A wrong password, an unknown user and a missing password field all get the same refusal.
TEST_F(Subscriptions, SetUpAndPaymentListsAnswerTheirFields)
{
    expectAll({
        { "subsdemo|demo",
            "100^5^Sport Plus until 2100-01-01^Cinema 1 until 2100-01-01^Docu until 2100-01-01^"
            "XXX until 2100-01-01^Travel until 2100-01-01^"
                + kPackages },
        { "subsnocredit|nocredit", "0^0^" + kPackages },
        // The lapsed subscription is not current.
        { "subsnorec|norec", "50^2^Sport Plus until 2100-01-01^Travel until 2100-01-01^" + kPackages },
        { "subsdemo|wrong", "incorrect username..." },
        { "subsnobody|x", "incorrect username..." },
        { "subsdemo", "incorrect username..." },
        { "paymsms", "3 EUR^50|5 EUR^100|6 EUR^120|9 EUR^200|10 EUR^250|" },
        { "paympaypal", "10 EUR^250^KTVPP10|20 EUR^550^KTVPP20|50 EUR^1500^KTVPP50|" },
        { "paymgecad", "10 EUR^250^KTV10|25 EUR^700^KTV25|50 EUR^1500^KTV50|" },
        { "chls", "Sport Plus\r\nCinema 1\r\nDocu\r\nXXX\r\nTravel\r\n" },
        { "recademo|demo", "ok" },
        { "recanorec|norec", "no" },
    });
}

// Credits traced through the answers: dayuser 20 - 12 = 8, demo 100 - 56 = 44 - 21 = 23, norec 50
// - 40 = 10. The names after the credits in a crds answer are the channels without a current
// subscription, so a purchase drops its channels from that list.
TEST_F(Subscriptions, PurchaseIsChargedOnceAndOpensItsChannels)
{
    expectAll({
        { "crdsdayuser|dayuser", "20,Sport Plus,Cinema 1,Docu,XXX,Travel," },
        // Three days of two packages with one-day prices 5 and 2: 21 credits, one too many.
        { "sbacdayuser^dayuser^4^2^*3*Sports~Pack^Discovery~Pack^", "not enough credits..." },
        { "crdsdayuser|dayuser", "20,Sport Plus,Cinema 1,Docu,XXX,Travel," },
        // A package named twice is paid once: one month of "Sports Pack" is 12.
        { "sbacdayuser^dayuser^0^2^Sports~Pack^Sports~Pack^",
            "You are now subscribed to Sports Pack for 1 month. Credits spent: 12" },
        { "crdsdayuser|dayuser", "8,Cinema 1,Docu,XXX,Travel," },
        { "crdsdayuser|dayuser", "8,Cinema 1,Docu,XXX,Travel," },
        // Six months of a package at 10 with a discount of 4: 56. Spaces may arrive as they are.
        { "sbacdemo^demo^2^1^Discovery Pack^",
            "You are now subscribed to Discovery Pack for 6 months. Credits spent: 56" },
        { "crdsdemo|demo", "44" },
        { "sbacdemo^demo^4^2^*3*Sports~Pack^Discovery~Pack^",
            "You are now subscribed to Sports Pack, Discovery Pack for 3 days. Credits spent: 21" },
        { "crdsdemo|demo", "23" },
        // A package brings the right to record and reopens a lapsed channel.
        { "sbacnorec^norec^3^1^Movie~Pack^", "not enough credits..." },
        { "sbacnorec^norec^1^1^Movie~Pack^",
            "You are now subscribed to Movie Pack for 3 months. Credits spent: 40" },
        { "crdsnorec|norec", "10,Docu,XXX," },
        { "recanorec|norec", "ok" },
        // Refusals change nothing.
        { "sbacdemo^demo^5^1^Sports~Pack^", "invalid subscription period..." },
        { "sbacdemo^demo^0^2^Sports~Pack^", "invalid subscription request..." },
        { "sbacdemo^demo^0^0^", "No subscriptions selected..." },
        { "sbacdemo^demo^1^1^*3*Sports~Pack^", "invalid number of days..." },
        { "sbacdemo^demo^4^1^*0*Sports~Pack^", "invalid number of days..." },
        { "sbacdemo^demo^0^1^Nowhere^", "unknown package: Nowhere..." },
        { "sbacdemo^demo^0^1^Sport~Plus^",
            "Sport Plus is sold by the day; choose a package for a longer period..." },
        { "sbacdemo^demo^0^1^Kids^", "Kids needs no subscription..." },
        { "sbacdemo^wrong^0^1^Sports~Pack^", "Incorrect password..." },
        { "sbacnobody^x^0^1^Sports~Pack^", "This username is not present in the database..." },
        { "sbacdemo^demo", "invalid subscription request..." },
        { "crdsdemo|demo", "23" },
    });
    // The subscription text carries its end date; only its start is fixed.
    EXPECT_EQ(server.ask("subsdayuser|dayuser").rfind("8^1^Sports Pack until 20", 0), 0u);
    // The restart reopens the same database file, so the purchase and the spent credits must
    // survive it.
    server.restart();
    EXPECT_EQ(server.ask("crdsdayuser|dayuser"), "8,Cinema 1,Docu,XXX,Travel,");
}

TEST_F(Subscriptions, SmsCodeAddsCreditsOnce)
{
    // "3 EUR" is worth 50 credits in the paymsms list, so demo goes from 100 to 150.
    const std::string code = issueCode("3%20EUR");
    // A code is 24 characters, the same shape as the made-up codes in the lock test.
    ASSERT_EQ(code.size(), 24u) << code;
    expectAll({
        { "chrgdemo|wrong|" + code, "incorrect username..." },
        { "chrgdemo|demo|" + code, "50 credits were added to your account. Thank you!" },
        { "crdsdemo|demo", "150" },
        { "chrgdemo|demo|" + code, kBadCode },
        { "chrgdayuser|dayuser|" + code, kBadCode },
        { "crdsdemo|demo", "150" },
    });
    // Each sms-codes line holds the code, option, credits and redeeming user, separated by tabs.
    EXPECT_NE(admin("sms-codes").find(code + "\t3 EUR\t50\tdemo\n"), std::string::npos);

    // Typed in lower case with blanks around it, a code still counts.
    std::string typed = issueCode("10%20EUR");
    // The lower-cased code with blanks around it must still be accepted; "10 EUR" adds 250, so 150
    // becomes 400.
    std::transform(
        typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(
        server.ask("chrgdemo|demo| " + typed + " "), "250 credits were added to your account. Thank you!");
    EXPECT_EQ(server.ask("crdsdemo|demo"), "400");
    // The request log keeps neither the password nor the code.
    EXPECT_EQ(admin("requests").find(code), std::string::npos);
    EXPECT_EQ(admin("requests").find("demo|demo"), std::string::npos);
}

TEST_F(Subscriptions, WrongCodesLockTheAccountUntilUnlocked)
{
    // Five wrong codes in a row for dayuser, each refused like any bad code.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server.ask("chrgdayuser|dayuser|AAAA-BBBB-CCCC-DDDD-EEE" + std::to_string(i)), kBadCode);
    const std::string code = issueCode("5%20EUR");
    // Locked: a good code is refused like a wrong one and stays unused.
    EXPECT_EQ(server.ask("chrgdayuser|dayuser|" + code), kBadCode);
    EXPECT_EQ(server.ask("crdsdayuser|dayuser"), "20,Sport Plus,Cinema 1,Docu,XXX,Travel,");
    // The empty user field shows the good code was not used up while the account was locked.
    EXPECT_NE(admin("sms-codes").find(code + "\t5 EUR\t100\t\n"), std::string::npos);
    // Another account is not locked by them.
    EXPECT_EQ(server.ask("chrgdemo|demo|" + issueCode("3%20EUR")),
        "50 credits were added to your account. Thank you!");

    // Only the admin route unlocks. Afterwards the same code adds the 100 credits of "5 EUR",
    // taking dayuser from 20 to 120.
    EXPECT_EQ(admin("sms-unlock?user=dayuser"), "ok");
    EXPECT_EQ(
        server.ask("chrgdayuser|dayuser|" + code), "100 credits were added to your account. Thank you!");
    EXPECT_EQ(server.ask("crdsdayuser|dayuser"), "120,Sport Plus,Cinema 1,Docu,XXX,Travel,");
}

TEST_F(Subscriptions, OperatorSubscriberChoosesAsManyChannelsAsThePackageAllows)
{
    // The package service listens on a port mapped from the server port. Its packid answer is the
    // number of channels an account must choose, and 0 for demo and for an unknown account.
    const int packagePort = devsrv::mappedPort(server.port(), devsrv::kPackagePort);
    EXPECT_EQ(get(packagePort, "/packidzelcom").body, "3");
    EXPECT_EQ(get(packagePort, "/packiddemo").body, "0");
    EXPECT_EQ(get(packagePort, "/packidnobody").body, "0");

    // No session yet: the request carries no password, so nobody may choose.
    EXPECT_EQ(server.ask("chadzelcom^Sport Plus,Docu,XXX,"), "access denied...");
    // A list request that carries the password opens the session that later chad requests depend
    // on.
    EXPECT_EQ(server.ask("list@zelcom^zelcom^512^190"),
        "@Please choose your channels based on your subscription...");
    EXPECT_EQ(get(server.port(), target("chadzelcom^Sport Plus,Docu,XXX,"), 5000, "127.0.0.2").body,
        "access denied...");
    // Opens a session for demo too, so its chad request reaches the package check instead of being
    // denied.
    server.ask("list@demo^demo^512^190");
    // A duplicate counts once, so two distinct channels fall short of 3. Saving three channels
    // removes them from the crds list of channels without a subscription.
    expectAll({
        { "chadzelcom^Sport Plus,Docu,", "You need to select 3 channels..." },
        { "chadzelcom^Sport Plus,Docu,Docu,", "You need to select 3 channels..." },
        { "chadzelcom^Sport Plus,Kids,Docu,", "unknown channel: Kids..." },
        { "chaddemo^Sport Plus,Docu,XXX,", "Please check your subscription with Zelcom..." },
        { "chadnobody^Sport Plus,", "This username is not present in the database..." },
        { "crdszelcom|zelcom", "0,Sport Plus,Cinema 1,Docu,XXX,Travel," },
        { "chadzelcom^Sport Plus,Docu,XXX,", "Your channels have been saved. Thank you!" },
        { "crdszelcom|zelcom", "0,Cinema 1,Travel," },
    });
    // After saving, the list answer begins with one other channel followed by Sport Plus.
    EXPECT_EQ(server.ask("list@zelcom^zelcom^512^190").rfind("Kestrel News,Sport Plus,", 0), 0u);
}

TEST_F(Subscriptions, BenchSeedGivesOneAccountItsOwnLongLists)
{
    ASSERT_EQ(get(server.port(), "/__admin/bench-seed?packages=2000&options=50").body, "ok");
    // A second seed replaces the first.
    ASSERT_EQ(get(server.port(), "/__admin/bench-seed").body, "ok");
    // The counts below still expect 2000 and 50 after the seed without parameters, not double, so
    // that seed used the same sizes and did not add to the first.
    const std::string subs = server.ask("subsbench|bench");
    EXPECT_EQ(subs.rfind("1000^0^2000^Bench Package 0001|Sport Plus, Docu|6|0|1|3|12|2|BENCH-1^", 0), 0u)
        << subs;
    // Three separators for credits, subscription count and package count, then one '^' ending each
    // of the 2000 bench packages.
    EXPECT_EQ(std::count(subs.begin(), subs.end(), '^'), 3 + 2000);
    const std::string sms = server.ask("paymsms");
    // Five '|' for the common SMS options shown by paymsms, plus one for each of the 50 seeded
    // ones.
    EXPECT_EQ(std::count(sms.begin(), sms.end(), '|'), 5 + 50);
    EXPECT_EQ(server.ask("sbacbench^bench^0^1^Bench~Package~0002^"),
        "You are now subscribed to Bench Package 0002 for 1 month. Credits spent: 7");
    // Everyone else keeps the common packages.
    EXPECT_EQ(server.ask("subsnocredit|nocredit"), "0^0^" + kPackages);
    // %7C is '|', the field separator of the answers; a user name containing it is refused with
    // 400.
    EXPECT_EQ(get(server.port(), "/__admin/bench-seed?user=a%7Cb").status, 400);
}
