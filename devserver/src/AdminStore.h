#pragma once

#include "Store.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// An education account as the supervisor's list shows it.
struct EduUser {
    std::int64_t id = 0; // the list's identifier
    std::string name;
    std::string description; // who the pupil is, and "validated" once validated
    bool validated = false;
};

// A set-top box attached to an account.
struct StbLink {
    std::string mac; // "00-1A-2B-3C-4D-5E"
    std::string account;
    Clock linked = 0;
};

enum class StbResult { Linked, Replaced, OtherAccount };

// The supervisor's view of the education accounts and the set-top box links.
// Shares the Store's database and lock.
class AdminStore {
public:
    explicit AdminStore(Store &store);

    // The education accounts that are not administrators, in identifier order.
    std::vector<EduUser> eduUsers();
    // False when no such education user exists.
    bool validate(std::int64_t id);
    // Removes the account with its profile, session, subscriptions, purchases,
    // grades, ads, clips and set-top box in one transaction (the history the
    // reports count stays);
    // false when no such education user exists.
    bool remove(std::int64_t id);

    // One box per account: linking a second box replaces the first.
    StbResult link(const std::string &account, const std::string &mac, Clock now);
    std::optional<StbLink> stb(const std::string &mac);
    // Ends the box's link with this account; false when it belongs to another.
    bool unlink(const std::string &account, const std::string &mac);
    std::vector<StbLink> stbLinks();
    // When the account's last running subscription or package ends; nothing without one.
    std::optional<Clock> subscriptionEnd(const std::string &account, Clock now);

    // How many accounts' profiles name each town.
    std::map<std::string, int> townCounts();

private:
    std::optional<std::string> eduUserName(std::int64_t id);

    Store &m_store;
};

// A MAC address as the STB Link window sends it: six pairs of hexadecimal
// digits joined by "-", in upper case after normalising. Nothing for any
// other text, and for the all-zero and broadcast addresses, which no box has.
std::optional<std::string> normalizedMac(const std::string &text);

} // namespace devsrv
