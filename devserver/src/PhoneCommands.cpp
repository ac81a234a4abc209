/*
 * Answers the phone and invitation commands by their four-letter prefix: handle strips the prefix
 * and routes the rest. rqph and pmin go through caller, which splits number, user and password,
 * checks the credentials and the session's address, and masks the password in the log text. rqph,
 * vopr and pmin price the number against the store's rate table: rqph only checks that the first
 * minute can be paid, vopr prices without any account, and pmin has the store debit a minute.
 * Invitations check the credentials and the recipient, then are recorded, and the store's refusal
 * of a repeat becomes the "already sent" answer.
 */
#include "PhoneCommands.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "Store.h"

namespace devsrv {

namespace {

// The answers of Parts 6.1 and 7.5; the client compares them whole.
const std::string kIncorrectUser = "incorrect username...";
const std::string kIncorrectPassword = "incorrect password...";
const std::string kInvalidNumber = "invalid number...";
const std::string kInvalidCode = "invalid code...";
const std::string kInvalidOperator = "invalid operator...";
const std::string kNotEnoughCredits = "not enough credits...";
const std::string kDisconnect = "disconnect";
const std::string kAlreadyInvited = "you already sent an invitation to this recipient...";
const std::string kIncorrectPhone = "incorrect phone number...";
// "Another message" of the invitation answers: the client shows it as received.
const std::string kIncorrectEmail = "Incorrect e-mail address...";

// "00", then the country code and the subscriber's digits: 8 to 17 characters.
constexpr std::size_t kShortestNumber = 8;
constexpr std::size_t kLongestNumber = 17;

bool plausibleEmail(const std::string &address)
{
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string::npos || address.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = address.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    // The domain needs a "." that is neither its first nor its last character, so "a@.c" and
    // "a@b." fail.
    if (dot == 0 || dot == std::string::npos || dot + 1 == domain.size())
        return false;
    // Spaces, control characters and "|" are refused, since "|" separates the command's fields.
    for (char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == '|')
            return false;
    return true;
}

} // namespace

PhoneCommands::PhoneCommands(Store &store) : m_store(store)
{
}

std::optional<Answer> PhoneCommands::handle(const std::string &text, const RequestInfo &info)
{
    // Any text that starts with none of these prefixes gets no answer.
    if (startsWith(text, "rqph"))
        return requestCall(text.substr(4), info);
    if (startsWith(text, "vopr"))
        return checkNumber(text.substr(4));
    if (startsWith(text, "pmin"))
        return chargeMinute(text.substr(4), info);
    if (startsWith(text, "invs"))
        return invite("invs", text.substr(4), info);
    if (startsWith(text, "inve"))
        return invite("inve", text.substr(4), info);
    return std::nullopt;
}

PhoneCommands::Pricing PhoneCommands::price(const std::string &number)
{
    Pricing p;
    // Example: "0040721" is 7 characters and reads Invalid; "00407211" passes, and the table is
    // searched with "407211".
    if (number.size() < kShortestNumber || number.size() > kLongestNumber || !isDigits(number)
        || !startsWith(number, "00"))
        return p;
    const std::string digits = number.substr(2);
    // From here on the number is well formed, so it is an unknown code until some row's country
    // prefix matches.
    p.kind = Number::UnknownCode;
    // Longest prefixes first, so the first match is the most precise.
    for (const PhoneRate &r : m_store.phoneRates()) {
        if (!startsWith(digits, r.country))
            continue;
        // Once any country has matched, the result stays at least UnknownOperator even if no later
        // row matches.
        p.kind = Number::UnknownOperator;
        if (startsWith(std::string_view(digits).substr(r.country.size()), r.operatorPrefix)) {
            p.kind = Number::Priced;
            p.destination = r.destination;
            p.rate = r.rate;
            return p;
        }
    }
    return p;
}

std::optional<Account> PhoneCommands::caller(
    const char *code, const std::string &rest, const RequestInfo &info, std::string &number, Answer &a)
{
    a.code = code;
    // The log text starts as the whole command; the password is masked out of it below.
    a.logText = code + rest;
    const std::size_t numberEnd = rest.find('|');
    // Both bars are needed; with one or none the answer is the incorrect-user refusal.
    const std::size_t userEnd = numberEnd == std::string::npos ? numberEnd : rest.find('|', numberEnd + 1);
    if (userEnd == std::string::npos) {
        a.body = kIncorrectUser;
        return std::nullopt;
    }
    number = rest.substr(0, numberEnd);
    std::string user = rest.substr(numberEnd + 1, userEnd - numberEnd - 1);
    // The password is the last field and may hold "|".
    const std::string password = rest.substr(userEnd + 1);
    // The password starts in the log text after the code and the second bar: for "rqph" and rest
    // "0040|bob|pw", userEnd is 8 and the two characters from 4 + 8 + 1 = 13 are masked.
    a.logText = maskRange(a.logText, std::string(code).size() + userEnd + 1, password.size());

    Account account;
    if (std::string refusal
        = signInRefusal(m_store, user, password, account, kIncorrectUser, kIncorrectPassword);
        !refusal.empty()) {
        a.body = refusal;
        return std::nullopt;
    }
    // The client reads both refusals as "signed in on another computer":
    // a session taken from another address answers the same way.
    const auto session = m_store.session(account.name);
    // An open session from another address refuses even correct credentials; no session, or a
    // closed one, lets the caller through.
    if (session && session->open && session->address != info.remoteAddress) {
        a.body = kIncorrectPassword;
        return std::nullopt;
    }
    return account;
}

Answer PhoneCommands::requestCall(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    std::string number;
    const auto account = caller("rqph", rest, info, number, a);
    if (!account)
        return a;
    const Pricing p = price(number);
    switch (p.kind) {
    case Number::Invalid:
        a.body = kInvalidNumber;
        return a;
    case Number::UnknownCode:
        a.body = kInvalidCode;
        return a;
    case Number::UnknownOperator:
        a.body = kInvalidOperator;
        return a;
    case Number::Priced:
        break;
    }
    // The balance must cover the first minute, charged when the call connects.
    if (account->credits < p.rate) {
        a.body = kNotEnoughCredits;
        return a;
    }
    // The answer is destination "_" rate, so a destination "X" at rate 12 answers "X_12".
    a.body = p.destination + "_" + std::to_string(p.rate);
    return a;
}

Answer PhoneCommands::checkNumber(const std::string &number)
{
    Answer a;
    a.code = "vopr";
    // vopr carries no credentials, so the whole command is logged as received.
    a.logText = "vopr" + number;
    const Pricing p = price(number);
    switch (p.kind) {
    case Number::Invalid:
        a.body = kInvalidNumber;
        break;
    case Number::UnknownCode:
        a.body = kInvalidCode;
        break;
    case Number::UnknownOperator:
        a.body = kInvalidOperator;
        break;
    case Number::Priced:
        a.body = p.destination + "_" + std::to_string(p.rate);
        break;
    }
    return a;
}

Answer PhoneCommands::chargeMinute(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    std::string number;
    const auto account = caller("pmin", rest, info, number, a);
    if (!account)
        return a;
    const Pricing p = price(number);
    // A number that cannot be priced cannot be charged: the call ends.
    const auto left = p.kind == Number::Priced ? m_store.chargeMinute(account->name, number, p.rate, info.now)
                                               : std::nullopt;
    a.body = left ? std::to_string(*left) : kDisconnect;
    return a;
}

Answer PhoneCommands::invite(const char *code, const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = code;
    const auto fields = splitCredentials(rest);
    // Recipients and messages are a third party's data: the log keeps neither.
    a.logText
        = std::string(code) + (fields ? fields->user + "|***|(invitation)" : std::string("(invitation)"));
    // Without a part after the credentials there is no recipient to record.
    if (!fields || !fields->hasRest) {
        a.body = kIncorrectUser;
        return a;
    }
    std::string user = fields->user;
    Account account;
    if (std::string refusal
        = signInRefusal(m_store, user, fields->password, account, kIncorrectUser, kIncorrectPassword);
        !refusal.empty()) {
        a.body = refusal;
        return a;
    }
    // recipient "|" message; the message is sent as typed and may hold "|".
    const std::size_t bar = fields->rest.find('|');
    Invitation invitation;
    invitation.sender = account.name;
    invitation.kind = std::string(code) == "invs" ? "sms" : "email";
    invitation.recipient = fields->rest.substr(0, bar);
    invitation.message = bar == std::string::npos ? std::string() : fields->rest.substr(bar + 1);
    invitation.at = info.now;
    if (invitation.kind == "sms") {
        // An SMS recipient must be a number the rate table prices, the same test that a call has
        // to pass.
        if (price(invitation.recipient).kind != Number::Priced) {
            a.body = kIncorrectPhone;
            return a;
        }
    } else if (!plausibleEmail(invitation.recipient)) {
        a.body = kIncorrectEmail;
        return a;
    }
    // The store's refusal of the invitation is answered as an invitation already sent to this
    // recipient.
    a.body = m_store.addInvitation(invitation) ? "ok" : kAlreadyInvited;
    return a;
}

} // namespace devsrv
