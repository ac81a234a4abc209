#pragma once

#include "protocol/Command.h"

#include <QString>
#include <QStringList>

// The comment thread of one subject as the server speaks it: the requests
// for the thread, a new comment and a report, and the reading of their
// answers. The subject travels as it is; comment texts travel in the 6-bit
// hand-off encoding, so that spaces, "|" and "^" arrive intact.
namespace CommentThread {

// What the server answers for a subject nobody has commented on yet, and its
// Romanian form; neither can be reported.
inline const QString kPlaceholder = QStringLiteral("You can be the first one to comment on this material!");
inline const QString kPlaceholderRomanian = QStringLiteral("Poti fi primul care comenteaza acest material!");
// The answer to a comment refused for its language.
inline const QString kRefused = QStringLiteral("access denied...");

Command threadRequest(const QString &user, const QString &password, const QString &subject);
Command sendRequest(
    const QString &user, const QString &password, const QString &subject, const QString &text);
Command reportRequest(
    const QString &user, const QString &password, const QString &subject, const QString &entry);
Command countRequest(const QString &user, const QString &password, const QString &subject);

// The lines of a thread answer, oldest first. Each comment ends with a line
// break (CR LF, LF or CR); the empty line after the last break is no comment,
// but a last comment without a break of its own is kept.
QStringList lines(const QString &answer);

// An entry may be reported unless it is blank or the server's placeholder.
bool isReportable(const QString &entry);

// Whether the answer to a new comment refuses it (and ends the session).
bool isRefusal(const QString &answer);

} // namespace CommentThread
