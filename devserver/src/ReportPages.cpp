#include "ReportPages.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "WebPages.h"

#include <ctime>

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
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return static_cast<Clock>(std::mktime(&tm));
}

} // namespace

ReportPages::ReportPages(Store &store) : m_store(store)
{
}

ReportPages::Page ReportPages::page(const std::string &path)
{
    if (startsWith(path, "v"))
        return vodReport(path.substr(1));
    return { 404, pageOf("Report", "<p>This report is not available on the demo network.</p>") };
}

ReportPages::Page ReportPages::vodReport(const std::string &rest)
{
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
