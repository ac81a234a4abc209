#pragma once

#include "Answer.h"
#include "Store.h"

#include <optional>
#include <string>

// The checks every command of an account makes first, shared by the command
// families, and the refusal texts they answer. The client compares these
// texts whole; keep them byte for byte.
namespace devsrv {

inline const std::string kNoUser = "This username is not present in the database...";
inline const std::string kBadPassword = "Incorrect password...";
inline const std::string kUpdate = "Please update the Kestrel TV client...";
inline const std::string kAccessDenied = "access denied...";
// The small commands' answer to unknown users and wrong passwords alike.
inline const std::string kDenied = "denied...";
inline const std::string kChannelNotAvailable = "channel not available for the moment...";

// The protocol version the current client sends with "list@"; older ones
// are told to update.
constexpr int kProtocolVersion = 190;

enum class Auth { Ok, NoUser, BadPassword };

// Fills `account` when the user exists. Commands that carry "~" for spaces
// do so over the whole text, so a name or password with a space may arrive
// either way; `user` becomes the name found.
Auth authenticate(Store &store, std::string &user, const std::string &password, Account &account);

// authenticate() as an answer: `noUser` for an unknown account, `badPassword`
// for a wrong password (each command family words them its own way), ""
// when the request may go on.
std::string signInRefusal(Store &store, std::string &user, const std::string &password, Account &account,
    const std::string &noUser = kNoUser, const std::string &badPassword = kBadPassword);

// For the small commands "CODE" user "|" password "|" rest: sets the
// answer's code and its log text (the password masked), and gives the rest
// when the account is known and its password right; otherwise nothing,
// with `refusal` as the answer.
std::optional<std::string> signedInRest(Store &store, const std::string &code, const std::string &rest,
    const std::string &refusal, Answer &answer, Account &account);

// kUpdate when the account's client is too old, kAccessDenied when the
// account signed in from another address since; "" when it may go on.
std::string sessionHolderRefusal(Store &store, const Account &account, const std::string &remoteAddress);

} // namespace devsrv
