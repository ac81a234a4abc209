/*
 * Dispatches the operators' commands by their four-letter code to handlers, each of which fills an
 * Answer with the code, a log line and a body. Administrator commands go through administrator(),
 * which splits the user, the password and an optional tail, masks the password in the log text and
 * checks the sign-in against the Store. The set-top box commands use signedInRest instead, for any
 * signed-in account. The server monitor joins counters, groups and per-server rows with "_", and
 * the user map builds KML from AdminStore's per-town counts.
 */
#include "AdminCommands.h"

#include "AccountChecks.h"
#include "AdminStore.h"
#include "CommandText.h"
#include "ServerTable.h"
#include "UsageCounters.h"
#include "WebPages.h"

#include <cstdio>
#include <ctime>
#include <map>

namespace devsrv {

namespace {

const std::string kNoSuchUser = "no such user...";
const std::string kValidated = "The user was validated...";
const std::string kDeleted = "The user was deleted...";

// Example: 93784 seconds gives "1d 02:03:04".
std::string uptimeText(Clock seconds)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lldd %02lld:%02lld:%02lld",
        static_cast<long long>(seconds / 86400), static_cast<long long>(seconds / 3600 % 24),
        static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buffer;
}

std::string dateText(Clock t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    // gmtime_r gives the date in UTC, so near midnight the day shown can differ from local time.
    gmtime_r(&tt, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

const char *truth(bool value)
{
    return value ? "True" : "False";
}

// Where the towns of the demo's profiles lie, for the user map.
struct Town {
    const char *name;
    const char *coordinates; // longitude,latitude
};
// Only towns listed here appear on the map, and counts for any other town are dropped.
const Town kTowns[] = {
    { "Cluj-Napoca", "23.5940,46.7712" },
    { "Oradea", "21.9189,47.0465" },
    { "Bucuresti", "26.1025,44.4268" },
    { "Iasi", "27.6014,47.1585" },
    { "Timisoara", "21.2087,45.7489" },
};

} // namespace

AdminCommands::AdminCommands(Store &store, AdminStore &admin, ServerTable &servers, UsageCounters &usage)
    : m_store(store), m_admin(admin), m_servers(servers), m_usage(usage)
{
}

std::optional<Answer> AdminCommands::handle(const std::string &text, const RequestInfo &info)
{
    // A text shorter than four characters gives a shorter code, which matches none of the
    // commands.
    const std::string code = text.substr(0, 4);
    const std::string rest = text.size() > 4 ? text.substr(4) : std::string();
    if (code == "stat")
        return serverStatus(rest, info);
    if (code == "stam")
        return mobileStreams(rest, info);
    if (code == "sta2")
        return excelGate(rest);
    if (code == "gsdb")
        return eduUsers(rest);
    if (code == "vlus" || code == "dlus")
        return eduUserAction(code, rest);
    if (code == "stbl" || code == "stbq" || code == "stbu")
        return stbCommand(code, rest, info);
    // "mloc" is taken only when its rest passes isDigits, and that rest is used only in the log
    // line.
    if (code == "mloc" && isDigits(rest))
        return userMap(rest);
    return std::nullopt;
}

bool AdminCommands::administrator(const std::string &code, const std::string &rest, char sep, Answer &a,
    const std::string &refusal, std::string *tail)
{
    a.code = code;
    a.logText = code + rest;
    // Without any separator the whole rest becomes the user name, and the command is refused.
    const std::size_t first = rest.find(sep);
    std::string user = rest.substr(0, first);
    std::string password;
    bool hasTail = false;
    if (first != std::string::npos) {
        const std::size_t second = rest.find(sep, first + 1);
        password
            = rest.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        // The password is masked in the log text over its own length, starting just after the
        // code, the user name and the separator.
        a.logText = maskRange(a.logText, code.size() + first + 1, password.size());
        if (second != std::string::npos) {
            hasTail = true;
            if (tail)
                *tail = rest.substr(second + 1);
        }
    }
    Account account;
    // A tail must be present exactly when the caller asks for one, so "stat" with a third field
    // and "vlus" without an id are both refused; a correct sign-in also needs role 'A'.
    if (first == std::string::npos || hasTail != (tail != nullptr)
        || authenticate(m_store, user, password, account) != Auth::Ok || account.role != 'A') {
        a.body = refusal;
        return false;
    }
    return true;
}

Answer AdminCommands::serverStatus(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    // This refusal carries a leading "@", unlike those of the other administrator commands.
    if (!administrator("stat", rest, '|', a, "@" + kNoAccess))
        return a;
    const std::vector<ServerRow> rows = m_servers.rows(info.now);
    const std::vector<std::string> groups = m_servers.groups();
    const auto counters = m_usage.values();

    std::vector<std::string> fields;
    // Body order: row count, uptime, each usage counter, group count, the groups, eleven fields
    // per server row, and then the sum of all rows' cons.
    fields.push_back(std::to_string(rows.size()));
    fields.push_back(uptimeText(info.now - m_usage.started()));
    for (long long v : counters)
        fields.push_back(std::to_string(v));
    fields.push_back(std::to_string(groups.size()));
    fields.insert(fields.end(), groups.begin(), groups.end());
    long long grand = 0;
    for (const ServerRow &r : rows) {
        fields.insert(fields.end(),
            { r.group, truth(r.active), r.server, r.channel, r.lastReported, std::to_string(r.cons), r.online,
                std::to_string(r.port), r.band, truth(r.rec), std::to_string(r.total) });
        grand += r.cons;
    }
    fields.push_back(std::to_string(grand));
    for (std::size_t i = 0; i < fields.size(); ++i)
        a.body += (i ? "_" : "") + fields[i];
    return a;
}

Answer AdminCommands::mobileStreams(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    if (administrator("stam", rest, '|', a, kNoAccess))
        a.body = m_servers.mobileStreams(info.now);
    return a;
}

Answer AdminCommands::excelGate(const std::string &rest)
{
    Answer a;
    if (administrator("sta2", rest, '|', a, kNoAccess))
        a.body = "ok";
    return a;
}

Answer AdminCommands::eduUsers(const std::string &rest)
{
    Answer a;
    if (!administrator("gsdb", rest, '^', a, kNoAccess))
        return a;
    for (const EduUser &u : m_admin.eduUsers())
        a.body += std::to_string(u.id) + " " + u.description + "\r\n";
    return a;
}

Answer AdminCommands::eduUserAction(const std::string &code, const std::string &rest)
{
    Answer a;
    std::string id;
    if (!administrator(code, rest, '^', a, kNoAccess, &id))
        return a;
    // Allowing at most 12 digits keeps std::stoll well within the range of a 64-bit integer.
    if (!isDigits(id) || id.empty() || id.size() > 12) {
        a.body = kNoSuchUser;
        return a;
    }
    const std::int64_t number = std::stoll(id);
    const bool done = code == "vlus" ? m_admin.validate(number) : m_admin.remove(number);
    // An unknown id and one that validate or remove turn down both answer kNoSuchUser.
    a.body = !done ? kNoSuchUser : code == "vlus" ? kValidated : kDeleted;
    return a;
}

Answer AdminCommands::stbCommand(const std::string &code, const std::string &rest, const RequestInfo &info)
{
    Answer a;
    Account account;
    const auto mac = signedInRest(m_store, code, rest, kDenied, a, account);
    if (!mac)
        return a;
    const auto normal = normalizedMac(*mac);
    if (!normal) {
        // "9" means the text after sign-in fails normalizedMac.
        a.body = "9";
        return a;
    }
    if (code == "stbl") {
        // "0" means the box belongs to another account, "1" that it is linked now or already was,
        // and "2" that it replaced this account's earlier box.
        switch (m_admin.link(account.name, *normal, info.now)) {
        case StbResult::OtherAccount:
            a.body = "0";
            break;
        case StbResult::Linked:
            a.body = "1";
            break;
        case StbResult::Replaced:
            a.body = "2";
            break;
        }
    } else if (code == "stbu") {
        a.body = m_admin.unlink(account.name, *normal) ? "1" : "0";
    } else {
        const auto link = m_admin.stb(*normal);
        // "stbq" answers "0" for a box that is unlinked or linked to another account, and
        // otherwise the latest subscription end as a date.
        if (!link || link->account != account.name) {
            a.body = "0";
        } else {
            const auto end = m_admin.subscriptionEnd(account.name, info.now);
            a.body = end ? dateText(*end) : "no active subscription";
        }
    }
    return a;
}

Answer AdminCommands::userMap(const std::string &rest)
{
    Answer a;
    a.code = "mloc";
    a.logText = "mloc" + rest;
    // Counts per town only: the map is fetched by an outside service without
    // credentials, so it shows no account.
    const std::map<std::string, int> perTown = m_admin.townCounts();
    a.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml "
             "xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
             "<name>Kestrel TV users</name>\n";
    // Placemarks follow the order of kTowns, and a town with no profile is left out.
    for (const Town &t : kTowns) {
        const auto found = perTown.find(t.name);
        if (found == perTown.end())
            continue;
        a.body += "<Placemark><name>" + htmlEscape(t.name) + "</name><description>"
            + std::to_string(found->second) + " users</description><Point><coordinates>" + t.coordinates
            + "</coordinates></Point></Placemark>\n";
    }
    a.body += "</Document></kml>\n";
    return a;
}

} // namespace devsrv
