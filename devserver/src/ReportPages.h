#pragma once

#include "ReportQueries.h"
#include "Store.h"

#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// The report pages of the report port (the service's 60), shown in the
// client's browser panel: a report code, the credentials of an
// administrator and the report's "^"-separated parameters (see
// devserver/README.md for each code). Every value from the store or the
// request is HTML-escaped.
class ReportPages {
public:
    explicit ReportPages(Store &store);

    struct Page {
        int status = 200;
        std::string html;
        std::string contentType = "text/html; charset=utf-8";
    };

    // `path`: the request path without its leading "/", percent-decoded.
    Page page(const std::string &path);

    // The date text of the client's reports: a short date with its
    // separators removed, day-month-year, month-day-year or
    // year-month-day, with a two- or four-digit year.
    struct Day {
        int year = 0, month = 0, day = 0;
    };
    static std::optional<Day> parseDateText(const std::string &digits);

private:
    Page vodReport(const std::string &rest);
    // The credentials before the last `count` "^" fields; nothing unless an administrator's.
    std::optional<std::vector<std::string>> adminFields(const std::string &rest, std::size_t count);
    bool isAdmin(std::string user, const std::string &password);
    Page contentMonth(const std::vector<std::string> &f);
    Page userMonth(const std::vector<std::string> &f);
    Page contentDay(const std::vector<std::string> &f);
    Page subscriptions();
    Page smsRevenue();
    Page rawFile(const std::string &name);
    Page topContent(const std::vector<std::string> &f);
    Page ledgerMonth(
        const std::string &title, const std::vector<std::string> &prefixes, const std::string &file);
    Page voipDay(const std::string &file);
    Page adsMonth(const std::string &file);
    Page revenueAll();

    Store &m_store;
    ReportQueries m_queries;
};

} // namespace devsrv
