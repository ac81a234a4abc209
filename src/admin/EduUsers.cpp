/*
 * Talks to the server for the administration list: "gsdb" returns one user per line, and "vlus"
 * and "dlus" act on one user named by the identifier before the line's first space. Each request
 * carries the session's user and password, read from SessionState at call time, so a later login
 * is used without rebuilding this object. Identifiers are checked against a small ASCII set before
 * they go into a command.
 */
#include "EduUsers.h"

#include "app/AtomicFile.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

EduUsers::EduUsers(CommandChannel &channel, const SessionState &session)
    : m_channel(channel), m_session(session)
{
}

EduUsers::Listing EduUsers::list(QStringList *lines)
{
    lines->clear();
    const CommandResult sent = m_channel.send(m_session.serverBaseAddress,
        Command(QStringLiteral("gsdb"), u'^').arg(m_session.user).secret(m_session.password));
    if (!sent.ok)
        return Listing::Failed;
    // Normalises line ends: "a\r\nb\r\n\r\n" becomes "a", "b", the trailing empty lines dropped,
    // so a listing with only blank lines counts as Listed and empty.
    QStringList all = sent.answer.split(u'\n');
    for (QString &line : all)
        if (line.endsWith(u'\r'))
            line.chop(1);
    while (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    const QString first = all.value(0);
    // A first line holding "/BODY" means an HTML page came back instead of a list.
    if (first.contains(QStringLiteral("/BODY")))
        return Listing::NoInformation;
    if (first == u"You don't have access to this feature...")
        return Listing::NoAccess;
    *lines = all;
    return Listing::Listed;
}

QString EduUsers::identifier(const QString &line)
{
    // The text up to the first space; a line with no space is taken whole as the identifier.
    return line.section(u' ', 0, 0);
}

bool EduUsers::isIdentifier(const QString &identifier)
{
    // Allows only ASCII letters, digits, ".", "-", "_" and "@"; "jo.doe@x" passes, "jo doe" or any
    // non-ASCII letter fails.
    if (identifier.isEmpty())
        return false;
    for (const QChar c : identifier) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || u == u'.' || u == u'-' || u == u'_' || u == u'@';
        if (!ok)
            return false;
    }
    return true;
}

QString EduUsers::description(const QString &line)
{
    const qsizetype space = line.indexOf(u' ');
    return space < 0 ? QString() : line.mid(space + 1);
}

EduUsers::Answer EduUsers::validate(const QString &line)
{
    return send(QStringLiteral("vlus"), line);
}

EduUsers::Answer EduUsers::remove(const QString &line)
{
    return send(QStringLiteral("dlus"), line);
}

EduUsers::Answer EduUsers::send(const QString &code, const QString &line)
{
    const QString id = identifier(line);
    // An invalid identifier returns the default Answer (ok false, empty text) and sends nothing.
    if (!isIdentifier(id))
        return {};
    const CommandResult sent = m_channel.send(m_session.serverBaseAddress,
        Command(code, u'^').arg(m_session.user).secret(m_session.password).arg(id));
    return { sent.ok, sent.answer };
}

bool EduUsers::exportTo(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return AtomicFile::write(path, bytes);
}
