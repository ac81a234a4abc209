/*
 * Answers the account commands: handle matches the command's prefix and passes the rest of the
 * text to one handler. That handler fills an Answer whose log text holds only the code and a field
 * count. Registration edits, profile and password change check the name and password against the
 * Store before reading or changing data. New registrations also consult the set of names already
 * sent to the partner network, which is only touched under m_mutex. New accounts and account
 * recovery queue a mail in the Store.
 */
#include "AccountCommands.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "Store.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace devsrv {

namespace {

const std::string kUserLettersDigits = "Please use only letters and digits...";
const std::string kUserTaken = "This username is already present in the database...";
const std::string kBadEmail = "Incorrect e-mail address...";
const std::string kEmailTaken = "This e-mail address is already present in the database...";
const std::string kBadPasswordOrdinary = "incorrect password...";
const std::string kBadPasswordEdu = "Password is incorrect...";
const std::string kPartner = "Due to maintenance, please use the partner network...";
const std::string kInvalidRequest = "invalid request...";
const std::string kSent = "A message containing the account data was sent to your e-mail address...";
const std::string kEmailUnknown = "The e-mail address is not in the database...";
const std::string kSendFailed = "An error occured while sending the message to your e-mail account...";
const std::string kPasswordChanged = "The password was successfully changed!";
const std::string kPreviousWrong = "The previous password is incorrect...";
const std::string kUserUnknown = "The username is not in the database...";
const std::string kNewPasswordInvalid = "The new password is not valid...";

// Fields of the registration requests: user name, e-mail, password, then the
// rest; the ordinary form has 12 of them, the education form 16.
constexpr std::size_t kOrdinaryFields = 12;
constexpr std::size_t kEduFields = 16;

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Accepts ASCII letters and digits only, and never an empty text.
bool lettersAndDigits(const std::string &text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80 && std::isalnum(c); });
}

bool wellFormedEmail(const std::string &email)
{
    const std::size_t at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('@', at + 1) == std::string::npos
        && email.find('.', at + 2) != std::string::npos && email.back() != '.'
        && std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

// A password the other commands can carry: their separators would shift
// its fields.
bool usablePassword(const std::string &password)
{
    // Refuses '|', '^' and '_', the separators of the sign-in, registration and password-change
    // texts.
    return !password.empty() && std::none_of(password.begin(), password.end(), [](unsigned char c) {
        return c < ' ' || c == 0x7F || c == '|' || c == '^' || c == '_';
    });
}

// "f1^f2^...^fN^ " -> f1 ... fN: every field is followed by "^", the last
// one by a blank too.
std::optional<std::vector<std::string>> registrationFields(const std::string &rest, std::size_t count)
{
    // Starts with one empty field, so a text with no '^' still yields one field.
    std::vector<std::string> fields(1);
    for (char c : rest) {
        if (c == '^')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Count fields need exactly count '^' characters, followed by a single blank or nothing. E.g.
    // "a^b^ " with count 2 gives {"a", "b"}.
    if (fields.size() != count + 1 || (fields.back() != " " && !fields.back().empty()))
        return std::nullopt;
    fields.pop_back();
    // A single 0x1F byte in any field refuses the whole request.
    for (const std::string &f : fields)
        if (f.find('\x1f') != std::string::npos)
            return std::nullopt;
    return fields;
}

Answer personal(const std::string &code, std::size_t fields)
{
    Answer a;
    a.code = code;
    // E.g. personal("chpa", 3) logs "chpa (3 fields)"; the field values never reach the log.
    a.logText = code + " (" + std::to_string(fields) + (fields == 1 ? " field)" : " fields)");
    return a;
}

std::size_t fieldCount(const std::string &text, char separator)
{
    // E.g. "a|b" with '|' gives 2; an empty text gives 0 rather than 1.
    return text.empty() ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1;
}

} // namespace

AccountCommands::AccountCommands(Store &store) : m_store(store)
{
}

std::optional<Answer> AccountCommands::handle(const std::string &text, const RequestInfo &info)
{
    // The five-letter codes cut 5 characters and the others cut 4; the handler gets the text
    // without its code.
    for (const char *code : { "newua", "newue" })
        if (startsWith(text, code))
            return registration(code, text.substr(5), info);
    for (const char *code : { "nerd", "ner2" })
        if (startsWith(text, code))
            return registration(code, text.substr(4), info);
    if (startsWith(text, "scho"))
        return schools(text.substr(4));
    for (const char *code : { "uppr", "upp2" })
        if (startsWith(text, code))
            return profile(code, text.substr(4));
    if (startsWith(text, "recv"))
        return recover(text.substr(4), info);
    if (startsWith(text, "chpa"))
        return changePassword(text.substr(4));
    return std::nullopt;
}

bool AccountCommands::sendToPartner(const std::string &user)
{
    const std::string name = lower(user);
    if (!startsWith(name, kPartnerPrefix))
        return false;
    if (startsWith(name, kPartnerDownPrefix))
        return true;
    std::lock_guard lock(m_mutex);
    // insert() reports whether the name was new, so each lower-cased name goes to the partner only
    // once. "Partner1" is sent; a later "PARTNER1" goes on to the normal checks.
    return m_sentToPartner.insert(name).second;
}

Answer AccountCommands::registration(
    const std::string &code, const std::string &rest, const RequestInfo &info)
{
    const bool edu = code == "nerd" || code == "ner2";
    const bool edit = code == "newue" || code == "ner2";
    // The last '^' chunk is the trailing blank, hence the - 1: "a^b^c^ " logs 3 fields.
    Answer a = personal(code, fieldCount(rest, '^') - 1);
    const std::string &badPassword = edu ? kBadPasswordEdu : kBadPasswordOrdinary;
    const auto fields = registrationFields(rest, edu ? kEduFields : kOrdinaryFields);
    if (!fields) {
        a.body = kInvalidRequest;
        return a;
    }
    std::string user = (*fields)[0];
    const std::string &email = (*fields)[1];
    const std::string &password = (*fields)[2];
    Profile profile;
    profile.email = email;
    profile.edu = edu;
    profile.fields.push_back(email);
    // Stores the e-mail, then everything after the password: 1 + 9 fields for the ordinary form
    // and 1 + 13 for the education form. These are the 10 and 14 that profile() expects.
    profile.fields.insert(profile.fields.end(), fields->begin() + 3, fields->end());

    // An edit signs in with the current password, so the new-password rules below do not apply.
    // The user name may come back rewritten by the '~' rule.
    if (edit) {
        Account account;
        if (std::string refusal = signInRefusal(m_store, user, password, account, kNoUser, badPassword);
            !refusal.empty()) {
            a.body = refusal;
            return a;
        }
        if (!wellFormedEmail(email)) {
            a.body = kBadEmail;
            return a;
        }
        // A failing setProfile is answered as an e-mail already in use.
        a.body = m_store.setProfile(account.name, profile) ? "ok" : kEmailTaken;
        return a;
    }

    if (!lettersAndDigits(user)) {
        a.body = kUserLettersDigits;
        return a;
    }
    // Partner names are diverted before the taken-name check, so a first attempt gets kPartner
    // even for a name already in use.
    if (sendToPartner(user)) {
        a.body = kPartner;
        return a;
    }
    // A name counts as taken if it exists as sent or in lower case.
    if (m_store.account(user) || m_store.account(lower(user))) {
        a.body = kUserTaken;
        return a;
    }
    if (!wellFormedEmail(email)) {
        a.body = kBadEmail;
        return a;
    }
    if (m_store.accountWithEmail(email)) {
        a.body = kEmailTaken;
        return a;
    }
    if (!usablePassword(password)) {
        a.body = badPassword;
        return a;
    }
    if (!m_store.createAccount(user, password, profile)) {
        a.body = kUserTaken; // taken between the checks and now
        return a;
    }
    m_store.addMail({ email, "Your Kestrel TV account",
        "Welcome to Kestrel TV! Your account " + user + " is ready: sign in with it.", info.now });
    a.body = "ok";
    return a;
}

Answer AccountCommands::schools(const std::string &county)
{
    Answer a;
    a.code = "scho";
    a.logText = "scho" + county;
    // Each school ends with CRLF. A county without schools is answered with "none\r\n".
    for (const std::string &school : m_store.schools(county))
        a.body += school + "\r\n";
    if (a.body.empty())
        a.body = "none\r\n";
    return a;
}

Answer AccountCommands::profile(const std::string &code, const std::string &rest)
{
    Answer a = personal(code, fieldCount(rest, '|'));
    // Without '|' the whole text is the user name, and the request is refused as an unknown user
    // before any lookup.
    const std::size_t bar = rest.find('|');
    std::string user = rest.substr(0, bar);
    Account account;
    if (bar == std::string::npos) {
        a.body = kNoUser;
        return a;
    }
    if (std::string refusal = signInRefusal(m_store, user, rest.substr(bar + 1), account); !refusal.empty()) {
        a.body = refusal;
        return a;
    }
    const bool edu = code == "upp2";
    const auto stored = m_store.profile(account.name);
    // The stored form must match the command (upp2 for education) and hold as many fields as
    // registration stores.
    if (!stored || stored->edu != edu || stored->fields.size() != (edu ? 14u : 10u)) {
        a.body = "profile not available...";
        return a;
    }
    std::vector<std::string> out = stored->fields;
    // The ordinary form sends studies, income and gender; the profile
    // answers gender, studies and income.
    if (!edu)
        std::rotate(out.begin() + 6, out.begin() + 8, out.begin() + 9);
    for (std::size_t i = 0; i < out.size(); ++i)
        a.body += (i ? "^" : "") + out[i];
    return a;
}

Answer AccountCommands::recover(const std::string &email, const RequestInfo &info)
{
    // A malformed address is answered as a failed send, not as a bad e-mail.
    Answer a = personal("recv", email.empty() ? 0 : 1);
    if (!wellFormedEmail(email)) {
        a.body = kSendFailed;
        return a;
    }
    const auto account = m_store.accountWithEmail(email);
    if (!account) {
        a.body = kEmailUnknown;
        return a;
    }
    // Passwords are kept as digests only: the message names the account and
    // how to choose a new password.
    m_store.addMail({ email, "Your Kestrel TV account data",
        "User name: " + *account
            + "\nYour password is not kept in a readable form. Sign in and change it in Password Admin, "
              "or ask the operator to set a new one.",
        info.now });
    a.body = kSent;
    return a;
}

Answer AccountCommands::changePassword(const std::string &rest)
{
    // user "_" previous "_" new; user names hold no "_", passwords may.
    Answer a = personal("chpa", fieldCount(rest, '_'));
    const std::size_t first = rest.find('_');
    const std::string user = rest.substr(0, first);
    // No '_' means no user. The lookup uses the name as sent, without the '~' rule.
    const auto account = first == std::string::npos ? std::nullopt : m_store.account(user);
    if (!account) {
        a.body = kUserUnknown;
        return a;
    }
    const std::string passwords = rest.substr(first + 1);
    // Each '_' is tried in turn as the cut between the previous and the new password, so a
    // previous password that contains '_' still matches. For "a_b_c", "a" is tried first, then
    // "a_b". The first match decides, and an unusable new part ends the request even if a later
    // cut would also match.
    for (std::size_t cut = passwords.find('_'); cut != std::string::npos;
         cut = passwords.find('_', cut + 1)) {
        if (!m_store.passwordMatches(account->name, passwords.substr(0, cut)))
            continue;
        const std::string fresh = passwords.substr(cut + 1);
        if (!usablePassword(fresh)) {
            a.body = kNewPasswordInvalid;
            return a;
        }
        m_store.setPassword(account->name, fresh);
        a.body = kPasswordChanged;
        return a;
    }
    a.body = kPreviousWrong;
    return a;
}

} // namespace devsrv
