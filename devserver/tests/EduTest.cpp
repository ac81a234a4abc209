// The education side: the answer table of every command with its refusals,
// an entry charged once, the points a finished test brings, an author's
// upload reaching the lists, and the seeded entries fetched over FTP the
// way the test windows fetch them.
#include "FtpSide.h"
#include "TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace devtest;

namespace {

namespace fs = std::filesystem;

// The answer a listing gives when no entry matches its filters; it is compared whole.
const std::string kNone = "<HTML><BODY>no entry available for the moment...</BODY></HTML>";

// Binary mode keeps CRLF line ends and picture bytes exactly as stored, so sizes and markers can
// be compared.
std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fetches an administrative page of the running server over HTTP and keeps only the body; the
// status is not checked here.
std::string admin(RunningServer &server, const std::string &what)
{
    return get(server.port(), "/__admin/" + what).body;
}

// Asks for the balance with the user name as password, as the seeded education accounts use; the
// text before the first comma is the balance, and with no comma the whole answer comes back.
std::string credits(RunningServer &server, const std::string &user)
{
    const std::string answer = server.ask("crds" + user + "|" + user);
    return answer.substr(0, answer.find(','));
}

// The server is held by pointer and made in SetUp so a test can restart it; being declared after
// dir, it is destroyed before the directory it uses.
class Edu : public ::testing::Test {
protected:
    void SetUp() override { server = std::make_unique<RunningServer>(dir.path()); }
    // Runs the pairs in order against one server, so state left by a command is seen by the next.
    void expectTable(const std::vector<std::pair<std::string, std::string>> &cases)
    {
        for (const auto &[command, answer] : cases)
            EXPECT_EQ(server->ask(command), answer) << command;
    }
    TempDir dir;
    std::unique_ptr<RunningServer> server;
};

} // namespace

TEST_F(Edu, AnswersAndRefusals)
{
    // Each answer is checked exactly, and together the table must change nothing: the balance of
    // 30 and the empty results log afterwards show that no refusal charged credits or stored a
    // result.
    expectTable({
        { "greppupil|pupil", "0^0^active" },
        { "greppupil|wrong", "denied..." },
        { "grepnobody|x", "denied..." },
        { "grepdemo|demo", "denied..." }, // not an education account
        { "ststpupil|pupil|ALL|ALL|ALL",
            "teacher: Fractions Quiz\r\nteacher: Cell Biology\r\nteacher: Old Chemistry Test" },
        { "ststpupil|pupil|Math|ALL|ALL", "teacher: Fractions Quiz" },
        { "ststpupil|pupil|ALL|9th|ALL", "teacher: Cell Biology" },
        { "ststpupil|pupil|ALL|ALL|COST", "teacher: Cell Biology" },
        { "ststpupil|pupil|ALL|ALL|FREE", "teacher: Fractions Quiz\r\nteacher: Old Chemistry Test" },
        { "ststpupil|pupil|Music|ALL|ALL", kNone },
        { "ststpupil|bad|ALL|ALL|ALL", "denied..." },
        { "sts2pupil|pupil", "eduadmin: School Trip" },
        { "sts3pupil|pupil|Geograhpy|8th|COST", "teacher: Geography Contest" },
        { "sts4pupil|pupil|ALL|ALL|ALL", "teacher: Solar System" },
        { "sts5pupil|pupil", "eduadmin: www.kestrelshop.example" },
        { "tgcrpupil|pupil|teacher|Cell Biology", "10" },
        { "tgcrpupil|pupil|teacher|Fractions Quiz", "0" },
        { "tgcrpupil|pupil|teacher|Geography Contest", "no such entry..." }, // a contest
        { "tgc3pupil|pupil|teacher|Geography Contest", "5" },
        { "tgc4pupil|pupil|teacher|Solar System", "0" },
        { "tgc2pupil|pupil|eduadmin|School Trip", "1" },
        { "tgc2pupil|pupil|teacher|Geography Contest", "1" },
        { "tgcrpupil|wrong|teacher|Cell Biology", "denied..." },
        { "mdstteacher|teacher|teacher|Cell Biology", "ok" },
        { "mdsteduadmin|eduadmin|teacher|Cell Biology", "ok" }, // an administrator
        { "mdstpupil|pupil|teacher|Cell Biology", "denied..." },
        { "mdstteacher|teacher|teacher|Nothing", "no such entry..." },
        { "dtstpupil|pupil|0", "denied..." },
        { "dtsteduadmin|eduadmin|9", "no such entry..." },
        { "ntstpupil|pupil|My Test", "denied..." }, // not an author
        { "ntstteacher|teacher|Fractions Quiz", "exists" },
        { "nts2teacher|teacher|Cell Biology", "exists" }, // the files would share the folder
        { "ntstteacher|teacher|con", "invalid name..." },
        { "ntstteacher|teacher|a:b", "invalid name..." },
        { "ntstteacher|teacher|Rivers ", "invalid name..." },
        { "ntstteacher|teacher|Con", "ok" }, // reserved names compare letter case too
        { "edstpupil|pupil|teacher|Cell Biology", "denied..." },
        { "eds2teacher|teacher|teacher|Cell Biology", "no such entry..." }, // a test, not a poll
        { "clrspupil|pupil|teacher|Cell Biology", "denied..." },
        { "clrsteacher|teacher|teacher|Cell Biology", "ok" },
        { "tchrpupil|wrong|teacher|Cell Biology", "denied..." },
        { "tchrpupil|pupil|teacher|Nothing", "no such entry..." },
        { "tdnepupil|pupil|Fractions Quiz|teacher|10.5", "invalid points..." }, // worth 10
        { "tdnepupil|pupil|Fractions Quiz|teacher|-1", "invalid points..." },
        { "tdnepupil|pupil|Fractions Quiz|teacher|x", "invalid points..." },
        { "tdnepupil|pupil|Nothing|teacher|1", "no such entry..." },
        { "tdn2pupil|pupil|School Trip|eduadmin|0100", "invalid answers..." }, // two questions
        { "tdn2pupil|pupil|School Trip|eduadmin|01001100", "invalid answers..." },
        { "tdn3pupil|pupil|Geography Contest|teacher|4", "invalid answers..." }, // three questions
        { "bytmpupil|pupil|www.kestrelshop.example|eduadmin|Microscope|0", "invalid number of pieces..." },
        { "bytmpupil|pupil|www.kestrelshop.example|eduadmin|Microscope|501", "invalid number of pieces..." },
        { "bytmpupil|pupil|www.kestrelshop.example|eduadmin|Telescope|1", "no such item..." },
        { "bytmpupil|pupil|Solar System|teacher|The Sun|1", "no such item..." },
    });
    // Nothing of the refused requests was charged or kept.
    EXPECT_EQ(credits(*server, "pupil"), "30");
    // Even the accepted lookups, the "mdst" openings and the statistics clearing store no result.
    EXPECT_EQ(admin(*server, "edu-results"), "");
}

TEST_F(Edu, PurchasesAreChargedOnce)
{
    // The first purchase of Cell Biology charges its price of 10; buying it again and buying the
    // free quiz charge nothing, as the price query answering 0 shows.
    expectTable({
        { "tchrpupil|pupil|teacher|Cell Biology", "ok" },
        { "tgcrpupil|pupil|teacher|Cell Biology", "0" }, // bought: no price asked again
        { "tchrpupil|pupil|teacher|Cell Biology", "ok" },
        { "tchrpupil|pupil|teacher|Fractions Quiz", "ok" }, // free
        { "tchrpupil|pupil|teacher|Geography Contest", "ok" },
        { "bytmpupil|pupil|www.kestrelshop.example|eduadmin|Lab Coat|2", "ok" },
        { "bytmpupil|pupil|www.kestrelshop.example|eduadmin|Microscope|2", "insufficient credits..." },
    });
    // 30 - 10 (test) - 5 (contest) - 2 x 3 (lab coats); two microscopes (14) were too many.
    EXPECT_EQ(credits(*server, "pupil"), "9");
    // Each purchase line starts with a time and a tab; keeping what follows the first tab makes
    // the rest comparable, and a line without a tab stays whole because npos + 1 wraps to 0.
    std::istringstream purchases(admin(*server, "edu-purchases"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(purchases, line);)
        lines.push_back(line.substr(line.find('\t') + 1));
    // Only the two paid entries appear: the repeated purchase and the free quiz leave no line, and
    // shop orders go to their own log.
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            "pupil\tteacher\tCell Biology\t10", "pupil\tteacher\tGeography Contest\t5" }));
    const std::string orders = admin(*server, "edu-orders");
    // The order line ends with pieces and total: 2 lab coats at 3 credits each give 6.
    EXPECT_NE(orders.find("\tpupil\teduadmin\twww.kestrelshop.example\tLab Coat\t2\t6\n"), std::string::npos)
        << orders;

    // Too little for a price: nothing changes.
    get(server->port(), "/__admin/credits?user=tutor&set=3");
    // With 3 credits set, below the price of 10, the purchase is refused, the price query still
    // reports 10 and the balance stays 3.
    EXPECT_EQ(server->ask("tchrtutor|tutor|teacher|Cell Biology"), "insufficient credits...");
    EXPECT_EQ(server->ask("tgcrtutor|tutor|teacher|Cell Biology"), "10");
    EXPECT_EQ(credits(*server, "tutor"), "3");
}

TEST_F(Edu, FinishedEntriesBringPointsAndCloseParticipation)
{
    // Grades add per test, keeping each test's best: 6.5, then 3 for Cell Biology gives 9.5 over
    // two entries; the retakes at 2.5 and 10 raise the quiz to 10, so 10 + 3 = 13. Six distinct
    // entries are finished (the shop entry twice), giving the second field 6.
    expectTable({
        // The client prints the grade in its system's number format.
        { "tdnepupil|pupil|Fractions Quiz|teacher|6,5", "ok" },
        { "greppupil|pupil", "6.5^1^active" },
        { "tdnepupil|pupil|Cell Biology|teacher|3", "ok" },
        { "greppupil|pupil", "9.5^2^active" },
        // A retake counts its best grade once.
        { "tdnepupil|pupil|Fractions Quiz|teacher|2.5", "ok" },
        { "tdnepupil|pupil|Fractions Quiz|teacher|10", "ok" },
        { "greppupil|pupil", "13^2^active" },
        { "tdn2pupil|pupil|School Trip|eduadmin|01001000", "ok" },
        { "tdn2pupil|pupil|School Trip|eduadmin|10000001", "You have already participated at this poll..." },
        { "tgc2pupil|pupil|eduadmin|School Trip", "0" },
        { "tdn3pupil|pupil|Geography Contest|teacher|2", "ok" },
        { "tgc2pupil|pupil|teacher|Geography Contest", "0" },
        { "tdn3pupil|pupil|Geography Contest|teacher|3", "You have already participated at this contest..." },
        { "tdn4pupil|pupil|Solar System|teacher", "ok" },
        { "tdn5pupil|pupil|www.kestrelshop.example|eduadmin", "ok" },
        { "tdn5pupil|pupil|www.kestrelshop.example|eduadmin", "ok" },
        // Polls, contests and courses bring no points.
        { "greppupil|pupil", "13^6^active" },
        { "greptutor|tutor", "0^0^active" },
    });
    // The administrator's points page reports the same sum of 13.
    EXPECT_EQ(admin(*server, "edu-points?user=pupil"), "13\n");
    const std::string results = admin(*server, "edu-results?user=pupil");
    // Each result line follows a time field: the kind, the author, the title, then the grade
    // written with a dot, or the poll's or contest's answer string.
    EXPECT_NE(results.find("\tpupil\ttest\tteacher\tFractions Quiz\t6.5\n"), std::string::npos) << results;
    EXPECT_NE(results.find("\tpupil\tsondaj\teduadmin\tSchool Trip\t01001000\n"), std::string::npos)
        << results;
    EXPECT_NE(results.find("\tpupil\tconcurs\tteacher\tGeography Contest\t2\n"), std::string::npos)
        << results;

    // The information page counts the poll's votes; clearing the statistics starts it again.
    const std::string page = server->ask("tin5eduadmin|School Trip");
    // The one recorded poll answer shows as one vote for each option it chose; the page is asked
    // without a password.
    EXPECT_NE(page.find("<li>To the seaside: 1</li>"), std::string::npos) << page;
    EXPECT_NE(page.find("<li>In May: 1</li>"), std::string::npos) << page;
    // Clearing the statistics resets the poll's option counts to 0; as the next check shows,
    // points and participation counts stay.
    EXPECT_EQ(server->ask("clrseduadmin|eduadmin|eduadmin|School Trip"), "ok");
    EXPECT_NE(server->ask("tin5eduadmin|School Trip").find("<li>To the seaside: 0</li>"), std::string::npos);
    // The learners' points stay.
    EXPECT_EQ(server->ask("greppupil|pupil"), "13^6^active");
}

TEST_F(Edu, AuthorsPublishChangeAndAdministratorsDelete)
{
    // The author's folder under the FTP root, where the server looks for an entry's item file
    // named after its title.
    const fs::path folder = fs::path(server->server().ftpRoot()) / "edu" / "teacher";
    EXPECT_EQ(server->ask("ntstteacher|teacher|Rivers"), "ok");
    // Registered but not yet uploaded: not listed.
    EXPECT_EQ(server->ask("ststpupil|pupil|Geograhpy|ALL|ALL"), kNone);
    // Only once this item file exists is the registered title listed; its category, level and
    // credits=3 make it match the Geograhpy, 7th and COST filters and give the price 3.
    std::ofstream(folder / "Rivers.ini", std::ios::binary)
        << "[General]\r\ncount=1\r\nc1=Geograhpy\r\nc2=7th\r\ncredits=3\r\n0=Q\r\n"
           "[Q]\r\nr1=a\r\nr2=b\r\nr3=c\r\nr4=d\r\nra=0\r\npoints=10\r\n";
    EXPECT_EQ(server->ask("ststpupil|pupil|Geograhpy|7th|COST"), "teacher: Rivers");
    EXPECT_EQ(server->ask("tgcrpupil|pupil|teacher|Rivers"), "3");

    // Changing it: "mdst" opens it, "edst" renames it.
    EXPECT_EQ(server->ask("mdstteacher|teacher|teacher|Rivers"), "ok");
    EXPECT_EQ(server->ask("edstteacher|teacher|teacher|Fractions Quiz"), "exists");
    // "edst" renames only the registration; the file is moved by hand in the next step, after
    // which the listing finds it under the new title.
    EXPECT_EQ(server->ask("edstteacher|teacher|teacher|Rivers of Europe"), "ok");
    fs::rename(folder / "Rivers.ini", folder / "Rivers of Europe.ini");
    EXPECT_EQ(server->ask("ststpupil|pupil|Geograhpy|7th|COST"), "teacher: Rivers of Europe");

    // Positions count in the unfiltered list.
    EXPECT_EQ(server->ask("dtsteduadmin|eduadmin|2"), "ok");
    // Position 2 of the unfiltered list was Old Chemistry Test, so positions start at 0, and
    // deleting the entry also removes its item file.
    EXPECT_EQ(server->ask("ststpupil|pupil|ALL|ALL|ALL"),
        "teacher: Fractions Quiz\r\nteacher: Cell Biology\r\nteacher: Rivers of Europe");
    EXPECT_FALSE(fs::exists(folder / "Old Chemistry Test.ini"));
    // Position 0 was the shop list's only entry, so deleting it leaves that list empty.
    EXPECT_EQ(server->ask("dts5admin|admin|0"), "ok");
    EXPECT_EQ(server->ask("sts5pupil|pupil"), kNone);

    // Survives a restart.
    server->restart();
    // After the restart only the priced entries are listed, which shows the deletion and the
    // rename were kept on disk.
    EXPECT_EQ(
        server->ask("ststpupil|pupil|ALL|ALL|COST"), "teacher: Cell Biology\r\nteacher: Rivers of Europe");
}

TEST_F(Edu, BenchmarkTestHasTwoHundredPictures)
{
    // The benchmark seed creates the entry and answers with its listing line.
    EXPECT_EQ(admin(*server, "edu-bench-seed"), "teacher: Benchmark Test\n");
    const fs::path folder = fs::path(server->server().ftpRoot()) / "edu" / "teacher";
    // The item file declares 200 questions with pictures up to bq200.jpg, and that picture starts
    // with the JPEG start-of-image marker.
    const std::string ini = readAll(folder / "Benchmark Test.ini");
    EXPECT_NE(ini.find("count=200\r\n"), std::string::npos);
    EXPECT_NE(ini.find("mf=bq200.jpg\r\n"), std::string::npos);
    EXPECT_EQ(readAll(folder / "bq200.jpg").substr(0, 3), "\xFF\xD8\xFF");
    // The benchmark entry is listed under category and level OTHER and costs nothing.
    EXPECT_EQ(server->ask("ststpupil|pupil|OTHER|OTHER|FREE"), "teacher: Benchmark Test");
    // A full mark is the sum of 200 questions' points.
    EXPECT_EQ(server->ask("tdnepupil|pupil|Benchmark Test|teacher|10"), "ok");
}

namespace {

// Runs Python's ftplib `steps` against the FTP port and gives what they print.
std::string runFtp(const std::string &dir, int port, const std::string &steps)
{
    // The script goes into the test's directory; each step prints its name and "ok" (plus its
    // result when that is a list) or the first three characters of the FTP error, which are the
    // reply code.
    const std::string script = dir + "/client.py";
    std::ofstream(script) << "import ftplib, io, sys\n"
                             "def step(name, action):\n"
                             "    try:\n"
                             "        r = action()\n"
                             "        print(name, 'ok', r if isinstance(r, list) else '')\n"
                             "    except ftplib.all_errors as e:\n"
                             "        print(name, str(e)[:3])\n"
                             "f = ftplib.FTP()\n"
                             "f.connect('127.0.0.1', "
                          << port << ", timeout=10)\nf.set_pasv(True)\n"
                          << steps;
    // Standard error is merged into the output, so a Python failure shows up in the compared text.
    const std::string command = devsrv::FtpSide::python() + " " + script + " 2>&1";
    std::string out;
    // If the process cannot be started, the output stays empty and the caller's comparison fails.
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        // fgets reads at most 511 bytes at a time, so longer lines arrive in pieces that are
        // joined here.
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    return out;
}

} // namespace

TEST(EduFtp, EntriesAreFetchedAndPublishedOnPort21)
{
    // An empty interpreter path means the FTP side cannot run, and the test is skipped instead of
    // failing.
    if (devsrv::FtpSide::python().empty())
        GTEST_SKIP() << "pyftpdlib not installed: scripts/install-deps";
    TempDir dir;
    RunningServer server(dir.path(), false, std::string(), true);
    // The FTP port lies 59 below the command port; the second client connects to it through this
    // string.
    const std::string port21 = std::to_string(server.port() - 59);
    const fs::path edu = fs::path(server.server().ftpRoot()) / "edu";
    // Volcanoes is registered first, so the author's later upload of its item file makes it
    // listed.
    ASSERT_EQ(server.ask("ntstteacher|teacher|Volcanoes"), "ok");
    // The learner may read inside the author's folder, but the root upload and the new folder are
    // refused with 550; the author may store into their own folder but not delete there.
    const std::string out = runFtp(dir.path(), server.port() - 59,
        // A learner opening the seeded test: anonymous, the user name as password.
        "step('login', lambda: f.login('anonymous', 'pupil'))\n"
        "step('cwd', lambda: f.cwd('teacher'))\n"
        "ini = io.BytesIO(); step('ini', lambda: f.retrbinary('RETR Fractions Quiz.ini', ini.write))\n"
        "pic = io.BytesIO(); step('picture', lambda: f.retrbinary('RETR fq1.jpg', pic.write))\n"
        "sys.stdout.buffer.write(b'sizes %d %d\\n' % (len(ini.getvalue()), len(pic.getvalue())))\n"
        "step('top', lambda: f.storbinary('STOR /x.ini', io.BytesIO(b'x')))\n"
        "step('nested', lambda: f.mkd('deeper'))\n"
        // The author uploading into the folder named after the login.
        "g = ftplib.FTP(); g.connect('127.0.0.1', "
            + port21
            + ", timeout=10)\n"
              "step('author', lambda: g.login('anonymous', 'teacher'))\n"
              "step('folder', lambda: g.cwd('teacher'))\n"
              "step('stor', lambda: g.storbinary('STOR Volcanoes.ini', io.BytesIO("
              "b'[General]\\r\\ncount=1\\r\\nc1=Geograhpy\\r\\nc2=9th\\r\\ncredits=0\\r\\n0=Q\\r\\n')))\n"
              "step('delete', lambda: g.delete('Volcanoes.ini'))\n");
    const std::string ini = readAll(edu / "teacher" / "Fractions Quiz.ini");
    const std::string picture = readAll(edu / "teacher" / "fq1.jpg");
    // The printed sizes must equal the files on disk, so both downloads were complete and
    // unaltered.
    EXPECT_EQ(out,
        "login ok \ncwd ok \nini ok \npicture ok \nsizes " + std::to_string(ini.size()) + " "
            + std::to_string(picture.size())
            + "\ntop 550\nnested 550\nauthor ok \nfolder ok \nstor ok \ndelete 550\n");
    // The refused root upload left no file behind.
    EXPECT_FALSE(fs::exists(edu / "x.ini"));
    // The uploaded item file, with category Geograhpy, level 9th and credits=0, makes the
    // registered entry listed as free.
    EXPECT_EQ(server.ask("ststpupil|pupil|Geograhpy|9th|FREE"), "teacher: Volcanoes");
}
