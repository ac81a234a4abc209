#pragma once

#include "Store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// A personal ad as registered: its files lie in the FTP area's folder of
// its owner (ads/OWNER/), named by its description file.
struct PersonalAd {
    std::int64_t id = 0;
    std::string owner, title;
    std::string message, link, webFile, mobileFile;
    std::int64_t price = 0; // credits charged
    Clock created = 0;
    Clock validUntil = 0;
    std::int64_t views = 0;
};

// A click in an advertisement page ("adck"), or a visit of the redirect page.
struct AdClick {
    Clock at = 0;
    std::string kind; // "adck" or "redirect"
    std::string address; // as the client sent it
    std::string account; // the ad's owner when the address is a personal ad's page, else ""
    std::string from; // the caller's address
};

enum class AdRegistration { Registered, TooExpensive, AlreadyActive };

// The personal ads, their views and the clicks reported. Shares the Store's
// database and lock.
class AdStore {
public:
    explicit AdStore(Store &store);

    // Charges `ad.price` and registers the ad in one transaction; nothing
    // changes when the balance is short or an ad of that title still runs.
    AdRegistration registerAd(const PersonalAd &ad);
    // Active at `now`, oldest first.
    std::vector<PersonalAd> activeAds(const std::string &owner, Clock now);
    std::vector<PersonalAd> allActiveAds(Clock now);
    std::optional<PersonalAd> activeAd(const std::string &owner, const std::string &title, Clock now);
    // Every ad ever registered, oldest first.
    std::vector<PersonalAd> ads();
    void countView(std::int64_t id);

    void addClick(const AdClick &click);
    // Oldest first.
    std::vector<AdClick> clicks();

private:
    Store &m_store;
};

} // namespace devsrv
