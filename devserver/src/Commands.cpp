/*
 * Dispatches each command text to its answer. handle tries the exact codes first, then the
 * channel-request shape, then the login and the small four-letter codes, then each delegate
 * command object in turn, and finally the re-run forms and the generic channel shape; anything
 * else is marked unknown. The channel and re-run requests share one chain of checks (sign-in,
 * session holder, day token) before access and quality are worked out. Every answer carries a log
 * text in which the password span is replaced by "***".
 */
#include "Commands.h"

#include "AccountChecks.h"
#include "AccountCommands.h"
#include "AdCommands.h"
#include "AdminCommands.h"
#include "ClipCommands.h"
#include "CommandText.h"
#include "CommentCommands.h"
#include "EduCommands.h"
#include "CommerceStore.h"
#include "GoLiveCommands.h"
#include "PhoneCommands.h"
#include "Streams.h"
#include "SubscriptionCommands.h"
#include "VodCommands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace devsrv {

namespace {

// Texts the client compares whole; keep them byte for byte.
const std::string kBadClock = "Your device's date and time are incorrect...";
const std::string kSubscriptionRequired = "subscription required...";
const std::string kSubscriptionExpired = "subscription expired...";
const std::string kOneDay = "one day subscription?";
const std::string kRecordingNotAvailable = "recording not available...";
const std::string kChooseChannels = "Please choose your channels based on your subscription...";

// The most-viewed line counts plays of the last ten minutes.
constexpr Clock kTopWindow = 600;

// Declared in rising order: servedQuality steps through the integer values 0..2 to find a lower or
// higher quality.
enum class Quality { LD, SD, HD };

// Only the exact codes "1024" and "128" pick HD and LD; any other bandwidth text, an empty one
// included, is treated as SD.
Quality qualityFromBandwidth(const std::string &code)
{
    if (code == "1024")
        return Quality::HD;
    if (code == "128")
        return Quality::LD;
    return Quality::SD;
}

const char *label(Quality q)
{
    switch (q) {
    case Quality::LD:
        return "LD";
    case Quality::SD:
        return "SD";
    case Quality::HD:
        return "HD";
    }
    // Unreached for the three enumerators; keeps every path returning a value.
    return "";
}

bool offers(const Channel &c, Quality q)
{
    return q == Quality::LD ? c.ld : q == Quality::SD ? c.sd : c.hd;
}

// The quality served for a request: the one asked for when the channel has
// it, otherwise the nearest lower one, otherwise the nearest higher one.
Quality servedQuality(const Channel &c, Quality asked)
{
    if (offers(c, asked))
        return asked;
    // Example: SD asked of a channel offering only LD and HD serves LD, because lower qualities
    // are tried before higher ones; a channel offering none serves what was asked.
    for (int q = static_cast<int>(asked) - 1; q >= 0; --q)
        if (offers(c, static_cast<Quality>(q)))
            return static_cast<Quality>(q);
    for (int q = static_cast<int>(asked) + 1; q <= 2; ++q)
        if (offers(c, static_cast<Quality>(q)))
            return static_cast<Quality>(q);
    return asked;
}

std::tm localTime(Clock t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    // The reentrant POSIX form, which fills a local tm rather than a shared static one.
    localtime_r(&tt, &tm);
    return tm;
}

std::string joined(const std::vector<std::string> &names, const char *sep)
{
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            out += sep;
        out += names[i];
    }
    return out;
}

} // namespace

// The admin and Go Live handlers are not created here; they stay null, and their commands go
// unanswered, until the setters are called.
Commands::Commands(Store &store, CommerceStore &commerce, Streams &streams, std::string centralBase,
    AdStore &ads, ClipStore &clips, EduStore &edu, const std::string &ftpRoot)
    : m_store(store),
      m_commerce(commerce),
      m_streams(streams),
      m_centralBase(std::move(centralBase)),
      m_vod(std::make_unique<VodCommands>(store, streams)),
      m_comments(std::make_unique<CommentCommands>(store)),
      m_accounts(std::make_unique<AccountCommands>(store)),
      m_phone(std::make_unique<PhoneCommands>(store)),
      m_subscriptions(std::make_unique<SubscriptionCommands>(store, commerce)),
      m_ads(std::make_unique<AdCommands>(store, ads, ftpRoot)),
      m_clips(std::make_unique<ClipCommands>(store, clips, streams, ftpRoot)),
      m_edu(std::make_unique<EduCommands>(store, edu, ftpRoot))
{
}

Commands::~Commands() = default;

int Commands::dayToken(Clock now)
{
    // tm_yday counts from 0, so the first day of the year gives 0 + 1 + 11 = 12.
    return localTime(now).tm_yday + 1 + kDayTokenOffset;
}

std::string Commands::adPageAddress() const
{
    return m_centralBase + "/ktvads/sponsor.htm";
}

Auth Commands::authenticate(std::string &user, const std::string &password, Account &account)
{
    return devsrv::authenticate(m_store, user, password, account);
}

bool Commands::looksLikeChannelRequest(const std::string &text)
{
    const std::size_t bar = text.find('|');
    // Counts "^" only from the first "|" on, so carets inside the user name do not help reach the
    // five a channel request needs.
    if (bar == std::string::npos || std::count(text.begin() + static_cast<long>(bar), text.end(), '^') < 5)
        return false;
    const std::string user = text.substr(0, bar);
    // The name is tried as sent and with "~" read as spaces, the same two forms channelNamed
    // accepts.
    return m_store.account(user) || m_store.account(tildesToSpaces(user));
}

Answer Commands::handle(const std::string &text, const RequestInfo &info)
{
    // These whole-text codes carry no credentials and are matched exactly, before any prefix.
    if (text == "ispq")
        return providers(info);
    if (text == "top")
        return top(info);
    if (text == "tmr")
        return timeService(info);

    // A user whose name happens to begin with a command code still gets his
    // channel: a text that names an existing account before its first "|"
    // and carries the channel request's fields is taken as one.
    if (looksLikeChannelRequest(text))
        return channelRequest(text, info);

    // From here on matching is by prefix, so order decides: the first handler that claims the text
    // answers it, and the delegates return nothing for texts they do not recognise.
    if (startsWith(text, "list@"))
        return login(text.substr(5), info);
    // Every code here is four characters long, which is why the rest always starts at offset 4.
    static const std::array<const char *, 7> kSimple
        = { "nocm", "crds", "reca", "gspd", "chvl", "logf", "nmsg" };
    for (const char *code : kSimple)
        if (startsWith(text, code))
            return simple(code, text.substr(4), info);
    if (startsWith(text, "adrq"))
        return adRequest(text.substr(4));
    if (auto answer = m_ads->handle(text, info))
        return *answer;
    if (auto answer = m_clips->handle(text, info))
        return *answer;
    if (m_admin)
        if (auto answer = m_admin->handle(text, info))
            return *answer;
    if (auto answer = m_edu->handle(text, info))
        return *answer;
    if (auto answer = m_vod->handle(text, info))
        return *answer;
    if (auto answer = m_comments->handle(text, info))
        return *answer;
    if (auto answer = m_accounts->handle(text, info))
        return *answer;
    if (auto answer = m_phone->handle(text, info))
        return *answer;
    if (auto answer = m_subscriptions->handle(text, info))
        return *answer;
    if (m_goLive)
        if (auto answer = m_goLive->handle(text, info))
            return *answer;
    // These two codes take no part number: "rrup" asks for the last part and "rrun" for the first.
    if (startsWith(text, "rrup") || startsWith(text, "rrun"))
        return rerun(text.substr(0, 4), text.substr(4), info);
    if (startsWith(text, "rru") && text.size() > 3 && text[3] >= '0' && text[3] <= '9') {
        // The part number runs into the user name; prefer the split that
        // names an existing account.
        std::size_t end = 3;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        // Tries the longest digit run first and gives digits back to the user name one at a time.
        // For "rru12bob|..." it tries the user "bob", then "2bob"; if neither account exists, the
        // whole run "12" is the part number and "bob" the user.
        for (std::size_t cut = end; cut > 3; --cut) {
            const std::string rest = text.substr(cut);
            const std::size_t bar = rest.find('|');
            if (bar != std::string::npos && m_store.account(rest.substr(0, bar)))
                return rerun(text.substr(0, cut), rest, info);
        }
        return rerun(text.substr(0, end), text.substr(end), info);
    }
    // Without a name recognised by looksLikeChannelRequest, any text with a "|" and five "^"
    // anywhere still goes to channelRequest, which does its own sign-in checks.
    if (text.find('|') != std::string::npos && std::count(text.begin(), text.end(), '^') >= 5)
        return channelRequest(text, info);

    Answer unknown;
    unknown.known = false;
    unknown.code = "unknown";
    // Commands this server does not know yet still carry credentials: hide
    // the field after the first "|" (or "^"), where the password goes.
    unknown.logText = text;
    std::size_t start = text.find('|');
    if (start == std::string::npos)
        start = text.find('^');
    // Example: "abcdjoe|secret|x" is logged as "abcdjoe|***|x"; a text with neither separator is
    // logged whole.
    if (start != std::string::npos) {
        const std::size_t end = text.find_first_of("|^", start + 1);
        unknown.logText
            = maskRange(text, start + 1, (end == std::string::npos ? text.size() : end) - start - 1);
    }
    return unknown;
}

Answer Commands::login(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "list@";
    a.logText = "list@" + rest;

    // The text is user "^" password "^" bandwidth "^" version. The last two are split off from the
    // back and the user from the front at the first "^", so the password may hold "^".
    const auto tail = splitTail(rest, '^', 2); // bandwidth, protocol version
    const std::size_t sep = tail ? tail->head.find('^') : std::string::npos;
    if (!tail || sep == std::string::npos) {
        // Not the login of any client this server knows.
        a.body = "@" + kUpdate;
        return a;
    }
    std::string user = tail->head.substr(0, sep);
    const std::string password = tail->head.substr(sep + 1);
    // 5 is the length of "list@", which logText keeps but rest does not.
    a.logText = maskRange(a.logText, 5 + sep + 1, password.size());

    Account account;
    if (std::string refusal
        = signInRefusal(m_store, user, password, account, "@" + kNoUser, "@" + kBadPassword);
        !refusal.empty()) {
        a.body = refusal;
        return a;
    }
    const std::string &version = tail->tail[1];
    // isDigits and the six-digit limit let stoi run without throwing or overflowing; a client
    // below the global minimum version or the account's own is told to update.
    if (!isDigits(version) || version.size() > 6
        || std::stoi(version) < std::max(kProtocolVersion, account.minVersion)) {
        a.body = "@" + kUpdate;
        return a;
    }
    m_store.openSession(account.name, info.remoteAddress, std::stoi(version), tail->tail[0], info.now);
    // The operator's subscribers choose their channels before the first
    // list; the session just opened is what lets this client choose.
    if (m_commerce.operatorPackageSize(account.name) > 0 && !m_commerce.hasOperatorPicks(account.name)) {
        a.body = "@" + kChooseChannels;
        return a;
    }

    // Body shape: every channel name followed by ",", then "@", the role and "00", then each
    // catalogue entry as category "_" title ";". The edu flag picks which catalogue the account
    // sees.
    for (const Channel &c : m_store.channels())
        a.body += c.name + ",";
    a.body += "@";
    a.body += account.role;
    a.body += "00";
    for (const CatalogueEntry &e : m_store.catalogue(account.edu))
        a.body += e.category + "_" + e.title + ";";
    return a;
}

Answer Commands::providers(const RequestInfo &info)
{
    Answer a;
    a.code = a.logText = "ispq";
    const auto list = m_store.providers();
    char count[8];
    // The count is capped at 99 to fit two digits; the per-entry tags run 01, 02 and on, and wrap
    // to 00 after 99.
    std::snprintf(count, sizeof count, "%02d", static_cast<int>(std::min<std::size_t>(list.size(), 99)));
    a.body = info.remoteAddress + "_" + count;
    int index = 0;
    for (const Provider &p : list) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "%02d", ++index % 100);
        a.body += std::string(tag) + p.name + "|" + p.prefixes + "|" + p.hint + "|";
    }
    return a;
}

Answer Commands::simple(const std::string &code, const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = code;
    const std::size_t bar = rest.find('|');
    // Without a "|", substr takes the whole rest as the user name, but the request is refused
    // below anyway.
    std::string user = rest.substr(0, bar);
    std::string password;
    std::string language;
    if (bar != std::string::npos) {
        password = rest.substr(bar + 1);
        if (code == "nmsg") {
            // For "nmsg" only, the text after the last "|" is the language, so the password may
            // hold "|" itself.
            const std::size_t last = password.rfind('|');
            if (last != std::string::npos) {
                language = password.substr(last + 1);
                password.resize(last);
            }
        }
    }
    a.logText = bar == std::string::npos ? code + rest
                                         : maskRange(code + rest, code.size() + bar + 1, password.size());

    Account account;
    if (bar == std::string::npos || authenticate(user, password, account) != Auth::Ok) {
        a.body = kDenied;
        return a;
    }

    if (code == "nocm") {
        a.body = account.adFree ? "ok" : "no";
    } else if (code == "crds") {
        // The balance, then the channels this account may not watch now: the
        // client marks them with "*" (and on sindor networks leaves them out),
        // and a "*" channel is what a one-day subscription buys.
        a.body = std::to_string(account.credits);
        const auto watchable = m_store.watchable(account.name, info.now);
        std::string locked;
        for (const Channel &c : m_store.channels()) {
            // Example: a balance of 25 with two channels not watchable gives "25,A,B,"; each
            // locked name keeps its trailing comma.
            if (std::find(watchable.begin(), watchable.end(), c.name) == watchable.end())
                locked += c.name + ",";
        }
        if (!locked.empty())
            a.body += "," + locked;
    } else if (code == "reca") {
        // A running package brings the right to record with it.
        a.body = account.canRecord || m_commerce.hasRunningPackage(account.name, info.now) ? "ok" : "no";
    } else if (code == "chvl") {
        a.body = account.validated ? "active" : "inactive";
    } else if (code == "logf") {
        m_store.closeSession(account.name, info.now);
        a.body = "ok";
    } else if (code == "nmsg") {
        // Any language other than "ro" falls back to "en".
        auto message = m_store.news(account.name, language == "ro" ? "ro" : "en");
        a.body = message ? *message : "none";
    } else if (code == "gspd") {
        std::vector<std::string> low, standard, high;
        for (const Channel &c : m_store.channels()) {
            // The three lists are separated by "|", and each lists a channel once for every
            // quality it offers.
            const std::string bare = bareChannelName(c.name);
            if (c.ld)
                low.push_back(bare);
            if (c.sd)
                standard.push_back(bare);
            if (c.hd)
                high.push_back(bare);
        }
        a.body = joined(low, ",") + "|" + joined(standard, ",") + "|" + joined(high, ",");
    }
    return a;
}

Answer Commands::adRequest(const std::string &rest)
{
    Answer a;
    a.code = "adrq";
    a.logText = "adrq" + rest;
    // user "|" password "|" title; every account sees the same sponsor page, before every title.
    const std::size_t first = rest.find('|');
    const std::size_t last = rest.rfind('|');
    // With only one "|", first equals last and nothing is masked; with more, everything between
    // the first and last "|" is masked, so a password holding "|" is hidden whole.
    if (first != std::string::npos && last != first)
        a.logText = maskRange(a.logText, 4 + first + 1, last - first - 1);
    a.body = adPageAddress();
    return a;
}

// The channel a request names, with "~" standing for spaces or not.
std::optional<Channel> Commands::channelNamed(const std::string &wanted)
{
    auto channel = m_store.channel(wanted);
    if (!channel)
        channel = m_store.channel(tildesToSpaces(wanted));
    return channel;
}

// The checks every stream request passes first: the account, its password
// and its session. Empty when the request may go on.
std::string Commands::streamRefusal(std::string &user, const std::string &password, const std::string &token,
    const RequestInfo &info, Account &account)
{
    if (std::string refusal = signInRefusal(m_store, user, password, account); !refusal.empty())
        return refusal;
    return sessionRefusal(account, token, info);
}

std::string Commands::sessionRefusal(
    const Account &account, const std::string &token, const RequestInfo &info)
{
    if (std::string refusal = sessionHolderRefusal(m_store, account, info.remoteAddress); !refusal.empty())
        return refusal;
    // The token follows the client's local date; a day either way is allowed
    // for clients in another time zone.
    bool tokenOk = false;
    // At most five digits keeps stoi in range; a token with a non-digit or more digits fails the
    // check and yields kBadClock.
    if (isDigits(token) && token.size() < 6) {
        const int sent = std::stoi(token);
        // Each shift is recomputed through dayToken, so the window also holds across a year
        // boundary, where the token itself jumps back.
        for (Clock shift : { -86400L, 0L, 86400L })
            tokenOk = tokenOk || sent == dayToken(info.now + shift);
    }
    if (!tokenOk)
        return kBadClock;
    // Only an existing session is refreshed; this check does not open one.
    if (m_store.session(account.name))
        m_store.touchSession(account.name, info.now);
    return {};
}

Answer Commands::channelRequest(const std::string &text, const RequestInfo &info)
{
    Answer a;
    a.code = "channel";
    a.logText = text;
    // user "|" password "^" current "^" channel "^" bandwidth "^" region "^" day token
    auto fields = splitAccountHead(text, 5);
    if (!fields) {
        a.body = kChannelNotAvailable;
        return a;
    }
    std::string &user = fields->user;
    const std::string &password = fields->password;
    a.logText = maskRange(text, fields->passwordOffset, password.size());
    const std::string &wanted = fields->tail[1];
    const std::string &bandwidth = fields->tail[2];
    const std::string &token = fields->tail[4];

    Account account;
    if (std::string refusal = streamRefusal(user, password, token, info, account); !refusal.empty()) {
        a.body = refusal;
        return a;
    }

    auto channel = channelNamed(wanted);
    // An offline channel gets the same answer as an unknown one.
    if (!channel || !channel->online) {
        a.body = kChannelNotAvailable;
        return a;
    }
    switch (m_store.access(account.name, *channel, info.now)) {
    case Access::Expired:
        a.body = kSubscriptionExpired;
        return a;
    case Access::NotSubscribed:
        // A channel with a day price offers a one-day subscription; for example, price 5 gives
        // "5_one day subscription?".
        a.body = channel->dayPrice > 0 ? std::to_string(channel->dayPrice) + "_" + kOneDay
                                       : kSubscriptionRequired;
        return a;
    case Access::Allowed:
        break;
    }

    const Quality asked = qualityFromBandwidth(bandwidth);
    const Quality served = servedQuality(*channel, asked);
    // The view is recorded only once access is granted, and it feeds the most-viewed line of
    // top().
    m_store.recordView(account.name, channel->name, info.now);
    // The quality label is prefixed only when the served quality differs: HD asked of an SD-only
    // channel gives "SD" followed by the address.
    a.body = (served != asked ? std::string(label(served)) : std::string())
        + m_streams.mmsAddress(Streams::livePath(channel->slug));
    return a;
}

Answer Commands::rerun(const std::string &code, const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "rerun";
    a.logText = code + rest;
    const bool up = code == "rrup";
    // "/rrup" reads a leading "n" as "not available"; the others show the text.
    const std::string notAvailable = up ? "none" : kRecordingNotAvailable;

    // user "|" password "^" current "^" channel "^" bandwidth "^" weekday "^" hour "^" region "^" day token
    auto fields = splitAccountHead(rest, 7);
    if (!fields) {
        a.body = notAvailable;
        return a;
    }
    std::string &user = fields->user;
    const std::string &password = fields->password;
    a.logText = maskRange(a.logText, code.size() + fields->passwordOffset, password.size());
    const std::string &wanted = fields->tail[1];
    const std::string &bandwidth = fields->tail[2];
    const std::string &weekday = fields->tail[3];
    const std::string &hour = fields->tail[4];
    const std::string &token = fields->tail[6];

    Account account;
    if (std::string refusal = streamRefusal(user, password, token, info, account); !refusal.empty()) {
        a.body = refusal;
        return a;
    }

    auto channel = channelNamed(wanted);
    // The digit and length checks run first, so stoi only ever sees one or two digits; the weekday
    // must be 1..7 and the hour 0..23.
    const bool slotOk = isDigits(weekday) && weekday.size() == 1 && weekday[0] >= '1' && weekday[0] <= '7'
        && isDigits(hour) && hour.size() <= 2 && std::stoi(hour) <= 23;
    if (!channel || channel->rerunParts <= 0 || !slotOk) {
        a.body = notAvailable;
        return a;
    }
    switch (m_store.access(account.name, *channel, info.now)) {
    case Access::Expired:
        a.body = kSubscriptionExpired;
        return a;
    case Access::NotSubscribed:
        a.body = kSubscriptionRequired;
        return a;
    case Access::Allowed:
        break;
    }

    // "rrun" keeps part 1. A numbered code such as "rru3" must lie within 1..rerunParts, and a
    // number of more than two digits becomes 0 and is refused.
    int part = 1;
    if (up) {
        part = channel->rerunParts; // "/rrup" stands for the last part
    } else if (code != "rrun") {
        const std::string number = code.substr(3);
        part = number.size() <= 2 ? std::stoi(number) : 0;
        if (part < 1 || part > channel->rerunParts) {
            a.body = notAvailable;
            return a;
        }
    }

    // Re-run plays count apart from live ones ("R" + channel) for the content reports.
    m_store.recordView(account.name, "R" + channel->name, info.now);
    const Quality asked = qualityFromBandwidth(bandwidth);
    const Quality served = servedQuality(*channel, asked);
    // The re-run page strips only "SD" and "LD".
    const std::string prefix = served != asked && served != Quality::HD ? label(served) : "";
    // For "/rrup" the body starts with the number of earlier parts: a channel of four parts gives
    // "3" before the address of part 4.
    a.body = (up ? std::to_string(channel->rerunParts - 1) : std::string()) + prefix
        + m_streams.mmsAddress(Streams::rerunPath(channel->slug, part));
    return a;
}

Answer Commands::top(const RequestInfo &info)
{
    Answer a;
    a.code = a.logText = "top";
    const auto name = m_store.mostViewedSince(info.now - kTopWindow);
    a.body = name ? *name : "not available";
    return a;
}

Answer Commands::timeService(const RequestInfo &info)
{
    Answer a;
    a.code = a.logText = "tmr";
    const std::tm tm = localTime(info.now);
    char text[64];
    // year, month, day, hour, minute, second and one closing character the client drops
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d#", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
        tm.tm_hour, tm.tm_min, tm.tm_sec);
    a.body = text;
    return a;
}

} // namespace devsrv
