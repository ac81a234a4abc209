// What a client changes survives a restart of the devserver.
#include "Sqlite.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace devtest;

TEST(Persistence, CreditsSubscriptionsAndSessionsSurviveARestart)
{
    TempDir dir;
    RunningServer server(dir.path());
    const std::string play = "dayuser|dayuser^none^Sport~Plus^1024^Localnet^" + todayToken();
    const std::string address = "mms://127.0.0.1:" + std::to_string(server.streamPort()) + "/live/sport-plus";

    ASSERT_EQ(server.ask(play), "5_one day subscription?");
    ASSERT_EQ(server.ask("sbacdayuser^dayuser^4^1^Sport Plus^"),
        "You are now subscribed to Sport Plus for 1 day. Credits spent: 5");
    ASSERT_EQ(server.ask("list@demo^demo^512^190").front(), 'K');
    ASSERT_EQ(get(server.port(), "/__admin/sign-in-elsewhere?user=demo").body, "ok");

    server.restart();

    EXPECT_EQ(server.ask("crdsdayuser|dayuser").substr(0, 3), "15,");
    EXPECT_EQ(server.ask(play), address);
    EXPECT_EQ(server.ask("demo|demo^none^Kids^512^Localnet^" + todayToken()), "access denied...");
    // Seeding happens once: the restart did not restore the spent credits.
    EXPECT_EQ(server.ask("crdsnocredit|nocredit").substr(0, 2), "0,");
    EXPECT_EQ(server.ask("crdsdemo|demo"), "100");
}

// A database made before titles had prices has no title table rows; the
// next start adds them, and keeps what the database already held.
TEST(Persistence, ADatabaseFromBeforeTheTitlesGetsThemAtTheNextStart)
{
    TempDir dir;
    RunningServer server(dir.path());
    ASSERT_EQ(server.ask("sbacdayuser^dayuser^4^1^Sport Plus^"),
        "You are now subscribed to Sport Plus for 1 day. Credits spent: 5");
    server.server().stop();
    {
        devsrv::sql::Database db(dir.path() + "/devserver.db");
        db.exec("DELETE FROM titles; DELETE FROM meta WHERE key = 'seeded-titles'");
    }
    server.restart();

    EXPECT_EQ(server.ask("vodedayuser|dayuser^none^Deep~Blue^512"), "@10");
    EXPECT_EQ(server.ask("crdsdayuser|dayuser").substr(0, 3), "15,");
}
