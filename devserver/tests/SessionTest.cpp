// One account, one client: a sign-in from another address takes the session
// over, and the client left behind is told "access denied...".
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Sends commands from a chosen source address, so two clients can share one account; a failed
// request reads as "<failed>".
class Sessions : public ::testing::Test {
protected:
    std::string from(const std::string &source, const std::string &command)
    {
        const Reply r = get(server.port(), target(command), 5000, source);
        return r.ok ? r.body : "<failed>";
    }
    std::string live() const
    {
        return "mms://127.0.0.1:" + std::to_string(server.streamPort()) + "/live/kids";
    }

    // The tests treat a sign-in reply that begins with '@' as a refusal.
    const std::string login = "list@demo^demo^512^190";
    const std::string play = "demo|demo^none^Kids^512^Localnet^" + todayToken();
    const std::string rerun = "rrundemo|demo^Kids^Kids^512^1^10^Localnet^" + todayToken();

    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

TEST_F(Sessions, SignInElsewhereDeniesTheFirstClientUntilItSignsInAgain)
{
    ASSERT_NE(from("127.0.0.1", login).front(), '@');
    EXPECT_EQ(from("127.0.0.1", play), live());

    ASSERT_NE(from("127.0.0.2", login).front(), '@');
    EXPECT_EQ(from("127.0.0.1", play), "access denied...");
    EXPECT_EQ(from("127.0.0.1", rerun), "access denied...");
    EXPECT_EQ(from("127.0.0.2", play), live());

    ASSERT_NE(from("127.0.0.1", login).front(), '@');
    EXPECT_EQ(from("127.0.0.2", play), "access denied...");
    EXPECT_EQ(from("127.0.0.1", play), live());

    // After the sign-off notice nobody holds the session.
    EXPECT_EQ(from("127.0.0.1", "logfdemo|demo"), "ok");
    EXPECT_EQ(from("127.0.0.2", play), live());
}

// The knob denies only demo's current client: admin plays from the same address, and an unknown
// user answers 404.
TEST_F(Sessions, AdminKnobOpensASessionElsewhere)
{
    ASSERT_NE(from("127.0.0.1", login).front(), '@');
    EXPECT_EQ(get(server.port(), "/__admin/sign-in-elsewhere?user=demo").body, "ok");
    EXPECT_EQ(from("127.0.0.1", play), "access denied...");
    // Other accounts are not affected.
    EXPECT_EQ(from("127.0.0.1", "admin|admin^none^Kids^512^Localnet^" + todayToken()), live());
    EXPECT_EQ(get(server.port(), "/__admin/sign-in-elsewhere?user=nobody").status, 404);
}
