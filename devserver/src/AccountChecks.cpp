/*
 * Signs users in against the Store and turns the outcome into the refusal texts the commands
 * answer with. authenticate does the work: it tries the name and password as sent, then with '~'
 * read as spaces, and may rewrite the caller's user name. signInRefusal and signedInRest build on
 * it, and sessionHolderRefusal checks the client version and the session's address.
 */
#include "AccountChecks.h"

#include "CommandText.h"

#include <algorithm>

namespace devsrv {

Auth authenticate(Store &store, std::string &user, const std::string &password, Account &account)
{
    auto found = store.account(user);
    // E.g. an unknown "ann~lee" is retried as "ann lee", and that name stays in `user` for the
    // caller.
    if (!found && user.find('~') != std::string::npos) {
        user = tildesToSpaces(user);
        found = store.account(user);
    }
    if (!found)
        return Auth::NoUser;
    account = *found;
    if (store.passwordMatches(user, password))
        return Auth::Ok;
    if (password.find('~') != std::string::npos && store.passwordMatches(user, tildesToSpaces(password)))
        return Auth::Ok;
    return Auth::BadPassword;
}

std::string signInRefusal(Store &store, std::string &user, const std::string &password, Account &account,
    const std::string &noUser, const std::string &badPassword)
{
    switch (authenticate(store, user, password, account)) {
    case Auth::NoUser:
        return noUser;
    case Auth::BadPassword:
        return badPassword;
    case Auth::Ok:
        break;
    }
    return {};
}

std::string sessionHolderRefusal(Store &store, const Account &account, const std::string &remoteAddress)
{
    const auto session = store.session(account.name);
    // Without a session the current version is assumed, so only an account minVersion above
    // kProtocolVersion refuses it.
    const int version = session ? session->version : kProtocolVersion;
    if (version < std::max(kProtocolVersion, account.minVersion))
        return kUpdate;
    // One account, one client: a sign-in from elsewhere takes the session over.
    if (session && session->open && session->address != remoteAddress)
        return kAccessDenied;
    return {};
}

std::optional<std::string> signedInRest(Store &store, const std::string &code, const std::string &rest,
    const std::string &refusal, Answer &answer, Account &account)
{
    answer.code = code;
    answer.logText = code + rest;
    auto fields = splitCredentials(rest);
    // logText is code + rest, so the password sits code.size() further in than its offset in rest.
    if (fields)
        answer.logText
            = maskRange(answer.logText, code.size() + fields->passwordOffset, fields->password.size());
    if (!fields || !fields->hasRest
        || authenticate(store, fields->user, fields->password, account) != Auth::Ok) {
        answer.body = refusal;
        return std::nullopt;
    }
    return fields->rest;
}

} // namespace devsrv
