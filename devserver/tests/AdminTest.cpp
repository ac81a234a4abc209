// The operators' side: the answer table of the administration commands and
// their refusals, the servers monitor's layout and its table moving with the
// clock, the set-top box link, the supervisor's education users, the report
// pages and the statistics archives.
#include "ReportArchives.h"
#include "ReportPages.h"
#include "ServerTable.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <zip.h>

using namespace devtest;

namespace {

// One command and the exact answer expected for it.
struct Case {
    std::string command;
    std::string answer;
};

// Always returns at least one piece: "" gives {""}, "a__b" gives {"a", "", "b"}, and a trailing
// separator adds an empty last piece.
std::vector<std::string> splitAt(const std::string &text, char sep)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// "stat" read the way the servers monitor reads it.
struct Status {
    // The 19 counters that follow the row count, in answer order.
    std::vector<std::string> counters;
    std::vector<std::string> groups;
    // One entry of 11 fields per server row.
    std::vector<std::vector<std::string>> rows;
    std::string grandTotal;
};

// Layout split on '_': n rows, 19 counters, m groups, the m group names, n rows of 11 fields each,
// then the grand total. f.at throws when the answer is shorter than its counts say, and stoul
// throws on a count that is not a number; either fails the test.
Status parseStatus(const std::string &answer)
{
    const auto f = splitAt(answer, '_');
    Status s;
    std::size_t at = 0;
    const std::size_t n = std::stoul(f.at(at++));
    for (int i = 0; i < 19; ++i)
        s.counters.push_back(f.at(at++));
    const std::size_t m = std::stoul(f.at(at++));
    for (std::size_t i = 0; i < m; ++i)
        s.groups.push_back(f.at(at++));
    for (std::size_t r = 0; r < n; ++r) {
        s.rows.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + 11));
        at += 11;
    }
    // Whatever follows the rows is joined without the '_', so a one-field total comes out
    // unchanged.
    for (; at < f.size(); ++at)
        s.grandTotal += f[at];
    return s;
}

// The entry names of a zip archive, or nothing when libzip cannot read it whole.
std::optional<std::vector<std::string>> zipEntries(const std::string &bytes, std::string *first = nullptr)
{
    // The buffer source is made with freep 0, so libzip does not free the bytes and they must
    // outlive the archive. ZIP_CHECKCONS makes the open fail on an inconsistent archive, giving
    // nullopt. The source is freed here only when the open fails; after a successful open
    // zip_close frees it.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        if (source)
            zip_source_free(source);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.push_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
    if (first && !names.empty()) {
        zip_file_t *file = zip_fopen_index(zip, 0, 0);
        char buffer[256] = {};
        // At most 255 bytes of the first entry are read; a failed open or read leaves first empty.
        const zip_int64_t got = file ? zip_fread(file, buffer, sizeof buffer - 1) : -1;
        if (file)
            zip_fclose(file);
        *first = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
    zip_close(zip);
    return names;
}

} // namespace

TEST(Admin, AnswersAndRefusals)
{
    TempDir dir;
    RunningServer server { dir.path() };
    // The "stat" refusals carry a leading "@" in front of this text; the other commands answer it
    // bare.
    const std::string kNoAccess = "You don't have access to this feature...";
    // The set-top box cases depend on the links made by earlier cases, so their order matters:
    // badly formed, all-zero and all-FF addresses answer "9", and the lower-case and upper-case
    // spellings of one address get the same answer.
    const std::vector<Case> cases = {
        // Everyone but an administrator is refused, a wrong password too.
        { "statdemo|demo", "@" + kNoAccess },
        { "statadmin|wrong", "@" + kNoAccess },
        { "statnobody|x", "@" + kNoAccess },
        { "sta2admin|admin", "ok" },
        { "sta2demo|demo", kNoAccess },
        { "sta2admin|wrong", kNoAccess },
        { "stamdemo|demo", kNoAccess },
        { "gsdbdemo^demo", kNoAccess },
        { "gsdbadmin^wrong", kNoAccess },
        { "vlusdemo^demo^17", kNoAccess },
        { "dlusdemo^demo^17", kNoAccess },
        { "vlusadmin^admin^999", "no such user..." },
        { "vlusadmin^admin^abc", "no such user..." },
        // An administrator's own account is no education user to delete.
        { "dlusadmin^admin^1", "no such user..." },
        // The set-top box link, step by step: any subscriber, checked MAC addresses.
        { "stbldemo|wrong|00-1A-2B-3C-4D-5E", "denied..." },
        { "stbldemo|demo|00-1A-2B-3C-4D-5", "9" },
        { "stbldemo|demo|0G-1A-2B-3C-4D-5E", "9" },
        { "stbldemo|demo|00:1A:2B:3C:4D:5E", "9" },
        { "stbldemo|demo|00-00-00-00-00-00", "9" },
        { "stbldemo|demo|FF-FF-FF-FF-FF-FF", "9" },
        { "stbqdemo|demo|00-1A-2B-3C-4D-5E", "0" },
        { "stbldemo|demo|00-1a-2b-3c-4d-5e", "1" },
        { "stbldemo|demo|00-1A-2B-3C-4D-5E", "1" },
        { "stbqdemo|demo|00-1A-2B-3C-4D-5E", "2100-01-01" },
        { "stblnorec|norec|00-1A-2B-3C-4D-5E", "0" },
        { "stbunorec|norec|00-1A-2B-3C-4D-5E", "0" },
        { "stbqnorec|norec|00-1A-2B-3C-4D-5E", "0" },
        { "stbldemo|demo|00-1A-2B-3C-4D-5F", "2" },
        { "stbldemo|demo|00-1A-2B-3C-4D-5E", "2" },
        { "stbudemo|demo|00-1A-2B-3C-4D-5E", "1" },
        { "stblnorec|norec|00-1A-2B-3C-4D-5E", "1" },
        { "stbudemo|demo|00-1A-2B-3C-4D-5E", "0" },
        { "stbudemo|demo|zz", "9" },
    };
    // EXPECT_EQ keeps going, so every case is tried and a failure names its command.
    for (const Case &c : cases)
        EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    // The mobile status answer is checked only for a fixed phrase and for the absence of the
    // refusal.
    EXPECT_NE(server.ask("stamadmin|admin").find("Mobile streams at "), std::string::npos);
    EXPECT_EQ(server.ask("stamadmin|admin").find(kNoAccess), std::string::npos);
    // The map answer must contain a placemark and no account name.
    const std::string map = server.ask("mloc4711");
    EXPECT_NE(map.find("<Placemark><name>Cluj-Napoca</name>"), std::string::npos) << map;
    EXPECT_EQ(map.find("demo"), std::string::npos) << "no account names";
    // platform is "<i>" in URL encoding; the page must show it escaped as "&lt;i&gt;".
    const Reply page = get(server.port(), "/mapofusers/index.php?platform=%3Ci%3E&month=3&year=2014");
    EXPECT_NE(page.body.find("Cluj-Napoca"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;i&gt;"), std::string::npos);
}

TEST(Admin, ServerStatusLayoutAndCounters)
{
    TempDir dir;
    RunningServer server { dir.path() };
    // One sign-in through "list@" and a bare "crds" command come before the status answer, which
    // must then count one login.
    ASSERT_EQ(server.ask("list@admin^admin^512^190").substr(0, 1), "K");
    server.ask("crds");
    Status s = parseStatus(server.ask("statadmin|admin"));
    ASSERT_EQ(s.counters.size(), 19u);
    // Counter 0 must contain a ':'.
    EXPECT_NE(s.counters[0].find(':'), std::string::npos) << "uptime " << s.counters[0];
    EXPECT_EQ(s.counters[3], "1") << "logins";
    EXPECT_EQ(s.counters[10], "1") << "Windows Desktop";
    // The four group names, in this order.
    EXPECT_EQ(s.groups, (std::vector<std::string> { "Streaming", "Live", "ReRun", "Mobile" }));
    long long cons = 0;
    std::set<std::string> groupsSeen;
    // Row fields: 0 group, 1 and 9 "True" or "False", 2 host, 3 channel, 4 a 19-character text, 5
    // connections, 6 online flag, 8 one of three rates, and 7 and 10 numbers. stoll throws on text
    // that is not a number, which fails the test.
    for (const auto &row : s.rows) {
        groupsSeen.insert(row[0]);
        EXPECT_TRUE(row[1] == "True" || row[1] == "False");
        EXPECT_FALSE(row[2].empty());
        EXPECT_EQ(row[4].size(), 19u) << row[4];
        EXPECT_TRUE(row[8] == "1024" || row[8] == "512" || row[8] == "128");
        EXPECT_TRUE(row[9] == "True" || row[9] == "False");
        cons += std::stoll(row[5]);
        std::stoll(row[7]);
        std::stoll(row[10]);
    }
    EXPECT_EQ(groupsSeen.size(), 4u);
    // The grand total must equal the sum of the connection fields of all rows.
    EXPECT_EQ(s.grandTotal, std::to_string(cons));
    // A channel name with "_" would shift every field after it.
    EXPECT_TRUE(std::any_of(s.rows.begin(), s.rows.end(), [](const auto &r) { return r[3] == "RO Stiri"; }));

    // The restart page of our streaming machine takes its rows away.
    const Reply reboot = get(server.port() + 3, "/reboot");
    EXPECT_EQ(reboot.status, 200);
    s = parseStatus(server.ask("statadmin|admin"));
    for (const auto &row : s.rows) {
        if (row[2] == "127.0.0.1" && row[1] == "True") {
            EXPECT_EQ(row[6], "False") << row[3];
        }
    }

    // A machine taken down by hand, then brought back.
    ASSERT_EQ(get(server.port(), "/__admin/server?name=rerun1.velmar.example&state=down").status, 200);
    // state=down turns the named machine's rows offline; state=auto below brings them back online.
    s = parseStatus(server.ask("statadmin|admin"));
    for (const auto &row : s.rows) {
        if (row[2] == "rerun1.velmar.example") {
            EXPECT_EQ(row[6], "False");
        }
    }
    ASSERT_EQ(get(server.port(), "/__admin/server?name=rerun1.velmar.example&state=auto").status, 200);
    s = parseStatus(server.ask("statadmin|admin"));
    for (const auto &row : s.rows) {
        if (row[2] == "rerun1.velmar.example") {
            EXPECT_EQ(row[6], "True");
        }
    }
    // An unknown machine name answers 404.
    EXPECT_EQ(get(server.port(), "/__admin/server?name=nowhere.example&state=down").status, 404);

    // The benchmark's table.
    ASSERT_EQ(get(server.port(), "/__admin/servers-seed").status, 200);
    // The seeded table gives 500 rows in 10 groups through the same parser.
    s = parseStatus(server.ask("statadmin|admin"));
    EXPECT_EQ(s.rows.size(), 500u);
    EXPECT_EQ(s.groups.size(), 10u);
}

TEST(Admin, ServerTableMovesWithTheClock)
{
    // The table gets a fixed start time and is only ever asked for rows at chosen times, so the
    // test does not depend on the real clock.
    devsrv::ServerTable table("127.0.0.1", "80", 1700000000);
    table.seedDemo({ "Kestrel News", "Sport Plus", "Music Box", "Cinema 1" });
    const devsrv::Clock t0 = 1700000000;
    // Over one flapping cycle some machine goes away and every one that did comes back.
    std::set<std::string> reported;
    std::set<std::size_t> wentDown, cameBack;
    std::vector<int> consOfFirst;
    // Two flapping cycles in 5-second steps. wentDown holds indices of active rows seen offline,
    // cameBack those seen online again afterwards; comparing by index needs rows to keep the same
    // order across calls.
    for (devsrv::Clock t = t0; t < t0 + 2 * devsrv::kFlapCycle; t += 5) {
        const auto rows = table.rows(t);
        reported.insert(rows[0].lastReported);
        consOfFirst.push_back(rows[0].cons);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].active)
                continue;
            if (rows[i].online == "False")
                wentDown.insert(i);
            else if (wentDown.count(i))
                cameBack.insert(i);
        }
    }
    // Row 0's last-reported time must take more than 10 distinct values over the two cycles.
    EXPECT_GT(reported.size(), 10u) << "the last-reported time moves";
    EXPECT_GT(std::set<int>(consOfFirst.begin(), consOfFirst.end()).size(), 1u) << "connections move";
    EXPECT_FALSE(wentDown.empty());
    EXPECT_EQ(wentDown, cameBack);
    // A machine that is away keeps the time of its last report.
    for (devsrv::Clock t = t0; t < t0 + devsrv::kFlapCycle; ++t) {
        const auto rows = table.rows(t);
        for (const auto &r : rows)
            if (r.active && r.online == "False" && r.channel == "Music Box") {
                EXPECT_EQ(table.rows(t + 3)[&r - &rows[0]].lastReported, r.lastReported);
                return;
            }
    }
    ADD_FAILURE() << "the flapping machine never went down";
}

TEST(Admin, EducationUsersValidateAndDelete)
{
    TempDir dir;
    RunningServer server { dir.path() };
    // The listing is split on '\n', and each line must end in '\r'; the id is the text before the
    // first space, and names are matched with spaces around them so "elev1" does not also match a
    // longer name.
    const std::string list = server.ask("gsdbadmin^admin");
    std::string elev1, elev2;
    for (const std::string &line : splitAt(list, '\n')) {
        if (line.empty())
            continue;
        ASSERT_EQ(line.back(), '\r');
        const std::string id = line.substr(0, line.find(' '));
        if (line.find(" elev1 ") != std::string::npos) {
            elev1 = id;
            EXPECT_EQ(line.find("validated"), std::string::npos) << line;
        }
        if (line.find(" elev2 ") != std::string::npos)
            elev2 = id;
        if (line.find(" pupil ") != std::string::npos) {
            EXPECT_NE(line.find("validated"), std::string::npos) << line;
        }
    }
    ASSERT_FALSE(elev1.empty());
    ASSERT_FALSE(elev2.empty());
    // Validation switches the "chvl" answer from "inactive" to "active".
    EXPECT_EQ(server.ask("chvlelev1|elev1"), "inactive");
    EXPECT_EQ(server.ask("vlusadmin^admin^" + elev1), "The user was validated...");
    EXPECT_EQ(server.ask("chvlelev1|elev1"), "active");
    // The education administrator is a supervisor too.
    EXPECT_EQ(server.ask("stbleduadmin|eduadmin|00-1A-2B-3C-4D-60"), "1");
    // Once deleted by the administrator, the same id is gone for the education administrator too,
    // and the account can no longer sign in.
    EXPECT_EQ(server.ask("dlusadmin^admin^" + elev2), "The user was deleted...");
    EXPECT_EQ(server.ask("dluseduadmin^eduadmin^" + elev2), "no such user...");
    EXPECT_EQ(server.ask("list@elev2^elev2^512^190"), "@This username is not present in the database...");
    EXPECT_EQ(server.ask("gsdbadmin^admin").find(" elev2 "), std::string::npos);
    // Kept across a restart.
    server.restart();
    // Validation and the deletion must survive the restart.
    EXPECT_EQ(server.ask("chvlelev1|elev1"), "active");
    EXPECT_EQ(server.ask("stbqeduadmin|eduadmin|00-1A-2B-3C-4D-60"), "no active subscription");
}

TEST(Admin, ReportPages)
{
    TempDir dir;
    RunningServer server { dir.path() };
    // A sign-in and a play request first, so the reports have one view of "Kestrel News" to count.
    ASSERT_EQ(server.ask("list@demo^demo^512^190").substr(0, 1), "K");
    ASSERT_NE(
        server.ask("demo|demo^x^Kestrel News^512^ro^" + todayToken()).find("mms://"), std::string::npos);
    // Report pages are served 20 below the command port.
    const int reports = server.port() - 20;
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    // y, m and d are unpadded, e.g. March gives "3"; dmy is zero-padded day, month and year, e.g.
    // "05032014".
    const std::string y = std::to_string(tm.tm_year + 1900), m = std::to_string(tm.tm_mon + 1),
                      d = std::to_string(tm.tm_mday);
    char dmy[16];
    std::strftime(dmy, sizeof dmy, "%d%m%Y", &tm);
    struct Report {
        std::string path;
        int status;
        std::string part;
    };
    // Each path starts with a report selector, then the credentials, then parameters separated by
    // "^". Injected markup must come back escaped, and paths climbing out of the folder, with "/"
    // or with "%5C" (a backslash), must answer 404.
    const std::vector<Report> table = {
        { "/0admin|admin^" + m + "^" + y + "^Kestrel%20News", 200, "<td>" + d + "</td><td>1</td>" },
        { "/1admin|admin^" + m + "^" + y + "^demo", 200, "<td>Kestrel News</td><td>1</td>" },
        { "/1admin|admin^" + m + "^" + y + "^%3Cb%3E", 404, "&lt;b&gt;" },
        { "/2admin|admin^" + y + "^" + m + "^" + d + "^Kestrel%20News", 200, ":00</td><td>1</td>" },
        { "/2admin|admin^" + y + "^" + m + "^" + d + "^R%3Cscript%3E", 200, "R&lt;script&gt;" },
        { "/6admin|admin^" + m + "^" + y, 200, "<td>Kestrel News</td><td>1</td>" },
        { "/7admin|admin^" + y + "-" + m + ".ini", 200, "<h2>VOIP" },
        { "/8admin|admin^" + y + "-" + m + ".ini", 200, "Purchased content" },
        { "/9admin|admin^" + std::string(dmy) + ".txt", 200, "Minutes: 0" },
        { "/9admin|admin^99999999.txt", 400, "invalid date..." },
        { "/_0admin|admin^" + y + "-" + m + ".ini", 200, "<h2>Ads" },
        { "/3admin|admin", 200, "<h2>Subscriptions" },
        { "/4admin|admin", 200, "SMS codes used: 0, credits added: 0" },
        { "/cadmin|admin", 200, "Revenue by month" },
        { "/5admin|admin|unique_counter.ini", 200, "unique=1" },
        { "/5admin|admin|database%5Cvod_hits_" + std::string(dmy) + ".ini", 200, "[hits]" },
        { "/5admin|admin|../devserver.db", 404, "no such file" },
        { "/5admin|admin|database%5C..%5C..%5Cdevserver.db", 404, "no such file" },
        { "/0demo|demo^" + m + "^" + y + "^Kestrel%20News", 403, "denied..." },
        { "/3admin|wrong", 403, "denied..." },
        { "/4demo|demo", 403, "denied..." },
        { "/x", 404, "no such report" },
    };
    for (const Report &r : table) {
        const Reply reply = get(reports, r.path);
        EXPECT_EQ(reply.status, r.status) << r.path;
        EXPECT_NE(reply.body.find(r.part), std::string::npos) << r.path << "\n" << reply.body;
        // No body may contain a literal "<script>", even where a request carried one.
        EXPECT_EQ(reply.body.find("<script>"), std::string::npos) << r.path;
    }
}

TEST(Admin, DateTexts)
{
    using Day = devsrv::ReportPages::Day;
    // Day first wins when both readings are valid, so "01022026" is 1 February. In "12132026"
    // month 13 is impossible, so it is read month first. "29022025" fails because 2025 has no 29
    // February, and the seven-digit "1322026" fails.
    const std::vector<std::pair<std::string, std::optional<Day>>> cases = {
        { "13122026", Day { 2026, 12, 13 } }, // dd/MM/yyyy
        { "12132026", Day { 2026, 12, 13 } }, // MM/dd/yyyy
        { "20261213", Day { 2026, 12, 13 } }, // yyyy-MM-dd
        { "131226", Day { 2026, 12, 13 } }, // dd.MM.yy
        { "121326", Day { 2026, 12, 13 } }, // M/d/yy with two digits
        { "01022026", Day { 2026, 2, 1 } }, // day first when both fit
        { "29022025", std::nullopt },
        { "1322026", std::nullopt },
        { "abcdefgh", std::nullopt },
    };
    // ASSERT_EQ stops at the first text whose presence of a result differs, before got is read.
    for (const auto &[text, want] : cases) {
        const auto got = devsrv::ReportPages::parseDateText(text);
        ASSERT_EQ(got.has_value(), want.has_value()) << text;
        if (want) {
            EXPECT_TRUE(got->year == want->year && got->month == want->month && got->day == want->day)
                << text;
        }
    }
}

TEST(Admin, StatisticsArchivesAreZips)
{
    TempDir dir;
    RunningServer server { dir.path() };
    // The archives are served one above the command port; each must be a zip of 60 flat .csv
    // entries whose first entry starts with the header and a 2011-01-01 row.
    const int port = server.port() + 1;
    for (const char *path : { "/webm", "/mobm", "/aggr" }) {
        const Reply reply = get(port, path);
        ASSERT_EQ(reply.status, 200) << path;
        std::string first;
        const auto names = zipEntries(reply.body, &first);
        ASSERT_TRUE(names) << path;
        EXPECT_EQ(names->size(), 60u) << path;
        for (const std::string &n : *names)
            EXPECT_TRUE(n.find('/') == std::string::npos && n.ends_with(".csv")) << n;
        EXPECT_TRUE(first.starts_with("date,content,platform,views,minutes,users\r\n2011-01-01,")) << first;
    }
    // The first entry of the aggregated archive is named for 2011-01.
    EXPECT_NE(
        zipEntries(get(port, "/aggr").body, nullptr)->front().find("aggregated-2011-01"), std::string::npos);
    EXPECT_EQ(get(port, "/other").status, 404);

    // In hostile mode the web archive holds entry names that climb out of the folder or are
    // absolute, and the raw names must come back exactly; normal mode restores the 60 entries.
    ASSERT_EQ(get(server.port(), "/__admin/report-archives?mode=hostile").status, 200);
    const auto hostile = zipEntries(get(port, "/webm").body);
    ASSERT_TRUE(hostile);
    EXPECT_EQ(*hostile, (std::vector<std::string> { "web-2011-01.csv", "../x", "/abs" }));
    ASSERT_EQ(get(server.port(), "/__admin/report-archives?mode=normal").status, 200);
    EXPECT_EQ(zipEntries(get(port, "/webm").body)->size(), 60u);
}
