#pragma once

#include "Answer.h"

#include <optional>
#include <string>

namespace devsrv {

class AdStore;
class Store;

// Personal ads: the list of one's active ads "mals", one ad's details
// "myai", the price "adcs", publishing "nmya" (once its files have arrived
// by FTP) and the click report "adck".
class AdCommands {
public:
    // ftpRoot: the FTP server's folder; an ad's files lie in ftpRoot/ads/OWNER/.
    AdCommands(Store &store, AdStore &ads, std::string ftpRoot);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

    static constexpr int kPrice = 20; // credits to publish an ad
    static constexpr Clock kValidity = 360 * 3600; // an ad runs for 15 days

    // The line "mals" lists for an ad, and "myai" and the ad page take back.
    static std::string adLine(const std::string &owner, const std::string &title);

private:
    Answer list(const std::string &rest, const RequestInfo &info);
    Answer details(const std::string &rest, const RequestInfo &info);
    Answer price(const std::string &rest);
    Answer publish(const std::string &rest, const RequestInfo &info);
    Answer click(const std::string &rest, const RequestInfo &info);

    Store &m_store;
    AdStore &m_ads;
    std::string m_ftpRoot;
};

} // namespace devsrv
