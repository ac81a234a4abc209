/*
 * Answers the subscription and payment requests of the client. It covers the subscriptions window
 * ("subs", "sbac"), the payment option lists, credit code redemption ("chrg") and the operator's
 * channel choice ("chls", "chad"). handle picks a method by the request's leading code, and each
 * method builds one Answer with the reply code, a log text with secrets masked, and the body the
 * client parses. Accounts, channels and sessions are read from Store, while packages, purchases,
 * payment options, codes and operator picks go through CommerceStore. Every refusal is a fixed
 * text the client shows, and nothing is charged or saved before all checks pass.
 */
#include "SubscriptionCommands.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "CommerceStore.h"

#include <algorithm>

namespace devsrv {

namespace {

// Texts the client compares whole; keep them byte for byte.
const std::string kIncorrectUsername = "incorrect username...";
const std::string kInvalidCode = "invalid code...";
const std::string kNotEnoughCredits = "not enough credits...";
const std::string kNoSubscriptions = "No subscriptions selected...";
const std::string kCheckSubscription = "Please check your subscription with Zelcom...";
const std::string kInvalidRequest = "invalid subscription request...";

// Seconds in one day, the unit of every subscription length below.
constexpr std::int64_t kDay = 86400;
// The periods of "sbac" by index: months 1, 3, 6, 12; index 4 is "one day".
constexpr int kMonths[] = { 1, 3, 6, 12 };
constexpr int kOneDayPeriod = 4;
// Upper bound for the "*days*" count; the three-digit check runs first so std::stoi never sees a
// long number.
constexpr int kMaxDays = 365;

// Example: {"News", "Sport"} gives "News, Sport"; an empty list gives "".
std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Maps period index to the package's discount field; only periods 0 to 3 reach it, because one-day
// prices never subtract a discount.
std::int64_t discount(const Package &p, int period)
{
    switch (period) {
    case 0:
        return p.disc1;
    case 1:
        return p.disc2;
    case 2:
        return p.disc3;
    default:
        return p.disc4;
    }
}

// Examples: (4, 1) gives "1 day", (4, 7) gives "7 days", (3, any) gives "one year", (2, any) gives
// "6 months"; `days` counts only for period 4.
std::string periodText(int period, int days)
{
    if (period == kOneDayPeriod)
        return std::to_string(days) + (days == 1 ? " day" : " days");
    if (period == 3)
        return "one year";
    return std::to_string(kMonths[period]) + (period == 0 ? " month" : " months");
}

// The channels the operator's subscribers choose from.
bool operatorChannel(const Channel &c)
{
    return c.online && c.tier != "free";
}

} // namespace

SubscriptionCommands::SubscriptionCommands(Store &store, CommerceStore &commerce)
    : m_store(store), m_commerce(commerce)
{
}

std::optional<Answer> SubscriptionCommands::handle(const std::string &text, const RequestInfo &info)
{
    // Each four-letter code is cut off before the method sees the rest; a request matching no code
    // gives nullopt so another handler can take it.
    if (startsWith(text, "subs"))
        return setUp(text.substr(4), info);
    if (startsWith(text, "sbac"))
        return subscribe(text.substr(4), info);
    // These codes are matched as prefixes and anything after them is ignored.
    for (const char *code : { "paymsms", "paympaypal", "paymgecad" })
        if (startsWith(text, code))
            return paymentList(code);
    if (startsWith(text, "chrg"))
        return redeem(text.substr(4), info);
    if (startsWith(text, "chls"))
        return operatorChannels();
    if (startsWith(text, "chad"))
        return operatorChoice(text.substr(4), info);
    return std::nullopt;
}

Answer SubscriptionCommands::setUp(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "subs";
    a.logText = "subs" + rest;
    const auto fields = splitCredentials(rest);
    // The password's offset within `rest` is shifted by 4 for the "subs" code at the front of the
    // log text.
    if (fields)
        a.logText = maskRange(a.logText, 4 + fields->passwordOffset, fields->password.size());
    Account account;
    std::string user = fields ? fields->user : std::string();
    // The window knows only this refusal: a wrong password must not reach it
    // as a balance.
    if (!fields || authenticate(m_store, user, fields->password, account) != Auth::Ok) {
        a.body = kIncorrectUsername;
        return a;
    }

    // Every field ends with "^": balance, N, N subscriptions, M, M packages.
    const auto current = m_commerce.currentSubscriptions(account.name, info.now);
    // Example: 50 credits, one subscription "News" and one package give "50^1^News^1^" followed by
    // the package's fields.
    a.body = std::to_string(account.credits) + "^" + std::to_string(current.size()) + "^";
    for (const std::string &s : current)
        a.body += s + "^";
    const auto packages = m_commerce.packages(account.name);
    a.body += std::to_string(packages.size()) + "^";
    // Eight fields each end in "|", and the reference closes the package with "^".
    for (const Package &p : packages) {
        for (const std::string &field :
            { p.name, p.channels, std::to_string(p.credits), std::to_string(p.disc1), std::to_string(p.disc2),
                std::to_string(p.disc3), std::to_string(p.disc4), std::to_string(p.dayPrice) })
            a.body += field + "|";
        a.body += p.reference + "^";
    }
    return a;
}

Answer SubscriptionCommands::subscribe(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "sbac";
    // user "^" password "^" period "^" count "^" ["*" days "*"] name "^" ...
    std::vector<std::string> fields = split(rest, '^');
    if (fields.size() < 4) {
        a.logText = "sbac" + rest;
        a.body = kInvalidRequest;
        return a;
    }
    std::string user = fields[0];
    const std::string password = fields[1];
    // The password starts after "sbac", the user and one "^": for user "ana" the mask begins at
    // offset 8.
    a.logText = maskRange("sbac" + rest, 4 + user.size() + 1, password.size());

    Account account;
    // An empty refusal means the sign-in succeeded and `account` is filled.
    if (std::string refusal = signInRefusal(m_store, user, password, account); !refusal.empty()) {
        a.body = refusal;
        return a;
    }
    // The period must be one digit from 0 to 4; index 4 is the one-day offer.
    if (fields[2].size() != 1 || fields[2][0] < '0' || fields[2][0] > '4') {
        a.body = "invalid subscription period...";
        return a;
    }
    const int period = fields[2][0] - '0';

    std::vector<std::string> names(fields.begin() + 4, fields.end());
    // Empty names are dropped, such as the one a trailing "^" leaves.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    int days = 1;
    // The subscriptions window puts "*" + days + "*" right before the first
    // package, for "one day" only.
    if (!names.empty() && names.front().front() == '*') {
        // Example: "*7*Sport" gives inner "7", so days is 7 and the name becomes "Sport"; "*7*"
        // alone leaves an empty name, which is removed.
        const std::size_t close = names.front().find('*', 1);
        const std::string inner
            = close == std::string::npos ? std::string() : names.front().substr(1, close - 1);
        // The day count is allowed only with period 4 and must be digits from 1 to kMaxDays.
        if (period != kOneDayPeriod || !isDigits(inner) || inner.size() > 3 || std::stoi(inner) < 1
            || std::stoi(inner) > kMaxDays) {
            a.body = "invalid number of days...";
            return a;
        }
        days = std::stoi(inner);
        names.front().erase(0, close + 1);
        if (names.front().empty())
            names.erase(names.begin());
    }
    if (names.empty()) {
        a.body = kNoSubscriptions;
        return a;
    }
    // The count field must match the non-empty names before duplicates are merged: "2" with "A^A"
    // passes here, and A is then paid once.
    if (fields[3] != std::to_string(names.size())) {
        a.body = kInvalidRequest;
        return a;
    }

    // Each name is a package of the account's list or, from the player's
    // one-day offer, a channel (its caption may carry the list's "*" mark).
    std::vector<Package> packages;
    std::vector<Channel> channels;
    std::vector<std::string> bought;
    std::int64_t price = 0;
    for (const std::string &sent : names) {
        // A name is looked up as sent first, then with tildes turned into spaces by
        // tildesToSpaces.
        auto package = m_commerce.package(account.name, sent);
        if (!package)
            package = m_commerce.package(account.name, tildesToSpaces(sent));
        if (package) {
            if (std::any_of(
                    packages.begin(), packages.end(), [&](const Package &p) { return p.id == package->id; }))
                continue; // chosen twice, paid once
            if (period == kOneDayPeriod && package->dayPrice <= 0) {
                a.body = "One day subscriptions are not offered for " + package->name + "...";
                return a;
            }
            // Example: credits 10 a month for 6 months with disc3 5 costs 10*6-5 = 55; one day at
            // dayPrice 3 for 7 days costs 21.
            price += period == kOneDayPeriod
                ? package->dayPrice * days
                : package->credits * kMonths[period] - discount(*package, period);
            packages.push_back(*package);
            bought.push_back(package->name);
            continue;
        }
        std::string name = sent;
        // Drops the list's trailing "*" mark before looking up the channel.
        if (!name.empty() && name.back() == '*')
            name.pop_back();
        auto channel = m_store.channel(name);
        if (!channel)
            channel = m_store.channel(tildesToSpaces(name));
        if (!channel) {
            a.body = "unknown package: " + tildesToSpaces(name) + "...";
            return a;
        }
        // The checks run in this order, so a free channel is refused as free even when the period
        // is wrong.
        if (channel->tier == "free") {
            a.body = channel->name + " needs no subscription...";
            return a;
        }
        if (channel->dayPrice <= 0) {
            a.body = "One day subscriptions are not offered for " + channel->name + "...";
            return a;
        }
        if (period != kOneDayPeriod) {
            a.body = channel->name + " is sold by the day; choose a package for a longer period...";
            return a;
        }
        if (std::any_of(
                channels.begin(), channels.end(), [&](const Channel &c) { return c.name == channel->name; }))
            continue;
        // Widened before multiplying so dayPrice times days is computed in 64 bits.
        price += static_cast<std::int64_t>(channel->dayPrice) * days;
        channels.push_back(*channel);
        bought.push_back(channel->name);
    }
    // Discounts larger than the monthly total could make the sum negative; it is kept at zero or
    // above.
    price = std::max<std::int64_t>(price, 0);

    // Examples: 7 days gives 604800 seconds, period 1 gives 3*30 days = 7776000, and a year is 365
    // days rather than 12*30.
    const std::int64_t seconds = period == kOneDayPeriod ? days * kDay
        : period == 3                                    ? 365 * kDay
                                                         : kMonths[period] * 30 * kDay;
    const std::string what = "subscription: " + joined(bought) + " for " + periodText(period, days);
    // Any false from buy is answered as not enough credits, and no success text is sent.
    if (!m_commerce.buy(account.name, packages, channels, price, seconds, what, info.now)) {
        a.body = kNotEnoughCredits;
        return a;
    }
    a.body = "You are now subscribed to " + joined(bought) + " for " + periodText(period, days)
        + ". Credits spent: " + std::to_string(price);
    return a;
}

Answer SubscriptionCommands::paymentList(const std::string &code)
{
    Answer a;
    a.code = a.logText = code;
    // Card is the fallback, which only "paymgecad" reaches, because handle passes just the three
    // codes.
    const PaymentKind kind = code == "paymsms" ? PaymentKind::Sms
        : code == "paympaypal"                 ? PaymentKind::PayPal
                                               : PaymentKind::Card;
    // name "^" credits ["^" button or product] "|"
    for (const PaymentOption &o : m_commerce.options(kind))
        a.body += o.name + "^" + std::to_string(o.credits) + (kind == PaymentKind::Sms ? "" : "^" + o.ident)
            + "|";
    return a;
}

Answer SubscriptionCommands::redeem(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    Account account;
    // When sign-in fails, `typed` is empty and the answer it prepared is returned with the masked
    // log text.
    const auto typed = signedInRest(m_store, "chrg", rest, kIncorrectUsername, a, account);
    // A code is worth credits: the request log keeps neither it nor the password.
    const auto fields = splitCredentials(rest);
    // Example log text: "chrgana|***|***".
    a.logText = "chrg" + (fields ? fields->user : std::string()) + "|***|***";
    if (!typed)
        return a;

    // The code as typed: blanks around it and the case of its letters do not count.
    std::string code = *typed;
    // Trims blanks and upper-cases ASCII letters, independent of locale: "  ab12 " becomes "AB12".
    const auto first = code.find_first_not_of(" \t\r\n");
    code = first == std::string::npos ? std::string()
                                      : code.substr(first, code.find_last_not_of(" \t\r\n") - first + 1);
    std::transform(code.begin(), code.end(), code.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });

    std::int64_t credits = 0;
    // The wrong-code limit and window are handed to CommerceStore, which decides when an account
    // is locked.
    switch (m_commerce.redeem(account.name, code, kWrongCodeLimit, kWrongCodeWindow, info.now, credits)) {
    case Redeem::Added:
        a.body = std::to_string(credits) + " credits were added to your account. Thank you!";
        break;
    case Redeem::Invalid:
    case Redeem::Locked:
        // The window knows one refusal; a locked account is told the same,
        // so that guessing learns nothing.
        a.body = kInvalidCode;
        break;
    }
    return a;
}

Answer SubscriptionCommands::operatorChannels()
{
    Answer a;
    a.code = a.logText = "chls";
    // One channel per line, ended with CRLF, in the order channels() returns them.
    for (const Channel &c : m_store.channels())
        if (operatorChannel(c))
            a.body += c.name + "\r\n";
    return a;
}

Answer SubscriptionCommands::operatorChoice(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "chad";
    a.logText = "chad" + rest;
    // user "^" channel "," channel "," ...
    const std::size_t caret = rest.find('^');
    // With no "^" the whole rest is taken as the user, but the request is still refused by the
    // caret check below.
    std::string user = rest.substr(0, caret);
    const auto account = m_store.account(user);
    if (caret == std::string::npos || !account) {
        a.body = kNoUser;
        return a;
    }
    // The request carries no password: only the client that signed this
    // account in from this address (its "list@" led here) may choose.
    const auto session = m_store.session(account->name);
    // The session must be open and must come from the same remote address as this request.
    if (!session || !session->open || session->address != info.remoteAddress) {
        a.body = kAccessDenied;
        return a;
    }
    // A size of zero or less means the account has no operator package to choose channels for.
    const int size = m_commerce.operatorPackageSize(account->name);
    if (size <= 0) {
        a.body = kCheckSubscription;
        return a;
    }
    std::vector<std::string> chosen;
    // Empty entries, such as one after a trailing comma, are skipped; names are tried as sent,
    // then with tildes as spaces.
    for (const std::string &sent : split(rest.substr(caret + 1), ',')) {
        if (sent.empty())
            continue;
        auto channel = m_store.channel(sent);
        if (!channel)
            channel = m_store.channel(tildesToSpaces(sent));
        if (!channel || !operatorChannel(*channel)) {
            a.body = "unknown channel: " + sent + "...";
            return a;
        }
        // Repeated names count once, so "A,A" is one pick and fails a size of 2.
        if (std::find(chosen.begin(), chosen.end(), channel->name) == chosen.end())
            chosen.push_back(channel->name);
    }
    // The number of distinct channels must equal the package size exactly, neither fewer nor more.
    if (static_cast<int>(chosen.size()) != size) {
        a.body = "You need to select " + std::to_string(size) + " channels...";
        return a;
    }
    m_commerce.setOperatorPicks(account->name, chosen);
    a.body = "Your channels have been saved. Thank you!";
    return a;
}

} // namespace devsrv
