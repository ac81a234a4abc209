/*
 * Tallies the monitor's counters from each answered command. count() classifies a command by its
 * code and answer text and bumps one or two slots of a fixed array under a mutex. values() hands
 * out a copy taken under the same lock. A counted sign-in also adds to exactly one terminal
 * counter, chosen from the User-Agent.
 */
#include "UsageCounters.h"

#include "CommandText.h"

namespace devsrv {

namespace {

bool has(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// The terminal a sign-in came from, by its User-Agent. The desktop client
// says "KTVWD"; the others are told apart by what their browsers and players
// put in theirs.
UsageCounters::Counter terminal(const std::string &ua)
{
    // The first match wins: an exact desktop-client string, then mobile, set-top, Mac and Linux
    // substrings, with everything else counted as Browser. Android user agents also contain
    // "Linux", hence the exclusion.
    if (ua == "KTVWD")
        return UsageCounters::WindowsDesktop;
    if (has(ua, "Windows Phone") || has(ua, "IEMobile") || has(ua, "Windows CE"))
        return UsageCounters::WindowsMobile;
    if (has(ua, "STB") || has(ua, "SmartTV"))
        return UsageCounters::Stb;
    if (has(ua, "Macintosh") || has(ua, "Mac OS X"))
        return UsageCounters::Mac;
    if (has(ua, "Linux") && !has(ua, "Android"))
        return UsageCounters::Linux;
    return UsageCounters::Browser;
}

} // namespace

UsageCounters::UsageCounters(Clock started) : m_started(started)
{
}

void UsageCounters::count(const std::string &code, const std::string &answer, const std::string &userAgent)
{
    std::lock_guard lock(m_mutex);
    // A sign-in counts only when its answer does not begin with "@".
    if (code == "list@" && !startsWith(answer, "@")) {
        ++m_values[Logins];
        ++m_values[terminal(userAgent)];
    } else if ((code == "newua" || code == "nerd") && answer == "ok") {
        ++m_values[NewAccounts];
    } else if ((code == "newue" || code == "ner2") && answer == "ok") {
        ++m_values[UpdatedProfiles];
    } else if (code == "channel") {
        ++m_values[ChannelChanges];
        // A channel answer holding "://" carries a stream address, so it counts as a live request
        // as well as a channel change.
        if (has(answer, "://"))
            ++m_values[LiveRequests];
    } else if (code == "rerun") {
        ++m_values[RerunRequests];
    } else if (code == "vode" || code == "voda") {
        ++m_values[VodRequests];
    } else if (code == "recv") {
        ++m_values[PasswordRecoveries];
    } else if (code == "chrg" && has(answer, "credits were added")) {
        ++m_values[Charge];
    } else if (code == "pmin" && isDigits(answer) && !answer.empty()) {
        ++m_values[VoipMinutes];
    } else if (code == "adrq") {
        ++m_values[AdsViews];
    } else if (code == "adck") {
        ++m_values[AdsClicks];
    }
}

std::array<long long, UsageCounters::kCount> UsageCounters::values() const
{
    std::lock_guard lock(m_mutex);
    // Copying under the lock gives callers a consistent snapshot while counting continues on other
    // threads.
    return m_values;
}

} // namespace devsrv
