/*
 * Tests the administration windows' logic against a fake central server. A "stat" answer is parsed
 * as a whole into counters, groups and rows, then summed into per-group and band totals, which
 * ServersMonitor shows in one grid per group. Other cases check host-name checks and viewer or
 * browser targets, report addresses per menu item, linking or unlinking a set-top box by MAC, and
 * the education user list. Each fake records the decoded requests, so tests can assert both what
 * was sent and that refused input sent nothing.
 */
#include "admin/EduUsers.h"
#include "admin/MonitorTotals.h"
#include "admin/RemoteHost.h"
#include "admin/ReportAddress.h"
#include "admin/ServersMonitor.h"
#include "admin/StatAnswer.h"
#include "admin/StbLink.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"

#include <QColor>

#include <gtest/gtest.h>
#include <optional>

namespace {

// The central server as the administration windows meet it: each request is
// recorded (decoded, without the base address) and answered with the next
// text, or refused.
class AdminServer : public HttpTransport {
public:
    QStringList requests;
    QStringList answers; // taken in order; none left: refused

    HttpResult get(const QByteArray &url) override
    {
        requests.append(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1))));
        // With no queued text, the request fails with no body; tests clear the queue to simulate a
        // communication failure.
        if (answers.isEmpty())
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, answers.takeFirst().toUtf8(), {} };
    }
};

// Holds only the row fields these tests vary; statAnswer adds the time and the eighth field as
// constants.
struct Row {
    QString group, active, server, channel, cons, online, band, rec, total;
};

// "stat": N, nineteen counters, M, the groups, N rows of 11 fields, the grand total.
QString statAnswer(const QStringList &groups, const QVector<Row> &rows, const QString &grandTotal)
{
    // The row count comes first, so StatAnswer::parse can tell how many 11-field rows to expect.
    QStringList fields { QString::number(rows.size()) };
    // Counters are numbered 100 upward; with the nineteen counters, the last one is "118", as the
    // first test checks.
    for (int c = 0; c < StatAnswer::kCounterCount; ++c)
        fields.append(QString::number(100 + c));
    // The group count precedes the names, and rows refer to groups by name.
    fields.append(QString::number(groups.size()));
    fields.append(groups);
    // Each row gives 11 fields: the fifth is a fixed time and the eighth a fixed "80".
    for (const Row &r : rows)
        fields << r.group << r.active << r.server << r.channel << QStringLiteral("12:00") << r.cons
               << r.online << QStringLiteral("80") << r.band << r.rec << r.total;
    // The grand total is the last field; anything after it makes the whole answer invalid.
    fields.append(grandTotal);
    return fields.join(u'_');
}

const QStringList kGroups { QStringLiteral("Live"), QStringLiteral("Rerun") };
// Live holds two rows and Rerun two. Band sums come out as 1024 → 10 + 3 = 13, 512 → 5 and 128 →
// 7. Two rows count as offline: s2 and s3.
const QVector<Row> kRows {
    { "Live", "True", "s1.example", "News", "10", "81", "1024", "True", "10" },
    // Offline and without a channel: not in the corner's sum.
    { "Live", "True", "s2.example", "", "5", "False", "512", "False", "5" },
    { "Rerun", "True", "s3.example", "Sport", "7", "False", "128", "True", "7" },
    // Not active: never offline, whatever "Online" says.
    { "Rerun", "False", "s4.example", "Movies", "3", "False", "1024", "True", "3" },
};

TEST(StatAnswer, GroupsRowsAndTotalsOfAGoodAnswer)
{
    const StatAnswer answer = StatAnswer::parse(statAnswer(kGroups, kRows, QStringLiteral("25")));
    ASSERT_TRUE(answer.ok) << answer.error.toStdString();
    EXPECT_EQ(answer.counterValues.first(), u"100");
    EXPECT_EQ(answer.counterValues.last(), u"118");
    EXPECT_EQ(answer.groups, kGroups);
    ASSERT_EQ(answer.rows.size(), 4);
    // A row's group is stored as the index of its name in the group list, so "Rerun" becomes 1.
    EXPECT_EQ(answer.rows.at(2).group, 1);
    EXPECT_EQ(answer.rows.at(2).value(StatAnswer::Server), u"s3.example");

    const MonitorTotals totals = MonitorTotals::of(answer);
    EXPECT_EQ(
        MonitorTotals::channelHeading(QStringLiteral("Channel"), totals.groups.at(0)), u"Channel (1/2)");
    EXPECT_EQ(
        MonitorTotals::channelHeading(QStringLiteral("Channel"), totals.groups.at(1)), u"Channel (1/1)");
    // Group connection sums skip s2, which is offline and has no channel, so Live gives 10 rather
    // than 15. Rerun counts both of its rows, 7 + 3.
    EXPECT_EQ(totals.groups.at(0).connections, 10);
    EXPECT_EQ(totals.groups.at(1).connections, 10);
    // Band sums take every row's connections, whatever its online state.
    EXPECT_EQ(totals.connections1024, 13);
    EXPECT_EQ(totals.connections512, 5);
    EXPECT_EQ(totals.connections128, 7);
    EXPECT_EQ(totals.total, 25);
    // 25 + 1 offline outside the first group - 2 rows of the first group x (2 - 1).
    EXPECT_EQ(totals.actualTotal, 24);
    EXPECT_EQ(totals.offline, 2);
}

// A broken answer must leave ok false and the rows empty, so a caller never shows part of an
// answer.
TEST(StatAnswer, BrokenAnswersAreRefusedAsAWhole)
{
    const QString good = statAnswer(kGroups, kRows, QStringLiteral("25"));
    QVector<Row> unknownGroup = kRows;
    unknownGroup[3].group = QStringLiteral("Vod");
    QVector<Row> badCons = kRows;
    badCons[1].cons = QStringLiteral("5x");
    // Eight groups are one more than the seven the parser accepts.
    const QStringList eightGroups { "a", "b", "c", "d", "e", "f", "g", "h" };
    const struct {
        const char *why;
        QString answer;
    } cases[] = {
        { "empty", QString() },
        { "only the row count", QStringLiteral("4") },
        { "the row count is no number", QString(good).replace(0, 1, u'x') },
        { "a negative row count", u'-' + good },
        { "a row count past every field", QStringLiteral("9223372036854775807") + good.mid(1) },
        { "a row count past 64 bits", QStringLiteral("99999999999999999999") + good.mid(1) },
        { "the last row cut short", good.left(good.lastIndexOf(QStringLiteral("_True_"))) },
        { "no grand total", good.left(good.lastIndexOf(u'_')) },
        { "a grand total that is no number", statAnswer(kGroups, kRows, QStringLiteral("25a")) },
        { "fields beyond the grand total", good + QStringLiteral("_7") },
        { "a row naming an unknown group", statAnswer(kGroups, unknownGroup, QStringLiteral("25")) },
        { "connections that are no number", statAnswer(kGroups, badCons, QStringLiteral("25")) },
        { "more than seven groups", statAnswer(eightGroups, {}, QStringLiteral("0")) },
    };
    for (const auto &c : cases) {
        const StatAnswer answer = StatAnswer::parse(c.answer);
        EXPECT_FALSE(answer.ok) << c.why;
        EXPECT_TRUE(answer.rows.isEmpty()) << c.why;
    }
    // No groups, no rows and a zero total is still a valid answer, so emptiness alone is not
    // refused.
    EXPECT_TRUE(StatAnswer::parse(statAnswer({}, {}, QStringLiteral("0"))).ok);
}

// Shares one monitor whose reachability probe returns the reachable flag and checks the 2000 ms
// timeout on every call.
class MonitorTest : public ::testing::Test {
protected:
    AdminServer server;
    CommandChannel channel { server };
    SessionState session;
    bool reachable = true;
    ServersMonitor monitor { { channel, session, [this](const QString &, int timeoutMs) {
                                  EXPECT_EQ(timeoutMs, 2000);
                                  return reachable;
                              } } };

    // The stat request is built from these credentials, as "stat", then the user, "|" and the
    // password.
    void SetUp() override
    {
        session.user = QStringLiteral("admin");
        session.password = QStringLiteral("secret");
    }
};

TEST_F(MonitorTest, FillsOneGridPerGroupAndMarksAFailureWithError)
{
    // Before any refresh, each grid holds 100 rows numbered 1 to 100.
    EXPECT_EQ(monitor.grid(0).rowCount(), 100);
    EXPECT_EQ(monitor.grid(0).cell(99, ServerTableModel::No), u"100");

    server.answers = { statAnswer(kGroups, kRows, QStringLiteral("25")) };
    // One refresh sends a single "stat" request and splits the rows over the grids by group.
    ServersMonitor::Refresh shown = monitor.refresh(QStringLiteral("http://127.0.0.1:18080"));
    EXPECT_EQ(server.requests, QStringList { QStringLiteral("statadmin|secret") });
    ASSERT_EQ(shown.outcome, ServersMonitor::Outcome::Shown);
    ServerTableModel &live = monitor.grid(0);
    ASSERT_EQ(live.rowCount(), 2);
    EXPECT_EQ(live.cell(1, ServerTableModel::No), u"2");
    EXPECT_EQ(live.cell(1, ServerTableModel::Server), u"s2.example");
    // The corner, the header of the No column, shows the group's connection sum: 10 for Live.
    EXPECT_EQ(live.headerData(ServerTableModel::No, Qt::Horizontal, Qt::DisplayRole).toString(), u"10");
    // The Channel header gets its counts from MonitorTotals::channelHeading.
    EXPECT_EQ(live.headerData(ServerTableModel::Channel, Qt::Horizontal, Qt::DisplayRole).toString(),
        u"Channel (1/2)");
    EXPECT_EQ(monitor.grid(1).rowCount(), 2);
    EXPECT_EQ(monitor.grid(2).rowCount(), 100); // an unused group keeps its fresh grid

    // A notice leaves the grids as they were; a refused answer and a failed
    // request write "Error" into the first grid's corner and nothing else.
    server.answers = { QStringLiteral("@Statistics are being rebuilt...") };
    // An answer starting with "@" is a notice: the marker is stripped, and the grids keep their
    // contents.
    const ServersMonitor::Refresh notice = monitor.refresh(QStringLiteral("http://127.0.0.1:18080"));
    EXPECT_EQ(notice.outcome, ServersMonitor::Outcome::Notice);
    EXPECT_EQ(notice.notice, u"Statistics are being rebuilt...");
    EXPECT_EQ(live.corner(), u"10");
    // "2_1_2" is a malformed stat answer. The null string stands for an empty queue, which makes
    // the request itself fail.
    for (const QString &broken : { QStringLiteral("2_1_2"), QString() }) {
        server.answers = broken.isNull() ? QStringList {} : QStringList { broken };
        EXPECT_EQ(monitor.refresh(QStringLiteral("http://127.0.0.1:18080")).outcome,
            ServersMonitor::Outcome::Failed);
        EXPECT_EQ(live.corner(), u"Error");
        EXPECT_EQ(live.rowCount(), 2);
        EXPECT_EQ(live.cell(0, ServerTableModel::Server), u"s1.example");
    }
    // When the probe reports the server unreachable, refresh returns before sending anything, so
    // the request count stays the same.
    reachable = false;
    const int sent = int(server.requests.size());
    EXPECT_EQ(monitor.refresh(QStringLiteral("http://127.0.0.1:18080")).outcome,
        ServersMonitor::Outcome::Unreachable);
    EXPECT_EQ(server.requests.size(), sent);
}

TEST_F(MonitorTest, SortsNumbersAsNumbersAndColoursOnlyAfterTheRepaint)
{
    // Each host name embeds its connection count, so text order and numeric order differ.
    QVector<Row> rows;
    for (const char *cons : { "9", "10", "100", "2" })
        rows.append({ "Live", "True", QStringLiteral("h%1.example").arg(cons), "News", cons, "False", "1024",
            "False", "1" });
    monitor.show(StatAnswer::parse(statAnswer({ QStringLiteral("Live") }, rows, QStringLiteral("4"))));
    ServerTableModel &grid = monitor.grid(0);
    // Sorting the Cons column compares values as numbers: 2 < 9 < 10 < 100.
    grid.sort(ServerTableModel::Cons);
    QStringList order;
    for (int r = 0; r < grid.rowCount(); ++r)
        order.append(grid.cell(r, ServerTableModel::Cons));
    EXPECT_EQ(order, (QStringList { "2", "9", "10", "100" }));
    grid.sort(ServerTableModel::Server);
    EXPECT_EQ(grid.cell(0, ServerTableModel::Server), u"h10.example"); // as text "h10" < "h100" < "h2" < "h9"
    // Sorting by No brings back the arrival order, so the first row is again the one with 9
    // connections.
    grid.sort(ServerTableModel::No);
    EXPECT_EQ(grid.cell(0, ServerTableModel::Cons), u"9");

    const QModelIndex online = grid.index(0, ServerTableModel::Online);
    const QModelIndex rec = grid.index(0, ServerTableModel::Rec);
    // Cells have no background colour until setPainted(true) is called.
    EXPECT_FALSE(grid.data(online, Qt::BackgroundRole).isValid());
    grid.setPainted(true);
    // The row is active but offline, so Online turns red; its recording field is "False", so Rec
    // turns yellow.
    EXPECT_EQ(grid.data(online, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(grid.data(rec, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

// A host name must pass isValid before it reaches a viewer's arguments or a browser address.
TEST(RemoteHost, OnlyPlainHostNamesReachAViewerOrTheBrowser)
{
    for (const char *good : { "s1.example", "10.0.0.7", "stream-3.kestrel.example", "A" })
        EXPECT_TRUE(RemoteHost::isValid(QString::fromLatin1(good))) << good;
    // These are refused: a leading '-', spaces, shell characters, slashes, empty or leading
    // labels, a hyphen at a label's end, a port, non-ASCII letters and a newline.
    for (const char *bad : { "", "-via", "-passwd=/etc/shadow", "host name", "a;reboot", "$(id)", "a/b",
             "a..b", ".lead", "trail-.example", "h:4800", "\xc3\xa9t\xc3\xa9", "a\nb", "`x`" })
        EXPECT_FALSE(RemoteHost::isValid(QString::fromUtf8(bad))) << bad;

    // The VNC viewer gets the host with "::4800" appended; the remote-desktop client gets it after
    // "/v:".
    EXPECT_EQ(RemoteHost::vnc(QStringLiteral("s1.example")).arguments, QStringList { "s1.example::4800" });
    EXPECT_EQ(RemoteHost::rdc(QStringLiteral("s1.example")).arguments, QStringList { "/v:s1.example" });
    // The channels page's port is built from the Online value: "81" gives 1081. The reboot page
    // uses port 83.
    EXPECT_EQ(RemoteHost::channelsPage(QStringLiteral("s1.example"), QStringLiteral("81")).toString(),
        u"http://s1.example:1081/list");
    EXPECT_EQ(
        RemoteHost::rebootPage(QStringLiteral("s1.example")).toString(), u"http://s1.example:83/reboot");
    // "Canale" builds a port from the "Online" column: anything but a port is refused.
    for (const char *online : { "False", "", "81/../x", "8000", "-1", "81@evil" })
        EXPECT_TRUE(
            RemoteHost::channelsPage(QStringLiteral("s1.example"), QString::fromLatin1(online)).isEmpty())
            << online;
    // A host carrying a path, a query or a user part makes both pages come back empty.
    EXPECT_TRUE(RemoteHost::channelsPage(QStringLiteral("evil.example/x?"), QStringLiteral("81")).isEmpty());
    EXPECT_TRUE(RemoteHost::rebootPage(QStringLiteral("a@evil.example")).isEmpty());
}

TEST(ReportAddress, EveryMenuItemsAddress)
{
    using R = ReportAddress::Report;
    ReportAddress::Request request;
    request.baseAddress = QStringLiteral("http://127.0.0.1:18080");
    request.user = QStringLiteral("admin");
    request.password = QStringLiteral("p w#");
    request.date = QDate(2026, 3, 5);
    request.content = QStringLiteral("News@R");
    request.userName = QStringLiteral("demo");
    request.dateText = ReportAddress::dateText(request.date, QStringLiteral("dd/MM/yyyy"));
    // Report addresses use port 18060 on the base address's host, not the base address's own port.
    const QString p = QStringLiteral("http://127.0.0.1:18060/");
    // The password is percent-encoded inside the credentials, so a space becomes %20 and '#'
    // becomes %23.
    const QString c = QStringLiteral("admin|p%20w%23");
    // Each report has its own code character after the '/', its own parameter order and its own
    // display.
    const struct {
        R report;
        QString address;
        ReportAddress::Shown shown;
    } cases[] = {
        { R::UserInformation, p + u'1' + c + "^3^2026^demo", ReportAddress::Shown::EmbeddedBrowser },
        { R::UniqueUsers, p + u'5' + c + "|unique_counter.ini", ReportAddress::Shown::DefaultBrowser },
        { R::ContentMonth, p + u'0' + c + "^3^2026^RNews", ReportAddress::Shown::EmbeddedBrowser },
        // A re-run entry ends in "^" "R" and the channel's name.
        { R::ContentDay, p + u'2' + c + "^2026^3^5^RNews", ReportAddress::Shown::EmbeddedBrowser },
        { R::TopContent, p + u'6' + c + "^3^2026", ReportAddress::Shown::EmbeddedBrowser },
        { R::VodDay, p + u'5' + c + "|database%5Cvod_hits_05032026.ini",
            ReportAddress::Shown::DefaultBrowser },
        { R::AdsMonth, p + "_0" + c + "^2026-3.ini", ReportAddress::Shown::EmbeddedBrowser },
        { R::VoipDay, p + u'9' + c + "^05032026.txt", ReportAddress::Shown::EmbeddedBrowser },
        { R::VoipMonth, p + u'7' + c + "^2026-3.ini", ReportAddress::Shown::EmbeddedBrowser },
        { R::PurchasedContent, p + u'8' + c + "^2026-3.ini", ReportAddress::Shown::EmbeddedBrowser },
        { R::Subscriptions, p + u'3' + c, ReportAddress::Shown::EmbeddedBrowser },
        { R::SmsRevenue, p + u'4' + c, ReportAddress::Shown::MessageBox },
        { R::RevenueMonth, p + u'c' + c, ReportAddress::Shown::EmbeddedBrowser },
    };
    for (const auto &k : cases) {
        const ReportAddress::Address a = ReportAddress::build(k.report, request);
        EXPECT_EQ(a.address, k.address) << int(k.report);
        EXPECT_EQ(a.shown, k.shown) << int(k.report);
    }

    // A leading underscore marks an entry that is not a re-run; the underscore is dropped and the
    // name used as it is.
    EXPECT_EQ(ReportAddress::content(QStringLiteral("_Alpha Movie")), u"Alpha Movie");
    EXPECT_EQ(ReportAddress::content(QStringLiteral("News")), u"News");
    // The date is formatted, then its separators are removed: "1-12-2026" becomes "1122026".
    EXPECT_EQ(ReportAddress::dateText(QDate(2026, 12, 1), QStringLiteral("d-M-yyyy")), u"1122026");
    request.content = QStringLiteral("_Alpha Movie");
    // Without the re-run marker there is no "R" prefix, and the name's space is percent-encoded.
    EXPECT_TRUE(ReportAddress::build(R::ContentDay, request).address.endsWith(u"^5^Alpha%20Movie"));

    // A report that needs a user name or a content entry asks for it instead.
    request.userName.clear();
    request.content.clear();
    // Besides the empty address, missing names what the user must supply.
    EXPECT_TRUE(ReportAddress::build(R::UserInformation, request).address.isEmpty());
    EXPECT_FALSE(ReportAddress::build(R::UserInformation, request).missing.isEmpty());
    EXPECT_TRUE(ReportAddress::build(R::ContentMonth, request).address.isEmpty());
    EXPECT_TRUE(ReportAddress::build(R::ContentDay, request).address.isEmpty());
}

// The link sends MAC commands with the session's credentials, through the fake server.
class StbLinkTest : public ::testing::Test {
protected:
    AdminServer server;
    CommandChannel channel { server };
    SessionState session;
    StbLink link { channel, session };

    void SetUp() override
    {
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:18080");
        session.user = QStringLiteral("demo");
        session.password = QStringLiteral("demo");
    }
};

TEST_F(StbLinkTest, FieldsThatAreNoMacNeverReachTheServer)
{
    const QStringList good { "0a", "1B", "2c", "3d", "4e", "5f" };
    // Each field must be exactly two hex digits. They are upper-cased and joined with '-'.
    EXPECT_EQ(StbLink::mac(good), u"0A-1B-2C-3D-4E-5F");
    const QStringList bad[] = {
        { "0a", "1", "2c", "3d", "4e", "5f" }, // one character
        { "0a", "1bc", "2c", "3d", "4e", "5f" }, // three
        { "0a", "1|", "2c", "3d", "4e", "5f" }, // a separator of the command
        { "0a", "^1", "2c", "3d", "4e", "5f" }, { "0a", "1 ", "2c", "3d", "4e", "5f" },
        { "0a", "/x", "2c", "3d", "4e", "5f" }, { "0a", "1b", "2c", "3d", "4e" }, // five fields
    };
    for (const QStringList &fields : bad) {
        EXPECT_TRUE(StbLink::mac(fields).isEmpty()) << fields.join(u',').toStdString();
        const StbLink::Outcome connected = link.connect(fields);
        ASSERT_EQ(connected.messages.size(), 1);
        EXPECT_EQ(connected.messages.first().english, u"Please input a valid MAC address...");
        EXPECT_EQ(link.disconnect(fields).messages.first().english, u"Please input a valid MAC address...");
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(StbLinkTest, AnswersOfLinkAndUnlink)
{
    const QStringList fields { "0a", "1b", "2c", "3d", "4e", "5f" };
    // Linking sends "stbl". On the answer "2", a second "stbq" request fetches the date shown in
    // the second message.
    server.answers = { QStringLiteral("2"), QStringLiteral("31.12.2026") };
    StbLink::Outcome linked = link.connect(fields);
    EXPECT_EQ(server.requests,
        (QStringList { "stbldemo|demo|0A-1B-2C-3D-4E-5F", "stbqdemo|demo|0A-1B-2C-3D-4E-5F" }));
    EXPECT_TRUE(linked.close);
    ASSERT_EQ(linked.messages.size(), 2);
    EXPECT_EQ(linked.messages.at(0).english, u"This STB is now connected with your account");
    // The plain part of a message carries the text that follows the English wording, here the user
    // name.
    EXPECT_EQ(linked.messages.at(0).plain, u" - demo. ");
    EXPECT_EQ(linked.messages.at(1).plain, u": 31.12.2026");

    // Each answer code maps to one message, or to none. Only a successful unlink asks the caller
    // to close.
    const struct {
        bool link;
        QString answer;
        QString message; // empty: nothing shown
        bool close;
    } cases[] = {
        { true, "9", "MAC address is invalid...", false },
        { true, "0", "This STB is already connected with an account...", false },
        { true, "7", "", false },
        { false, "9", "MAC address is invalid...", false },
        { false, "0", "This STB is connected with another account...", false },
        { false, "1", "Your account is no longer linked to a STB...", true },
        { false, "2", "", false },
    };
    for (const auto &c : cases) {
        server.answers = { c.answer };
        const StbLink::Outcome outcome = c.link ? link.connect(fields) : link.disconnect(fields);
        EXPECT_EQ(outcome.messages.isEmpty() ? QString() : outcome.messages.first().english, c.message)
            << c.answer.toStdString();
        EXPECT_EQ(outcome.close, c.close);
    }
    // With no answers queued, the request fails and the outcome carries an Error-kind message.
    server.answers.clear();
    const StbLink::Outcome failed = link.connect(fields);
    EXPECT_EQ(failed.messages.first().kind, StbLink::Message::Error);
    EXPECT_EQ(failed.messages.first().english, u"communication error...");
}

TEST(EduUsers, ListingValidationAndExport)
{
    AdminServer server;
    CommandChannel channel { server };
    SessionState session;
    session.serverBaseAddress = QStringLiteral("http://127.0.0.1:18080");
    session.user = QStringLiteral("sup");
    session.password = QStringLiteral("pw");
    // Its commands join the credentials and arguments with '^', not '|'.
    EduUsers users(channel, session);

    // Each line begins with an identifier. The third line's identifier contains '|', so remove
    // must refuse it.
    server.answers = { QStringLiteral("17 Popescu Ana - validated\r\n18 Ionescu Dan\r\nx|y Bad Id\r\n") };
    QStringList lines;
    ASSERT_EQ(users.list(&lines), EduUsers::Listing::Listed);
    EXPECT_EQ(server.requests.last(), u"gsdbsup^pw");
    ASSERT_EQ(lines.size(), 3);
    // The description is the line without its leading identifier.
    EXPECT_EQ(EduUsers::description(lines.at(0)), u"Popescu Ana - validated");
    EXPECT_TRUE(EduUsers::validated(lines.at(0)));
    EXPECT_FALSE(EduUsers::validated(lines.at(1)));

    server.answers = { QStringLiteral("ok") };
    // Validation sends the identifier taken from the line's start, 18 here.
    EXPECT_EQ(users.validate(lines.at(1)).text, u"ok");
    EXPECT_EQ(server.requests.last(), u"vlussup^pw^18");
    // An identifier with a separator in it is never sent.
    const qsizetype sent = server.requests.size();
    EXPECT_FALSE(users.remove(lines.at(2)).ok);
    EXPECT_EQ(server.requests.size(), sent);

    // An HTML page answer means no information, and the output list is cleared.
    server.answers = { QStringLiteral("<HTML><BODY>nothing</BODY></HTML>") };
    EXPECT_EQ(users.list(&lines), EduUsers::Listing::NoInformation);
    EXPECT_TRUE(lines.isEmpty());
    server.answers = { QStringLiteral("You don't have access to this feature...") };
    EXPECT_EQ(users.list(&lines), EduUsers::Listing::NoAccess);
    // The queue is empty by now, so the request fails.
    EXPECT_EQ(users.list(&lines), EduUsers::Listing::Failed);

    TempDir dir;
    // Each exported line ends in CRLF.
    ASSERT_TRUE(EduUsers::exportTo(
        dir.file(QStringLiteral("eduexport.txt")), { "17 Popescu Ana", "18 Ionescu Dan" }));
    EXPECT_EQ(dir.read(QStringLiteral("eduexport.txt")), QByteArray("17 Popescu Ana\r\n18 Ionescu Dan\r\n"));
}

} // namespace
