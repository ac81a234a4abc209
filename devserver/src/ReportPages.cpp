/*
 * Turns admin report requests into HTML or plain-text pages. page() routes on the path's first
 * characters, checks the admin credentials carried in the path, and passes the remaining
 * '^'-separated fields to one report method. Each report parses its month or day and turns it into
 * a local-time range from one start to the next with monthStart or dayStart. It then asks
 * m_queries or m_store for figures and builds rows with cell() and table(), which escape request
 * and stored text.
 */
#include "ReportPages.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "WebPages.h"

#include <climits>
#include <cstdint>
#include <ctime>
#include <map>

namespace devsrv {

namespace {

std::string pageOf(const std::string &title, const std::string &body)
{
    return "<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title)
        + "</title></head><body style=\"font-family:sans-serif\">" + body + "</body></html>";
}

// The first second of a month in local time.
Clock monthStart(int year, int month)
{
    // tm_isdst -1 lets mktime decide whether summer time applies, so the result is local midnight
    // of the 1st either way.
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return static_cast<Clock>(std::mktime(&tm));
}

// "YYYY" and "M" (1-12) as numbers; nothing for anything else.
std::optional<std::pair<int, int>> yearMonth(const std::string &year, const std::string &month)
{
    // Example: "2013" and "07" give (2013, 7). A year of "13", or a month of "0" or "13", gives
    // nothing.
    if (!isDigits(year) || year.size() != 4 || !isDigits(month) || month.empty() || month.size() > 2)
        return std::nullopt;
    const int m = std::stoi(month);
    if (m < 1 || m > 12)
        return std::nullopt;
    return std::make_pair(std::stoi(year), m);
}

// "YYYY-M" + `suffix`, as the monthly report files are named.
std::optional<std::pair<int, int>> monthFile(const std::string &file, const std::string &suffix)
{
    // Splits at the first dash: "2013-7.ini" with suffix ".ini" gives year "2013" and month "7",
    // so (2013, 7).
    if (!file.ends_with(suffix))
        return std::nullopt;
    const std::string stem = file.substr(0, file.size() - suffix.size());
    const std::size_t dash = stem.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    return yearMonth(stem.substr(0, dash), stem.substr(dash + 1));
}

Clock dayStart(int year, int month, int day)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    // mktime normalizes an out-of-range day, so callers pass day + 1 for the end of a day:
    // dayStart(2013, 1, 32) is 1 February 2013.
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    return static_cast<Clock>(std::mktime(&tm));
}

Clock nextMonth(int year, int month)
{
    return month == 12 ? monthStart(year + 1, 1) : monthStart(year, month + 1);
}

std::string monthTitle(int year, int month)
{
    // The month is zero-padded, so titles sort in date order as plain strings, which revenueAll
    // relies on.
    return std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month);
}

std::string dayTitle(int year, int month, int day)
{
    return monthTitle(year, month) + "-" + (day < 10 ? "0" : "") + std::to_string(day);
}

bool validDay(int year, int month, int day)
{
    // February is allowed 29 here and narrowed by the leap test below. 2012-02-29 passes, while
    // 2013-02-29 and 2100-02-29 do not. Years outside 1970-2100 are refused.
    static const int kDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (year < 1970 || year > 2100 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

std::string cell(const std::string &text)
{
    return "<td>" + htmlEscape(text) + "</td>";
}

// Headings are escaped here, but `rows` goes in as is, so callers build it from cell().
std::string table(const std::vector<std::string> &headings, const std::string &rows)
{
    std::string out = "<table border=\"1\" cellpadding=\"4\"><tr>";
    for (const std::string &h : headings)
        out += "<th>" + htmlEscape(h) + "</th>";
    return out + "</tr>" + rows + "</table>";
}

ReportPages::Page denied(const std::string &title)
{
    return { 403, pageOf(title, "<p>" + kDenied + "</p>") };
}

ReportPages::Page badRequest(const std::string &title, const std::string &why)
{
    return { 400, pageOf(title, "<p>" + htmlEscape(why) + "</p>") };
}

ReportPages::Page plain(int status, const std::string &text)
{
    // The third member sets the content type; pages built with two members leave it at its
    // default.
    return { status, text, "text/plain; charset=utf-8" };
}

} // namespace

ReportPages::ReportPages(Store &store) : m_store(store), m_queries(store)
{
}

std::optional<ReportPages::Day> ReportPages::parseDateText(const std::string &digits)
{
    if (!isDigits(digits) || (digits.size() != 8 && digits.size() != 6))
        return std::nullopt;
    auto num = [&](std::size_t at, std::size_t n) { return std::stoi(digits.substr(at, n)); };
    // Day first is tried before month first: both readings fit only when
    // both numbers are 12 or less, and most short date formats put the day first.
    std::vector<Day> readings;
    // Eight digits are read as YYYYMMDD, then DDMMYYYY, then MMDDYYYY, and the first reading
    // validDay accepts wins. For "05032013", year 503 fails, so the second reading gives 5 March
    // 2013.
    if (digits.size() == 8) {
        readings.push_back({ num(0, 4), num(4, 2), num(6, 2) });
        readings.push_back({ num(4, 4), num(2, 2), num(0, 2) });
        readings.push_back({ num(4, 4), num(0, 2), num(2, 2) });
    } else {
        // Six digits are read as DDMMYY, then MMDDYY, then YYMMDD, all in the 2000s: "050313"
        // gives 5 March 2013.
        readings.push_back({ 2000 + num(4, 2), num(2, 2), num(0, 2) });
        readings.push_back({ 2000 + num(4, 2), num(0, 2), num(2, 2) });
        readings.push_back({ 2000 + num(0, 2), num(2, 2), num(4, 2) });
    }
    for (const Day &d : readings)
        if (validDay(d.year, d.month, d.day))
            return d;
    return std::nullopt;
}

bool ReportPages::isAdmin(std::string user, const std::string &password)
{
    Account account;
    // A valid login is not enough: the account's role must also be 'A'.
    return authenticate(m_store, user, password, account) == Auth::Ok && account.role == 'A';
}

std::optional<std::vector<std::string>> ReportPages::adminFields(const std::string &rest, std::size_t count)
{
    // The head before the '^' fields holds user and password. Credentials with extra text after
    // them are refused just like a wrong password.
    const auto fields = splitTail(rest, '^', count);
    const auto credentials = fields ? splitCredentials(fields->head) : std::nullopt;
    if (!credentials || credentials->hasRest || !isAdmin(credentials->user, credentials->password))
        return std::nullopt;
    return fields->tail;
}

ReportPages::Page ReportPages::page(const std::string &path)
{
    // "v" paths go straight to vodReport, which checks the credentials itself.
    if (startsWith(path, "v"))
        return vodReport(path.substr(1));
    if (startsWith(path, "_0")) {
        const auto f = adminFields(path.substr(2), 1);
        return f ? adsMonth(f->at(0)) : denied("Ads");
    }
    const std::string code = path.substr(0, 1);
    const std::string rest = path.empty() ? std::string() : path.substr(1);
    // Field order differs per report. Codes 0 and 1 take month, year and a name; code 6 takes
    // month and year; code 2 takes year, month, day and content.
    if (code == "0" || code == "1" || code == "6") {
        const auto f = adminFields(rest, code == "6" ? 2 : 3);
        if (!f)
            return denied("Report");
        return code == "0" ? contentMonth(*f) : code == "1" ? userMonth(*f) : topContent(*f);
    }
    if (code == "2") {
        const auto f = adminFields(rest, 4);
        return f ? contentDay(*f) : denied("Report");
    }
    // Codes 7, 8 and 9 take one file name: "YYYY-M.ini" for the two ledgers, a date text with
    // ".txt" for VOIP.
    if (code == "7" || code == "8" || code == "9") {
        const auto f = adminFields(rest, 1);
        if (!f)
            return denied("Report");
        if (code == "9")
            return voipDay(f->at(0));
        if (code == "7")
            return ledgerMonth("VOIP", { "call minute: " }, f->at(0));
        return ledgerMonth("Purchased content", { "video on demand: " }, f->at(0));
    }
    if (code == "3" || code == "4" || code == "c" || code == "5") {
        const auto credentials = splitCredentials(rest);
        const bool wantsFile = code == "5";
        // Code 5 must carry text after the credentials (the file name) and the others must not.
        // Refusals for 4 and 5 are plain text; the rest get an HTML page.
        if (!credentials || credentials->hasRest != wantsFile
            || !isAdmin(credentials->user, credentials->password))
            return code == "4" || wantsFile ? plain(403, kDenied) : denied("Report");
        if (code == "3")
            return subscriptions();
        if (code == "4")
            return smsRevenue();
        if (code == "c")
            return revenueAll();
        return rawFile(credentials->rest);
    }
    // Unknown codes and an empty path end here.
    return { 404, pageOf("Report", "<p>There is no such report.</p>") };
}

ReportPages::Page ReportPages::contentMonth(const std::vector<std::string> &f)
{
    const auto ym = yearMonth(f[1], f[0]);
    if (!ym)
        return badRequest("Content", "invalid month...");
    const auto [y, m] = *ym;
    const std::string &content = f[2];
    std::string rows;
    std::int64_t sum = 0;
    // A name that is a title but not a channel gets a single month line from titlePlays. Anything
    // else, unknown names included, goes to the per-day channel query.
    if (!m_store.channel(content) && m_store.title(content, true)) {
        // A title's plays of the month in one line.
        for (const auto &[title, plays] : m_queries.titlePlays(monthStart(y, m), nextMonth(y, m)))
            if (title == content) {
                rows += "<tr>" + cell(monthTitle(y, m)) + cell(std::to_string(plays)) + "</tr>";
                sum += plays;
            }
    } else {
        for (const auto &[day, plays] :
            m_queries.channelPlaysByDay(content, monthStart(y, m), nextMonth(y, m))) {
            rows += "<tr>" + cell(std::to_string(day)) + cell(std::to_string(plays)) + "</tr>";
            sum += plays;
        }
    }
    return { 200,
        pageOf("Content",
            "<h2>" + htmlEscape(content) + ", " + monthTitle(y, m) + "</h2>" + table({ "Day", "Plays" }, rows)
                + "<p>Total: " + std::to_string(sum) + "</p>") };
}

ReportPages::Page ReportPages::userMonth(const std::vector<std::string> &f)
{
    const auto ym = yearMonth(f[1], f[0]);
    if (!ym)
        return badRequest("User", "invalid month...");
    const auto [y, m] = *ym;
    const std::string &user = f[2];
    const auto account = m_store.account(user);
    if (!account)
        return { 404, pageOf("User", "<p>" + htmlEscape(user + ": " + kNoUser) + "</p>") };
    std::string plays;
    for (const auto &[content, n] : m_queries.accountPlays(user, monthStart(y, m), nextMonth(y, m)))
        plays += "<tr>" + cell(content) + cell(std::to_string(n)) + "</tr>";
    std::string credits;
    // The month's ledger is read with an empty prefix list and narrowed to this user by the test
    // below.
    for (const LedgerLine &l : m_queries.ledger({}, monthStart(y, m), nextMonth(y, m)))
        if (l.account == user)
            credits += "<tr>" + cell(l.what) + cell(std::to_string(l.credits)) + "</tr>";
    return { 200,
        pageOf("User",
            "<h2>" + htmlEscape(user) + ", " + monthTitle(y, m) + "</h2><p>Credits now: "
                + std::to_string(account->credits) + "</p>" + table({ "Content", "Plays" }, plays)
                + "<h3>Credits</h3>" + table({ "What", "Credits" }, credits)) };
}

ReportPages::Page ReportPages::contentDay(const std::vector<std::string> &f)
{
    const auto ym = yearMonth(f[0], f[1]);
    // The day is checked against its month, so year "2013", month "2", day "30" is refused before
    // f[2] is converted.
    if (!ym || !isDigits(f[2]) || f[2].empty() || f[2].size() > 2
        || !validDay(ym->first, ym->second, std::stoi(f[2])))
        return badRequest("Content", "invalid day...");
    const auto [y, m] = *ym;
    const int d = std::stoi(f[2]);
    const std::string &content = f[3];
    std::string rows;
    // The range ends at dayStart(d + 1), which mktime carries into the next month on a month's
    // last day.
    for (const auto &[hour, plays] :
        m_queries.channelPlaysByHour(content, dayStart(y, m, d), dayStart(y, m, d + 1)))
        rows += "<tr>" + cell(std::to_string(hour) + ":00") + cell(std::to_string(plays)) + "</tr>";
    return { 200,
        pageOf("Content",
            "<h2>" + htmlEscape(content) + ", " + dayTitle(y, m, d) + "</h2>"
                + table({ "Hour", "Plays" }, rows)) };
}

ReportPages::Page ReportPages::topContent(const std::vector<std::string> &f)
{
    const auto ym = yearMonth(f[1], f[0]);
    if (!ym)
        return badRequest("Top content", "invalid month...");
    const auto [y, m] = *ym;
    std::string rows;
    int rank = 0;
    for (const auto &[content, plays] : m_queries.topContent(monthStart(y, m), nextMonth(y, m)))
        rows += "<tr>" + cell(std::to_string(++rank)) + cell(content) + cell(std::to_string(plays)) + "</tr>";
    return { 200,
        pageOf("Top content",
            "<h2>Top content, " + monthTitle(y, m) + "</h2>" + table({ "No.", "Content", "Plays" }, rows)) };
}

ReportPages::Page ReportPages::ledgerMonth(
    const std::string &title, const std::vector<std::string> &prefixes, const std::string &file)
{
    const auto ym = monthFile(file, ".ini");
    if (!ym)
        return badRequest(title, "invalid month...");
    const auto [y, m] = *ym;
    std::string rows;
    std::int64_t sum = 0;
    for (const LedgerLine &l : m_queries.ledger(prefixes, monthStart(y, m), nextMonth(y, m))) {
        // Credits are shown and summed with the sign flipped: a line of -3 shows as 3 and adds 3
        // to the total.
        rows += "<tr>" + cell(l.account) + cell(l.what) + cell(std::to_string(-l.credits)) + "</tr>";
        sum -= l.credits;
    }
    return { 200,
        pageOf(title,
            "<h2>" + htmlEscape(title) + ", " + monthTitle(y, m) + "</h2>"
                + table({ "Account", "What", "Credits" }, rows) + "<p>Total: " + std::to_string(sum)
                + "</p>") };
}

ReportPages::Page ReportPages::voipDay(const std::string &file)
{
    // Without ".txt" the stem is empty, which parseDateText refuses, so the answer is 400.
    const std::string stem = file.ends_with(".txt") ? file.substr(0, file.size() - 4) : std::string();
    const auto day = parseDateText(stem);
    if (!day)
        return badRequest("VOIP", "invalid date...");
    std::string rows;
    std::int64_t sum = 0;
    int minutes = 0;
    const Clock from = dayStart(day->year, day->month, day->day);
    const Clock to = dayStart(day->year, day->month, day->day + 1);
    for (const LedgerLine &l : m_queries.ledger({ "call minute: " }, from, to)) {
        // substr(13) drops the 13-character "call minute: " prefix the query filters on. Each
        // ledger line counts as one minute.
        rows += "<tr>" + cell(l.account) + cell(l.what.substr(13)) + cell(std::to_string(-l.credits))
            + "</tr>";
        sum -= l.credits;
        ++minutes;
    }
    return { 200,
        pageOf("VOIP",
            "<h2>VOIP, " + dayTitle(day->year, day->month, day->day) + "</h2>"
                + table({ "Account", "Number", "Credits" }, rows) + "<p>Minutes: " + std::to_string(minutes)
                + "</p><p>Total: " + std::to_string(sum) + "</p>") };
}

ReportPages::Page ReportPages::adsMonth(const std::string &file)
{
    const auto ym = monthFile(file, ".ini");
    if (!ym)
        return badRequest("Ads", "invalid month...");
    const auto [y, m] = *ym;
    std::string rows;
    for (const auto &a : m_queries.adFigures(monthStart(y, m), nextMonth(y, m)))
        rows += "<tr>" + cell(a.owner) + cell(a.title) + cell(std::to_string(a.views))
            + cell(std::to_string(a.clicks)) + "</tr>";
    return { 200,
        pageOf("Ads",
            "<h2>Ads, " + monthTitle(y, m) + "</h2>" + table({ "Owner", "Ad", "Views", "Clicks" }, rows)) };
}

ReportPages::Page ReportPages::subscriptions()
{
    std::string rows;
    // The range 0 to INT64_MAX covers all time. substr(14) drops the 14-character "subscription: "
    // prefix.
    for (const LedgerLine &l : m_queries.ledger({ "subscription: " }, 0, INT64_MAX))
        rows += "<tr>" + cell(l.account) + cell(l.what.substr(14)) + cell(std::to_string(-l.credits))
            + "</tr>";
    return { 200,
        pageOf("Subscriptions",
            "<h2>Subscriptions</h2>" + table({ "Account", "Subscription", "Credits" }, rows)) };
}

ReportPages::Page ReportPages::smsRevenue()
{
    const auto [codes, credits] = m_queries.smsRevenue();
    return plain(
        200, "SMS codes used: " + std::to_string(codes) + ", credits added: " + std::to_string(credits));
}

ReportPages::Page ReportPages::revenueAll()
{
    // Money in per month: SMS codes and the payment pages.
    std::map<std::string, std::int64_t> perMonth;
    for (const LedgerLine &l :
        m_queries.ledger({ "SMS code: ", "paypal payment: ", "card payment: " }, 0, INT64_MAX)) {
        // Each line goes to its local-time month, and the map keeps the "YYYY-MM" keys in date
        // order. Credits are summed with their own sign, unlike ledgerMonth.
        const std::time_t tt = static_cast<std::time_t>(l.at);
        std::tm tm {};
        localtime_r(&tt, &tm);
        perMonth[monthTitle(tm.tm_year + 1900, tm.tm_mon + 1)] += l.credits;
    }
    std::string rows;
    for (const auto &[month, credits] : perMonth)
        rows += "<tr>" + cell(month) + cell(std::to_string(credits)) + "</tr>";
    return { 200, pageOf("Revenue", "<h2>Revenue by month</h2>" + table({ "Month", "Credits" }, rows)) };
}

ReportPages::Page ReportPages::rawFile(const std::string &name)
{
    // This name is answered from the unique user count, not from a file.
    if (name == "unique_counter.ini")
        return plain(200, "[General]\r\nunique=" + std::to_string(m_queries.uniqueUsers()) + "\r\n");
    // Only the day files of the database folder; browsers may turn the backslash into "/".
    for (const std::string folder : { "database\\vod_hits_", "database/vod_hits_" }) {
        if (!startsWith(name, folder) || !name.ends_with(".ini"))
            continue;
        // The text between the folder and ".ini" must be a date: "database/vod_hits_05032013.ini"
        // reads as 5 March 2013. A bad date leaves the loop and answers 404.
        const auto day = parseDateText(name.substr(folder.size(), name.size() - folder.size() - 4));
        if (!day)
            break;
        std::string body = "[hits]\r\n";
        const Clock from = dayStart(day->year, day->month, day->day);
        for (const auto &[title, plays] :
            m_queries.titlePlays(from, dayStart(day->year, day->month, day->day + 1)))
            body += title + "=" + std::to_string(plays) + "\r\n";
        return plain(200, body);
    }
    return plain(404, "no such file");
}

ReportPages::Page ReportPages::vodReport(const std::string &rest)
{
    // The path after "v" is credentials ^ year ^ month ^ titles joined by '_', with an optional
    // ".txt". The admin check is done inline with the same role rule as isAdmin.
    const std::string text = rest.ends_with(".txt") ? rest.substr(0, rest.size() - 4) : rest;
    const auto fields = splitTail(text, '^', 3);
    const auto credentials = fields ? splitCredentials(fields->head) : std::nullopt;
    Account account;
    std::string user = credentials ? credentials->user : std::string();
    if (!credentials || credentials->hasRest
        || authenticate(m_store, user, credentials->password, account) != Auth::Ok || account.role != 'A')
        return { 403, pageOf("VOD report", "<p>" + kDenied + "</p>") };
    const std::string &year = fields->tail[0];
    const std::string &month = fields->tail[1];
    if (!isDigits(year) || year.size() != 4 || !isDigits(month) || month.empty() || month.size() > 2
        || std::stoi(month) < 1 || std::stoi(month) > 12)
        return { 400, pageOf("VOD report", "<p>invalid month...</p>") };
    const int y = std::stoi(year);
    const int m = std::stoi(month);
    const Clock from = monthStart(y, m);
    const Clock to = m == 12 ? monthStart(y + 1, 1) : monthStart(y, m + 1);

    std::string rows;
    // Empty titles, as from a doubled or trailing '_', are skipped. Every other title gets one
    // row, whatever its figures.
    for (const std::string &title : split(fields->tail[2], '_')) {
        if (title.empty())
            continue;
        const Store::TitleActivity a = m_store.titleActivity(title, from, to);
        rows += "<tr><td>" + htmlEscape(title) + "</td><td>" + std::to_string(a.views) + "</td><td>"
            + std::to_string(a.purchases) + "</td><td>" + std::to_string(a.credits) + "</td></tr>";
    }
    return { 200,
        pageOf("VOD report",
            "<h2>Video on demand, " + year + "-" + (m < 10 ? "0" : "") + std::to_string(m)
                + "</h2><table border=\"1\" cellpadding=\"4\"><tr><th>Title</th><th>Views</th>"
                  "<th>Purchases</th><th>Credits</th></tr>"
                + rows + "</table>") };
}

} // namespace devsrv
