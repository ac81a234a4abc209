// The fault knobs of the admin endpoint, seen from a client.
#include "TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace devtest;

namespace {

// Each test gets a new temporary folder and a server running on it. Members are built in
// declaration order, so dir must stay above server: its path has to exist when server is built,
// and server is torn down before the folder.
class Faults : public ::testing::Test {
protected:
    // Sends the query to /__admin/ on the main port and keeps only the body, so callers compare
    // against "ok" and never see the status; tests that need the status call get directly.
    std::string admin(const std::string &query) { return get(server.port(), "/__admin/" + query).body; }

    TempDir dir;
    RunningServer server { dir.path() };
};

// Polls up to 200 times with 50 ms between tries, so about 10 seconds plus the time each condition
// takes. With the 500 ms request timeouts used below, a try can last longer than its sleep.
bool eventually(const std::function<bool()> &condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST_F(Faults, DelayHoldsTheChosenCommandOnly)
{
    // Holds only requests whose command is crds, for 4000 ms, and only one of them (count=1).
    ASSERT_EQ(admin("delay?ms=4000&code=crds&count=1"), "ok");
    EXPECT_TRUE(get(server.port(), "/nocmdemo|demo", 1000).ok); // another command is not held
    // 4000 ms held against a 1000 ms client timeout, so this reply never arrives in time.
    EXPECT_FALSE(get(server.port(), "/crdsdemo|demo", 1000).ok); // the client gives up first
    // The one held request was used up above, so this crds is answered at once with demo's
    // credits.
    const Reply after = get(server.port(), "/crdsdemo|demo", 1000); // count used up
    EXPECT_TRUE(after.ok);
    EXPECT_EQ(after.body, "100");
}

TEST_F(Faults, DropBreaksTheTransferOrAnswersAnError)
{
    // count=1 breaks just the next connection; the ask that follows shows the server still
    // answers.
    ASSERT_EQ(admin("drop?mode=close&count=1"), "ok");
    const Reply broken = get(server.port(), "/recademo|demo");
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(server.ask("recademo|demo"), "ok");

    // With no count, the error holds for every list@ request until clear, while other commands are
    // answered normally.
    ASSERT_EQ(admin("drop?mode=error&code=list@"), "ok");
    EXPECT_EQ(server.ask("list@demo^demo^512^190"), "<status 503>");
    EXPECT_EQ(server.ask("list@demo^demo^512^190"), "<status 503>"); // until cleared
    EXPECT_EQ(server.ask("recademo|demo"), "ok");
    ASSERT_EQ(admin("clear"), "ok");
    EXPECT_EQ(server.ask("list@demo^demo^512^190").front(), 'K');

    // An unknown mode is refused with 400; get is used because admin() drops the status.
    EXPECT_EQ(get(server.port(), "/__admin/drop?mode=sideways").status, 400);
}

TEST_F(Faults, RefuseClosesThePortsForAWhile)
{
    // Long enough that a busy machine still sees the closed ports.
    ASSERT_EQ(admin("refuse?ms=4000"), "ok");
    // A status of 0 is taken here as no HTTP reply at all.
    EXPECT_TRUE(eventually([&] { return get(server.port(), "/recademo|demo", 500).status == 0; }));
    // The side ports close after the main one, one by one.
    EXPECT_TRUE(eventually([&] { return get(server.port() + 2, "/Kids.bmp", 500).status == 0; }));
    // Once the 4000 ms have passed, the main port answers commands again.
    EXPECT_TRUE(eventually([&] { return server.ask("recademo|demo") == "ok"; }));
}

TEST_F(Faults, StreamFaultModesAreChecked)
{
    // The loop checks all four modes, each against the same path; the mode is streamed into the
    // failure message.
    for (const char *mode : { "stall", "close", "refuse", "none" })
        EXPECT_EQ(
            get(server.port(), std::string("/__admin/stream-fault?path=live/kids&mode=") + mode).status, 200)
            << mode;
    // An unknown mode gives 400, even with no path given.
    EXPECT_EQ(get(server.port(), "/__admin/stream-fault?mode=melt").status, 400);
}

TEST_F(Faults, RequestLogMasksPasswords)
{
    server.ask("crdsdemo|demo");
    server.ask("list@demo^demo^512^190");
    server.ask("demo|demo^none^Kids^512^Localnet^" + todayToken());
    server.ask("subsdemo|demo"); // a command this server does not answer
    // Each log line is the request with its password replaced by ***, then a tab and the reply,
    // KTVWD for these, then a newline. Unanswered commands are logged the same way.
    const std::string log = admin("requests");
    EXPECT_NE(log.find("crdsdemo|***\tKTVWD\n"), std::string::npos) << log;
    EXPECT_NE(log.find("list@demo^***^512^190\tKTVWD\n"), std::string::npos) << log;
    EXPECT_NE(log.find("demo|***^none^Kids^512^Localnet^"), std::string::npos) << log;
    EXPECT_NE(log.find("subsdemo|***\tKTVWD\n"), std::string::npos) << log;
    // No password may survive anywhere in the log, not only on the lines matched above.
    EXPECT_EQ(log.find("|demo"), std::string::npos) << log;
}
