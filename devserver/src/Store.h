#pragma once

#include "Sqlite.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The devserver's state in one SQLite file: accounts, channels,
// subscriptions, sessions, viewing history, catalogue, providers, news and
// comments. Created and seeded on first use; everything the client changes
// (credits, subscriptions, sessions) is written at once and survives restarts.
namespace devsrv {

using Clock = std::int64_t; // seconds since the epoch

struct Account {
    std::string name;
    char role = 'U'; // 'A' administrator, 'U' ordinary
    std::int64_t credits = 0;
    bool canRecord = false;
    bool adFree = false; // "nocm" answers "ok"
    bool validated = false; // "chvl" answers "active"
    int minVersion = 0; // clients below this protocol version must update
    bool edu = false; // education account: sees the lessons catalogue
};

struct Channel {
    std::string name; // exactly as the channel list shows it
    std::string slug; // stream path element
    int position = 0;
    std::string tier; // "free", "premium" (one-day offer), "package" (subscription only)
    int dayPrice = 0; // credits for one day, premium channels
    bool online = true;
    bool hasThumbnail = true;
    int rerunParts = 0; // 0: no re-run recordings
    bool ld = false, sd = false, hd = false;
};

// A channel name without its region prefix ("RO_Stiri" -> "Stiri").
std::string bareChannelName(const std::string &name);

enum class Access { Allowed, Expired, NotSubscribed };

struct Session {
    std::string address;
    int version = 0;
    std::string bandwidth;
    Clock started = 0;
    Clock lastSeen = 0;
    bool open = false;
};

struct Provider {
    std::string name, prefixes, hint;
};

struct CatalogueEntry {
    std::string category, title;
};

class Store {
public:
    explicit Store(const std::string &path);

    std::optional<Account> account(const std::string &name);
    bool passwordMatches(const std::string &name, const std::string &password);

    std::vector<Channel> channels();
    std::optional<Channel> channel(const std::string &name);
    Access access(const std::string &account, const Channel &channel, Clock now);
    // Names of the channels the account may watch now, in list order.
    std::vector<std::string> watchable(const std::string &account, Clock now);

    // Buys one-day access to `channels` for `days` days at the channels' day
    // prices, in one transaction. Returns the credits spent, or nothing when
    // the balance is too low (then nothing changes).
    std::optional<std::int64_t> buyDays(
        const std::string &account, const std::vector<Channel> &channels, int days, Clock now);

    void openSession(const std::string &account, const std::string &address, int version,
        const std::string &bandwidth, Clock now);
    std::optional<Session> session(const std::string &account);
    void touchSession(const std::string &account, Clock now);
    void closeSession(const std::string &account, Clock now);

    void recordView(const std::string &account, const std::string &channel, Clock now);
    std::optional<std::string> mostViewedSince(Clock since);

    std::vector<CatalogueEntry> catalogue(bool edu);
    std::vector<Provider> providers();
    std::optional<std::string> news(const std::string &account, const std::string &language);
    std::int64_t commentCount(const std::string &subject);

private:
    void createSchema();

    std::mutex m_mutex;
    sql::Database m_db;
};

} // namespace devsrv
