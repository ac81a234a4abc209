/*
 * Runs the SQL behind the report figures against the Store's database. Each method holds the
 * Store's mutex for its whole query: the lock is declared before the statement, so the statement
 * is destroyed while the lock is still held. Two local helpers collect rows. grouped binds a
 * channel and a period and maps an integer key to a count; pairs turns name-and-count rows into a
 * vector. Every period filter is the half-open test at >= from AND at < to. In the mixed
 * channel-and-title lists, title names come back prefixed with "_".
 */
#include "ReportQueries.h"

namespace devsrv {

ReportQueries::ReportQueries(Store &store) : m_store(store)
{
}

namespace {

// Expects column 0 to be an integer key and column 1 a count. The statement's parameters ?1, ?2
// and ?3 get the channel, from and to. A key with no rows is absent from the map rather than zero,
// and a repeated key keeps its last value.
std::map<int, std::int64_t> grouped(
    sql::Database &db, const char *sql, const std::string &channel, Clock from, Clock to)
{
    std::map<int, std::int64_t> out;
    sql::Statement st(db, sql);
    st.bind(1, channel).bind(2, from).bind(3, to);
    while (st.step())
        out[static_cast<int>(st.integer(0))] = st.integer(1);
    return out;
}

std::vector<std::pair<std::string, std::int64_t>> pairs(sql::Statement &st)
{
    std::vector<std::pair<std::string, std::int64_t>> out;
    while (st.step())
        out.emplace_back(st.text(0), st.integer(1));
    return out;
}

} // namespace

// strftime with 'localtime' turns the epoch seconds into the server's local day of month (1 to
// 31). Plays from different months that share a day number land on the same key.
std::map<int, std::int64_t> ReportQueries::channelPlaysByDay(const std::string &channel, Clock from, Clock to)
{
    std::lock_guard lock(m_store.m_mutex);
    return grouped(m_store.m_db,
        "SELECT CAST(strftime('%d', at, 'unixepoch', 'localtime') AS INTEGER) AS d, COUNT(*) FROM views "
        "WHERE channel = ?1 AND at >= ?2 AND at < ?3 GROUP BY d ORDER BY d",
        channel, from, to);
}

// Keys are the local hour, 0 to 23; hours with no plays are missing from the map.
std::map<int, std::int64_t> ReportQueries::channelPlaysByHour(
    const std::string &channel, Clock from, Clock to)
{
    std::lock_guard lock(m_store.m_mutex);
    return grouped(m_store.m_db,
        "SELECT CAST(strftime('%H', at, 'unixepoch', 'localtime') AS INTEGER) AS h, COUNT(*) FROM views "
        "WHERE channel = ?1 AND at >= ?2 AND at < ?3 GROUP BY h ORDER BY h",
        channel, from, to);
}

// ?1 and ?2 are reused in both halves of the UNION ALL, so one bind per value covers both. A title
// "Deep Blue" comes back as "_Deep Blue". Equal counts are ordered by name.
std::vector<std::pair<std::string, std::int64_t>> ReportQueries::topContent(Clock from, Clock to)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "SELECT name, n FROM (SELECT channel AS name, COUNT(*) AS n FROM views WHERE at >= ?1 AND at < ?2 "
        "GROUP BY channel UNION ALL SELECT '_' || title, COUNT(*) FROM title_views WHERE at >= ?1 AND at < "
        "?2 "
        "GROUP BY title) ORDER BY n DESC, name");
    st.bind(1, from).bind(2, to);
    return pairs(st);
}

std::vector<std::pair<std::string, std::int64_t>> ReportQueries::accountPlays(
    const std::string &account, Clock from, Clock to)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "SELECT name, n FROM (SELECT channel AS name, COUNT(*) AS n FROM views WHERE account = ?1 AND at >= "
        "?2 "
        "AND at < ?3 GROUP BY channel UNION ALL SELECT '_' || title, COUNT(*) FROM title_views "
        "WHERE account = ?1 AND at >= ?2 AND at < ?3 GROUP BY title) ORDER BY n DESC, name");
    st.bind(1, account).bind(2, from).bind(3, to);
    return pairs(st);
}

// Prefixes are tested in C++ after reading every ledger row of the period, not in SQL. rfind(p, 0)
// == 0 is a starts-with test: "abc" passes "ab" but not "b", and an empty prefix passes every
// line.
std::vector<LedgerLine> ReportQueries::ledger(const std::vector<std::string> &prefixes, Clock from, Clock to)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<LedgerLine> out;
    sql::Statement st(m_store.m_db,
        "SELECT account, what, credits, at FROM ledger WHERE at >= ?1 AND at < ?2 ORDER BY at, id");
    st.bind(1, from).bind(2, to);
    while (st.step()) {
        LedgerLine l { st.text(0), st.text(1), st.integer(2), st.integer(3) };
        // Starts true only for an empty list; the || keeps it true once any prefix has matched.
        bool wanted = prefixes.empty();
        for (const std::string &p : prefixes)
            wanted = wanted || l.what.rfind(p, 0) == 0;
        if (wanted)
            out.push_back(std::move(l));
    }
    return out;
}

// An aggregate query without GROUP BY always yields exactly one row, so step's result is not
// checked. COALESCE makes the sum 0 instead of NULL when no code was used.
std::pair<std::int64_t, std::int64_t> ReportQueries::smsRevenue()
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(
        m_store.m_db, "SELECT COUNT(*), COALESCE(SUM(credits), 0) FROM sms_codes WHERE used_by IS NOT NULL");
    st.step();
    return { st.integer(0), st.integer(1) };
}

// Counts every row of sessions, with no period.
std::int64_t ReportQueries::uniqueUsers()
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT COUNT(*) FROM sessions");
    st.step();
    return st.integer(0);
}

std::vector<std::pair<std::string, std::int64_t>> ReportQueries::titlePlays(Clock from, Clock to)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "SELECT title, COUNT(*) AS n FROM title_views WHERE at >= ?1 AND at < ?2 GROUP BY title ORDER BY "
        "title");
    st.bind(1, from).bind(2, to);
    return pairs(st);
}

// An ad is included when its life overlaps the period: created before `to` and valid until after
// `from`. Its views column is the stored total, not limited to the period. The subquery counts
// ad_clicks rows whose account is the ad's owner within the period, so two ads of one owner show
// the same clicks.
std::vector<ReportQueries::AdFigures> ReportQueries::adFigures(Clock from, Clock to)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<AdFigures> out;
    sql::Statement st(m_store.m_db,
        "SELECT a.owner, a.title, a.views, (SELECT COUNT(*) FROM ad_clicks c WHERE c.account = a.owner "
        "AND c.at >= ?1 AND c.at < ?2) FROM personal_ads a WHERE a.created < ?2 AND a.valid_until > ?1 "
        "ORDER BY a.created, a.id");
    st.bind(1, from).bind(2, to);
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.integer(2), st.integer(3) });
    return out;
}

} // namespace devsrv
