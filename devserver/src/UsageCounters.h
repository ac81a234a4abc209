#pragma once

#include "Store.h"

#include <array>
#include <mutex>
#include <string>

namespace devsrv {

// The servers monitor's counters, counted from the commands this server has
// answered since it started: sign-ins by terminal, channel and re-run
// requests, titles, new accounts, minutes called, advertisements.
class UsageCounters {
public:
    // In the order "stat" lists them, after "Uptime".
    enum Counter {
        NewAccounts,
        UpdatedProfiles,
        Logins,
        ChannelChanges,
        LiveRequests,
        RerunRequests,
        VodRequests,
        PasswordRecoveries,
        Charge,
        WindowsDesktop,
        WindowsMobile,
        Linux,
        Mac,
        Stb,
        Browser,
        VoipMinutes,
        AdsViews,
        AdsClicks,
        kCount
    };

    explicit UsageCounters(Clock started);

    // One command answered: its code (Answer::code), its answer and the caller's User-Agent.
    void count(const std::string &code, const std::string &answer, const std::string &userAgent);
    std::array<long long, kCount> values() const;
    Clock started() const { return m_started; }

private:
    Clock m_started;
    mutable std::mutex m_mutex;
    std::array<long long, kCount> m_values {};
};

} // namespace devsrv
