#pragma once

#include "protocol/Command.h"

#include <QString>

class CommandChannel;

// An invitation to the service, sent through the server to a phonebook
// contact by SMS ("invs") or e-mail ("inve"), and what the Invitation window
// shows for each answer.
namespace Invitation {

enum class Kind { Sms, Email };

inline constexpr int kSmsLimit = 60;
inline constexpr int kEmailLimit = 500;

inline const QString kTooLong = QStringLiteral(
    "You exceeded the number of characters for this message. Please shorten your message...");
inline const QString kSent
    = QStringLiteral("Your invitation has been sent! Thank you for helping us promote Kestrel TV!");

// "sms" or "email", as the phonebook names them; any other text is an e-mail.
Kind kindOf(const QString &name);
int limit(Kind kind);

// code user "|" password "|" recipient "|" message; the message as typed,
// an empty one as a single blank.
Command request(Kind kind, const QString &user, const QString &password, const QString &recipient,
    const QString &message);

struct Outcome {
    bool sent = false; // the request went out
    QString text; // the message to show
    bool translate = false; // `text` is English, shown translated; otherwise shown as it is
    bool closes = false; // the window closes; otherwise the message stays for another try
    bool operator==(const Outcome &) const = default;
};

// The answer of the server (or a failed request, `ok` false) as the window shows it.
Outcome readAnswer(bool ok, const QString &answer);

// "Send": the message's length is checked against the kind's limit, then the
// request goes out and its answer is read.
Outcome send(CommandChannel &channel, const QString &serverBaseAddress, Kind kind, const QString &user,
    const QString &password, const QString &recipient, const QString &message);

} // namespace Invitation
