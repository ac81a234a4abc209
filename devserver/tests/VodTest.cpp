// Video on demand over the command channel: prices, purchases charged once,
// refusals, and the education network's views and grades.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// One exchange on the command channel: the command text and the whole answer it must get back,
// compared character for character, trailing dots included.
struct Case {
    std::string command;
    std::string answer;
};

// Each test gets a fresh temporary directory and a server running on it, so credits, purchases,
// views and grades start from the same state in every test.
class Vod : public ::testing::Test {
protected:
    // Runs the cases in the given order, because later answers depend on what earlier commands
    // changed, such as a purchase or a grade. EXPECT rather than ASSERT lets the remaining cases
    // run after a mismatch, and the message names the failing command.
    void expectAll(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    }
    std::string address(const std::string &slug) const
    {
        return "mms://127.0.0.1:" + std::to_string(server.streamPort()) + "/vod/" + slug + ".asf";
    }
    // "/vode" or "/voda" as the client builds it: every space becomes "~".
    static std::string request(const std::string &code, const std::string &user, const std::string &password,
        const std::string &title)
    {
        // The fixed middle field is joined before the loop below, so its space is turned into "~"
        // as well; request("vode", "demo", "demo", "Night Train") gives
        // "vodedemo|demo^Kestrel~News^Night~Train^512".
        std::string text = code + user + "|" + password + "^Kestrel News^" + title + "^512";
        for (char &c : text)
            if (c == ' ')
                c = '~';
        return text;
    }

    // Declared before server, so the directory is constructed first and its path is ready when
    // server is initialised with it.
    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

// "vode" asks the price: a title that is free or already bought answers its address, a priced one
// answers "@" and the price, and an account that may not buy it gets a refusal.
TEST_F(Vod, PriceQuestionAnswersAddressPriceOrRefusal)
{
    // The last case carries only the user name and password, with no title fields, and is answered
    // as an unavailable channel.
    expectAll({
        { request("vode", "demo", "demo", "Night Train"), address("night-train") },
        { request("vode", "demo", "demo", "Mountain Year"), address("mountain-year") },
        { request("vode", "demo", "demo", "The Long Road"), "@25" },
        { request("vode", "demo", "demo", "After Midnight"), "@15" },
        { request("vode", "demo", "demo", "Harbour Lights"), "@insufficient credits..." },
        { request("vode", "nocredit", "nocredit", "Deep Blue"), "@insufficient credits..." },
        { request("voda", "nocredit", "nocredit", "Deep Blue"), "@insufficient credits..." },
        { request("vode", "nocredit", "nocredit", "Paper Boats"), address("paper-boats") },
        // The lessons are listed, and sold, to education accounts only.
        { request("vode", "demo", "demo", "Algebra Basics"), "channel not available for the moment..." },
        { request("vode", "pupil", "pupil", "Algebra Basics"), address("algebra-basics") },
        { request("vode", "pupil", "pupil", "Romanian Grammar"), "@5" },
        { request("vode", "demo", "demo", "No Such Title"), "channel not available for the moment..." },
        // A title may arrive with its spaces as they are.
        { "vodedemo|demo^none^Night Train^512", address("night-train") },
        { request("vode", "demo", "wrong", "Night Train"), "Incorrect password..." },
        { request("voda", "demo", "wrong", "The Long Road"), "Incorrect password..." },
        { request("vode", "nobody", "x", "Night Train"), "This username is not present in the database..." },
        { request("vode", "oldclient", "oldclient", "Night Train"),
            "Please update the Kestrel TV client..." },
        { "vodedemo|demo", "channel not available for the moment..." },
    });
}

// demo starts at 100 credits. Buying The Long Road at 25 leaves 75, and buying Deep Blue after the
// restart leaves 65, so Deep Blue costs 10.
TEST_F(Vod, PurchaseChargesOnceAndSurvivesARestart)
{
    expectAll({
        { request("vode", "demo", "demo", "The Long Road"), "@25" },
        { "crdsdemo|demo", "100" }, // asking costs nothing
        { request("voda", "demo", "demo", "The Long Road"), address("the-long-road") },
        { "crdsdemo|demo", "75" },
        // Bought: the question now answers the address, and buying again is free.
        { request("vode", "demo", "demo", "The Long Road"), address("the-long-road") },
        { request("voda", "demo", "demo", "The Long Road"), address("the-long-road") },
        { "crdsdemo|demo", "75" },
        // A free title costs nothing through "/voda" either.
        { request("voda", "demo", "demo", "Night Train"), address("night-train") },
        { "crdsdemo|demo", "75" },
        // Another account has not bought it.
        { request("vode", "admin", "admin", "The Long Road"), "@25" },
    });
    // The restart keeps the same directory, so purchases and the balance must have been stored
    // there and not only in memory.
    server.restart();
    expectAll({
        { request("vode", "demo", "demo", "The Long Road"), address("the-long-road") },
        { request("voda", "demo", "demo", "Deep Blue"), address("deep-blue") },
        { "crdsdemo|demo", "65" },
    });
}

// The refusal comes before any charge: "voda" on a priced title leaves the balance at 100.
TEST_F(Vod, AnAccountSignedInElsewhereIsDenied)
{
    // A login with "list" must succeed before the account can be marked as signed in elsewhere;
    // ASSERT ends the test here if it does not.
    ASSERT_EQ(server.ask("list@demo^demo^512^190").front(), 'K');
    // This goes to the server's command port, not the stream port used by address().
    ASSERT_EQ(get(server.port(), "/__admin/sign-in-elsewhere?user=demo").body, "ok");
    expectAll({
        { request("vode", "demo", "demo", "Night Train"), "access denied..." },
        { request("voda", "demo", "demo", "The Long Road"), "access denied..." },
        { "crdsdemo|demo", "100" },
    });
}

// "advi" answers views, average grade and whether the asking account has graded, joined by "^".
// Two address answers give 2 views. Grades 4 and 5 average 4.5, and replacing the 4 with 2 gives
// (2+5)/2 = 3.5. The third field is per account: it is 0 for tutor until tutor grades.
TEST_F(Vod, EducationTitleBarCountsViewsAndAveragesGrades)
{
    // The price question "@5" for Romanian Grammar adds no view. The purchase that follows does,
    // which is why the count then reads 1.
    expectAll({
        { "advipupil|pupil|Night Train", "0^^0" },
        // Every request answered with the address is a view; a price question is not.
        { request("vode", "pupil", "pupil", "Night Train"), address("night-train") },
        { request("vode", "tutor", "tutor", "Night Train"), address("night-train") },
        { request("vode", "pupil", "pupil", "Romanian Grammar"), "@5" },
        { "advipupil|pupil|Romanian Grammar", "0^^0" },
        { request("voda", "pupil", "pupil", "Romanian Grammar"), address("romanian-grammar") },
        { "advipupil|pupil|Romanian Grammar", "1^^0" },
        { "advipupil|pupil|Night Train", "2^^0" },

        { "advrpupil|pupil|Night Train|4", "ok" },
        { "advipupil|pupil|Night Train", "2^4.0^1" },
        { "advitutor|tutor|Night Train", "2^4.0^0" },
        { "advrtutor|tutor|Night Train|5", "ok" },
        { "advitutor|tutor|Night Train", "2^4.5^1" },
        // A new grade replaces the account's old one.
        { "advrpupil|pupil|Night Train|2", "ok" },
        { "advipupil|pupil|Night Train", "2^3.5^1" },

        { "advrpupil|pupil|Night Train|6", "invalid grade..." },
        { "advrpupil|pupil|Night Train|", "invalid grade..." },
        { "advipupil|pupil|Night Train", "2^3.5^1" },
        { "advrpupil|pupil|No Such Title|3", "channel not available for the moment..." },
        { "advipupil|pupil|No Such Title", "channel not available for the moment..." },
        { "advipupil|wrong|Night Train", "denied..." },
        // Ratings belong to the education network's accounts.
        { "advidemo|demo|Night Train", "denied..." },
        { "advrdemo|demo|Night Train|5", "denied..." },
        { "advipupil|pupil|Night Train", "2^3.5^1" },
    });
}
