// Comment threads over the command channel. Comment texts travel in the
// 6-bit form; the encodings below are worked out in HandOffTextTest.cpp.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// A comment text the server accepts; threads, the count and the report log all show it decoded.
const std::string kNiceFilm = "JcbZPI1cQMnj8G"; // "Nice film!"
// Holds both field separators of the command channel, so posting it checks that an encoded text
// never splits the command; the admin listing returns them unchanged.
const std::string kSeparators = "V5u"; // "|^"
// A single Latin-1 byte, which threads and reports must hand back as two UTF-8 bytes.
const std::string kEAcute = "wG"; // 0xE9
// Decodes cleanly but is refused with "access denied...", so that refusal comes from the content,
// not from the encoding or the account.
const std::string kYouIdiot = "UMzr86baQMzq"; // "you idiot"

// One command sent on the command channel and the exact answer string expected back.
struct Case {
    std::string command;
    std::string answer;
};

// Each test gets a fresh temporary directory and a server started on it, so comments posted in one
// test never show in another.
class Comments : public ::testing::Test {
protected:
    // Sends the cases in order to the same server, so later answers see what earlier commands
    // stored; a failing case names its command and the loop goes on.
    void expectAll(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    }

    // Declared before the server, so it is constructed first (the server's initializer uses its
    // path) and destroyed after the server.
    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

TEST_F(Comments, ThreadShowsPostedCommentsOldestFirstInLinesEndingWithCrLf)
{
    // Night Train starts with no comments while Kestrel News holds three seeded ones, so three
    // posts to Night Train make its count 3.
    expectAll({
        { "cmntdemo|demo|Night Train", "You can be the first one to comment on this material!\r\n" },
        { "cmntdemo|demo|Kestrel News",
            "demo: Good morning from Cluj!\r\nadmin: Welcome to the demo network.\r\npupil: Is the weather "
            "next?\r\n" },
        { "cmtademo|demo|Night Train|" + kNiceFilm, "ok" },
        { "cmtaadmin|admin|Night Train|" + kSeparators, "ok" },
        { "cmtademo|demo|Night Train|" + kEAcute, "ok" },
        // Latin-1 codes come back as UTF-8.
        { "cmntpupil|pupil|Night Train", "demo: Nice film!\r\nadmin: |^\r\ndemo: \xC3\xA9\r\n" },
        { "cmtcdemo|demo|Night Train", "3" },
        // A subject may hold "|": the password ends at the first one after the user.
        { "cmtademo|demo|Test 4 - A|B|" + kNiceFilm, "ok" },
        { "cmntdemo|demo|Test 4 - A|B", "demo: Nice film!\r\n" },
        { "cmtcdemo|demo|Test 4 - A|B", "1" },
    });
}

TEST_F(Comments, RefusedCommentsAreNotKept)
{
    // Every refusal must leave Night Train empty, which the final count of 0 confirms; a wrong
    // password turns the count into -1 instead of a refusal text.
    expectAll({
        { "cmtademo|demo|Night Train|" + kYouIdiot, "access denied..." },
        { "cmtademo|demo|Night Train|G+", "invalid text..." },
        { "cmtademo|demo|Night Train|", "invalid text..." },
        { "cmtademo|wrong|Night Train|" + kNiceFilm, "denied..." },
        { "cmtademo|demo|" + kNiceFilm, "denied..." },
        { "cmntdemo|wrong|Night Train", "denied..." },
        { "cmtcdemo|wrong|Night Train", "-1" },
        { "cmtcdemo|demo|Night Train", "0" },
    });
}

TEST_F(Comments, ReportsAreKeptForTheAdministrator)
{
    expectAll({
        { "cmtrpupil|pupil|Kestrel News|" + kNiceFilm, "ok" },
        { "cmtrdemo|demo|Night Train|" + kEAcute, "ok" },
        { "cmtrdemo|demo|Night Train|G", "invalid text..." },
        { "cmtrdemo|wrong|Night Train|" + kNiceFilm, "denied..." },
    });
    // The report listing has one tab-separated line per report, each ending in a newline.
    const Reply reports = get(server.port(), "/__admin/comment-reports");
    ASSERT_EQ(reports.status, 200);
    std::vector<std::string> lines;
    // Splits only at newlines, so any text after the last newline is dropped; each kept line is
    // one report.
    for (std::size_t start = 0, end; (end = reports.body.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(reports.body.substr(start, end - start));
    // The report with an invalid text and the one with a wrong password must have added no line.
    ASSERT_EQ(lines.size(), 2u) << reports.body;
    // time, reporter, subject, decoded entry
    EXPECT_NE(lines[0].find("\tpupil\tKestrel News\tNice film!"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\tdemo\tNight Train\t\xC3\xA9"), std::string::npos) << lines[1];
    // Reports leave the thread as it was.
    EXPECT_EQ(server.ask("cmtcdemo|demo|Kestrel News"), "3");

    server.ask("cmtademo|demo|Night Train|" + kSeparators);
    // The thread listing gives user and decoded text per line; the subject goes URL-encoded in the
    // query.
    EXPECT_EQ(get(server.port(), "/__admin/comments?subject=Night%20Train").body, "demo\t|^\n");
}

// Passwords never reach the request log, whatever field follows them.
TEST_F(Comments, RequestLogMasksPasswordsBeforeTitlesAndSubjects)
{
    // Covers each command that carries a password, both with "^" after it (stream requests) and
    // with "|" after it.
    const std::vector<Case> cases = {
        { "vodedemo|secret1^Kestrel~News^Night~Train^512", "vodedemo|***^Kestrel~News^Night~Train^512" },
        { "vodademo|secret1^none^The~Long~Road^512", "vodademo|***^none^The~Long~Road^512" },
        { "advipupil|secret1|Night Train", "advipupil|***|Night Train" },
        { "advrpupil|secret1|Night Train|4", "advrpupil|***|Night Train|4" },
        { "cmntdemo|secret1|Night Train", "cmntdemo|***|Night Train" },
        { "cmtademo|secret1|Night Train|" + kNiceFilm, "cmtademo|***|Night Train|" + kNiceFilm },
        { "cmtrdemo|secret1|Night Train|" + kNiceFilm, "cmtrdemo|***|Night Train|" + kNiceFilm },
        { "cmtcdemo|secret1|Night Train", "cmtcdemo|***|Night Train" },
        { "adrqdemo|secret1|Night Train", "adrqdemo|***|Night Train" },
    };
    for (const Case &c : cases) {
        // Clearing the log before each command makes that command's entry the first line, so the
        // text before its first tab is the logged command.
        ASSERT_EQ(get(server.port(), "/__admin/requests?clear=1").status, 200);
        server.ask(c.command);
        const std::string log = get(server.port(), "/__admin/requests").body;
        EXPECT_EQ(log.substr(0, log.find('\t')), c.answer);
        // Searches the whole log, not only the first field, so the password must appear in no
        // column.
        EXPECT_EQ(log.find("secret1"), std::string::npos) << log;
    }
}
