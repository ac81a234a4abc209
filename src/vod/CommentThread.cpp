/*
 * Builds the four comment commands, each of its verb, the credentials and the subject, with texts
 * and entries hand-off encoded, and reads the thread, refusal and reportable entries from the
 * server's answers.
 */
#include "CommentThread.h"

#include "app/LoginLogic.h"

namespace CommentThread {

Command threadRequest(const QString &user, const QString &password, const QString &subject)
{
    return Command(QStringLiteral("cmnt")).credentials(user, password).arg(subject);
}

Command sendRequest(const QString &user, const QString &password, const QString &subject, const QString &text)
{
    return Command(QStringLiteral("cmta"))
        .credentials(user, password)
        .arg(subject)
        .arg(LoginLogic::handOffEncode(text));
}

Command reportRequest(
    const QString &user, const QString &password, const QString &subject, const QString &entry)
{
    return Command(QStringLiteral("cmtr"))
        .credentials(user, password)
        .arg(subject)
        .arg(LoginLogic::handOffEncode(entry));
}

Command countRequest(const QString &user, const QString &password, const QString &subject)
{
    return Command(QStringLiteral("cmtc")).credentials(user, password).arg(subject);
}

QStringList lines(const QString &answer)
{
    if (answer.isEmpty())
        return {};
    QString text = answer;
    // CR LF is folded first so it counts as one break: "a\r\nb\r\n" gives "a\nb\n", then ["a",
    // "b", ""], then ["a", "b"].
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // An answer of only "\n" splits into two empty strings and keeps one, so it shows one empty
    // line.
    QStringList result = text.split(u'\n');
    // Only the empty remainder after the final break goes: a server that
    // leaves the break off the newest comment still shows it.
    if (result.size() > 1 && result.last().isEmpty())
        result.removeLast();
    return result;
}

bool isReportable(const QString &entry)
{
    const QString text = entry.trimmed();
    // Both placeholders are compared after trimming, so spaces around them still match.
    return !text.isEmpty() && text != kPlaceholder && text != kPlaceholderRomanian;
}

bool isRefusal(const QString &answer)
{
    return answer.trimmed() == kRefused;
}

} // namespace CommentThread
