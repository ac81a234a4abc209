#pragma once

#include "Answer.h"

#include <optional>
#include <string>

namespace devsrv {

class Store;

// The phone's commands and the invitations: the price and permission
// question before a call "rqph", the price check "vopr", the per-minute
// charge "pmin", and the invitations "invs" (SMS) and "inve" (e-mail),
// which are recorded and never delivered. Prices come from the store's rate
// table; charges are debited from the account's credits.
class PhoneCommands {
public:
    explicit PhoneCommands(Store &store);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

    // How a dialled number reads against the rate table.
    enum class Number { Invalid, UnknownCode, UnknownOperator, Priced };
    struct Pricing {
        Number kind = Number::Invalid;
        std::string destination;
        int rate = 0;
    };
    Pricing price(const std::string &number);

private:
    // Number "|" user "|" password: the account when its credentials hold
    // (and its session was not taken from another address), else nothing
    // with the refusal in `a`.
    std::optional<Account> caller(
        const char *code, const std::string &rest, const RequestInfo &info, std::string &number, Answer &a);
    Answer requestCall(const std::string &rest, const RequestInfo &info);
    Answer checkNumber(const std::string &number);
    Answer chargeMinute(const std::string &rest, const RequestInfo &info);
    Answer invite(const char *code, const std::string &rest, const RequestInfo &info);

    Store &m_store;
};

} // namespace devsrv
