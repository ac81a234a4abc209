/*
 * Links or unlinks a set-top box to the session's account, naming the box by its MAC address. The
 * entered fields are checked and joined into one address. It is sent with the user's credentials
 * as "stbl" or "stbu" to the session's server. The server's short answer picks an Outcome: the
 * messages to show and whether the caller should close. A successful link also asks "stbq" for the
 * subscription's end date, shown as a second message.
 */
#include "StbLink.h"

#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

namespace {

// Exactly two ASCII letters or digits; mac() later uppercases the result.
bool isMacField(const QString &field)
{
    if (field.size() != 2)
        return false;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')))
            return false;
    }
    return true;
}

StbLink::Outcome invalidInput()
{
    return { { { StbLink::Message::Info, QStringLiteral("Please input a valid MAC address..."), {}, {} } },
        false };
}

StbLink::Message info(const QString &english, const QString &plain = {})
{
    return { StbLink::Message::Info, english, plain, {} };
}

} // namespace

StbLink::StbLink(CommandChannel &channel, const SessionState &session)
    : m_channel(channel), m_session(session)
{
}

// Empty unless there are exactly kFields valid fields. For example, "0a" and "1B" as the first
// fields give an address starting "0A-1B-".
QString StbLink::mac(const QStringList &fields)
{
    if (fields.size() != kFields)
        return {};
    for (const QString &field : fields)
        if (!isMacField(field))
            return {};
    return fields.join(u'-').toUpper();
}

StbLink::Outcome StbLink::connect(const QStringList &fields)
{
    const QString address = mac(fields);
    if (address.isEmpty())
        return invalidInput();
    const CommandResult linked = m_channel.send(m_session.serverBaseAddress,
        Command(QStringLiteral("stbl")).credentials(m_session.user, m_session.password).arg(address));
    // A failed send gives an Error message; the server's refusals below are Info.
    if (!linked.ok)
        return { { { Message::Error, QStringLiteral("communication error..."), {}, {} } }, false };
    if (linked.answer == u"9")
        return { { info(QStringLiteral("MAC address is invalid...")) }, false };
    if (linked.answer == u"0")
        return { { info(QStringLiteral("This STB is already connected with an account...")) }, false };
    // Any answer other than "9", "0", "1" or "2" returns a default Outcome with no messages.
    if (linked.answer != u"1" && linked.answer != u"2")
        return {};
    Outcome outcome;
    outcome.close = true;
    // Two sentences, each translated on its own, with the user name between them.
    Message linkedNow = info(QStringLiteral("This STB is now connected with your account"),
        QStringLiteral(" - ") + m_session.user + QStringLiteral(". "));
    linkedNow.english2 = QStringLiteral(
        "You will need to power off/power on the STB in order for the changes to take effect.");
    outcome.messages.append(linkedNow);
    // The link has already succeeded, so a failed "stbq" still closes, with nothing after the
    // colon.
    const CommandResult expiry = m_channel.send(m_session.serverBaseAddress,
        Command(QStringLiteral("stbq")).credentials(m_session.user, m_session.password).arg(address));
    outcome.messages.append(info(QStringLiteral("Subscription valid until"),
        QStringLiteral(": ") + (expiry.ok ? expiry.answer : QString())));
    return outcome;
}

StbLink::Outcome StbLink::disconnect(const QStringList &fields)
{
    const QString address = mac(fields);
    if (address.isEmpty())
        return invalidInput();
    const CommandResult unlinked = m_channel.send(m_session.serverBaseAddress,
        Command(QStringLiteral("stbu")).credentials(m_session.user, m_session.password).arg(address));
    if (!unlinked.ok)
        return { { { Message::Error, QStringLiteral("communication error..."), {}, {} } }, false };
    if (unlinked.answer == u"9")
        return { { info(QStringLiteral("MAC address is invalid...")) }, false };
    // For unlinking, "0" means another account holds the box, unlike the "already connected" of
    // connect.
    if (unlinked.answer == u"0")
        return { { info(QStringLiteral("This STB is connected with another account...")) }, false };
    // Only "1" closes. Any unexpected answer returns a default Outcome.
    if (unlinked.answer == u"1")
        return { { info(QStringLiteral("Your account is no longer linked to a STB...")) }, true };
    return {};
}
