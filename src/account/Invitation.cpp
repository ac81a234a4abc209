/*
 * Turns an invitation into a server request, and the server's answer into what the window should
 * show, so the window needs no protocol details. send() first checks the message length, then
 * builds the request with request(), passes it through the channel and reads the reply with
 * readAnswer().
 */
#include "Invitation.h"

#include "protocol/CommandChannel.h"

namespace Invitation {

Kind kindOf(const QString &name)
{
    // The match is exact and case-sensitive, so "SMS" or "Sms" is treated as an e-mail.
    return name == u"sms" ? Kind::Sms : Kind::Email;
}

int limit(Kind kind)
{
    return kind == Kind::Sms ? kSmsLimit : kEmailLimit;
}

Command request(
    Kind kind, const QString &user, const QString &password, const QString &recipient, const QString &message)
{
    return Command(kind == Kind::Sms ? QStringLiteral("invs") : QStringLiteral("inve"))
        .credentials(user, password)
        .arg(recipient)
        .arg(message.isEmpty() ? QStringLiteral(" ") : message)
        .personal();
}

Outcome readAnswer(bool ok, const QString &answer)
{
    // Every refusal below keeps the window open for another try. Only "ok" and unrecognised
    // answers close it, and an unrecognised answer is shown as the server wrote it.
    if (!ok)
        return { false, QStringLiteral("communication error..."), true, false };
    if (answer == u"incorrect username..." || answer == u"incorrect password...")
        return { true, answer, true, false };
    if (answer == u"you already sent an invitation to this recipient...")
        return { true, QStringLiteral("You already sent an invitation to this recipient..."), true, false };
    if (answer == u"incorrect phone number...")
        return { true, QStringLiteral("Incorrect (or not supported at this time) phone number..."), true,
            false };
    if (answer == u"ok")
        return { true, kSent, false, true };
    return { true, answer, false, true };
}

Outcome send(CommandChannel &channel, const QString &serverBaseAddress, Kind kind, const QString &user,
    const QString &password, const QString &recipient, const QString &message)
{
    // The length is counted in UTF-16 code units before any request is made. A 61-unit SMS is
    // refused without the server being contacted, and its outcome has sent false.
    if (message.size() > limit(kind))
        return { false, kTooLong, true, false };
    const CommandResult result
        = channel.send(serverBaseAddress, request(kind, user, password, recipient, message));
    Outcome outcome = readAnswer(result.ok, result.answer);
    outcome.sent = result.ok;
    return outcome;
}

} // namespace Invitation
