#pragma once

#include "Store.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devsrv {

// A credit movement as the ledger keeps it.
struct LedgerLine {
    std::string account, what;
    std::int64_t credits = 0;
    Clock at = 0;
};

// The figures the report pages show, read from the Store's tables. Periods
// are [from, to) in seconds since 1970.
class ReportQueries {
public:
    explicit ReportQueries(Store &store);

    // Plays of a channel by local day of month, or by local hour of day.
    std::map<int, std::int64_t> channelPlaysByDay(const std::string &channel, Clock from, Clock to);
    std::map<int, std::int64_t> channelPlaysByHour(const std::string &channel, Clock from, Clock to);
    // Channels and titles by plays, most played first.
    std::vector<std::pair<std::string, std::int64_t>> topContent(Clock from, Clock to);
    // An account's channel plays and title plays by name.
    std::vector<std::pair<std::string, std::int64_t>> accountPlays(
        const std::string &account, Clock from, Clock to);
    // Ledger lines whose text begins with one of `prefixes`, oldest first;
    // every line when `prefixes` is empty.
    std::vector<LedgerLine> ledger(const std::vector<std::string> &prefixes, Clock from, Clock to);
    // The SMS codes used: how many and the credits they added.
    std::pair<std::int64_t, std::int64_t> smsRevenue();
    // Accounts that ever signed in.
    std::int64_t uniqueUsers();
    // Plays of each title in the period.
    std::vector<std::pair<std::string, std::int64_t>> titlePlays(Clock from, Clock to);
    // Personal ads: title, owner, views, clicks on its page in the period.
    struct AdFigures {
        std::string owner, title;
        std::int64_t views = 0, clicks = 0;
    };
    std::vector<AdFigures> adFigures(Clock from, Clock to);

private:
    Store &m_store;
};

} // namespace devsrv
