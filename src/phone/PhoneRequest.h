#pragma once

#include "protocol/Command.h"

#include <QString>
#include <QStringList>

// The Phone page's server commands and the reading of their answers: the
// price check before a call ("rqph"), pricing a number without calling
// ("vopr") and the charge of each minute of a connected call ("pmin").
// Answers are compared as whole texts, dots included.
namespace PhoneRequest {

inline const QString kIncorrectUsername = QStringLiteral("incorrect username...");
inline const QString kIncorrectPassword = QStringLiteral("incorrect password...");
inline const QString kInvalidNumber = QStringLiteral("invalid number...");
inline const QString kInvalidCode = QStringLiteral("invalid code...");
inline const QString kInvalidOperator = QStringLiteral("invalid operator...");
inline const QString kNotEnoughCredits = QStringLiteral("not enough credits...");
inline const QString kDisconnect = QStringLiteral("disconnect");

// "rqph" number "|" user "|" password: may this number be called, and at what price.
Command priceCheck(const QString &number, const QString &user, const QString &password);
// "vopr" number: the price of a number, no account needed.
Command numberCheck(const QString &number);
// "pmin" number "|" user "|" password: one minute of the call to `number`.
Command minuteCharge(const QString &number, const QString &user, const QString &password);

struct Price {
    QString destination; // country and operator
    QString rate; // credits per minute
    bool operator==(const Price &) const = default;
};
// destination "_" rate, split at the first "_". An answer without one has
// no destination and is all rate.
Price readPrice(const QString &answer);

enum class DialAnswer {
    AccountInUse, // the account was signed in elsewhere
    InvalidNumber,
    NotEnoughCredits,
    Price, // any other text permits the call
};
DialAnswer readDialAnswer(const QString &answer);

enum class ChargeAnswer {
    Disconnect, // no credit left: the call ends
    AccountInUse,
    Balance, // the answer is the new balance
};
ChargeAnswer readChargeAnswer(const QString &answer);

// "Check NO": an answer holding "_" is a price; any other is a message.
bool isPrice(const QString &answer);

// The call clock: minutes (two digits at least) then ":" and the seconds.
// The charge, not the clock, turns the minute over, so 60 seconds show as ":00".
QString clockText(int minutes, int seconds);

// The entry of a device list whose name equals `stored` once every blank is
// taken out of both; the last of several wins, 0 ("Default Device") when none does.
int deviceIndex(const QStringList &entries, const QString &stored);

} // namespace PhoneRequest
