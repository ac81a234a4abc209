#pragma once

#include "EduMode.h"
#include "protocol/Command.h"
#include "protocol/FtpTransfer.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The education commands of the command channel and the reading of their
// answers. "credentials" is user name "|" password, as most commands start.
// The opening checks name the entry by identifier then title; the finishing
// commands by title then identifier, as the server expects them.
namespace EduRequest {

// "grep": the learner's points, reputation and validation status.
struct Standing {
    QString points;
    QString reputation;
    QString status;
};
Command standing(const QString &user, const QString &password);
// points "^" reputation "^" status; missing fields are empty.
Standing parseStanding(const QString &answer);

// The mode's list: "stst", "sts3", "sts4" with the three filter texts,
// "sts2" and "sts5" with the credentials only.
struct Filters {
    QString subject = QStringLiteral("ALL");
    QString className = QStringLiteral("ALL");
    QString cost = QStringLiteral("ALL");
    bool all() const;
};
Command list(EduKind kind, const QString &user, const QString &password, const Filters &filters);
// The entry lines, one per text line (blank lines dropped); nullopt for
// the server's "none" page, an answer holding "<BODY>".
std::optional<QStringList> parseList(const QString &answer);

// A line of the list: identifier ": " title. The identifier ends at the
// first ":", the title starts two characters later.
struct Entry {
    QString identifier;
    QString title;
};
std::optional<Entry> parseEntry(const QString &line);

// "dtst".."dts5": deletes the entry at `position` of the unfiltered list.
Command remove(EduKind kind, const QString &user, const QString &password, int position);
// "mdst": may this user see the entry's information (and change it).
Command mayModify(const QString &user, const QString &password, const Entry &entry);
// The information page the browser shows: base "/tin5" identifier "|" title.
QUrl infoAddress(const QString &serverBaseAddress, const Entry &entry);
// A catalogue line's title is the seller's web address, written with or
// without "http://": only an http or https address with a host is opened,
// never a local file or another program's scheme.
std::optional<QUrl> catalogueAddress(const QString &title);

// "tgcr", "tgc3", "tgc4": the entry's cost; 0 when the answer is no number.
Command cost(EduKind kind, const QString &user, const QString &password, const Entry &entry);
int parseCost(const QString &answer);
// "tgc2": "1" when the user has not yet taken part in the poll or contest.
Command firstTime(const QString &user, const QString &password, const Entry &entry);
// "tchr": charges the cost; "insufficient credits..." when refused.
Command charge(const QString &user, const QString &password, const Entry &entry);
// "bytm": buys pieces of a catalogue page ("ok" or "insufficient credits...").
Command buy(
    const QString &user, const QString &password, const Entry &entry, const QString &pageText, int pieces);
// "tdne" with the points, "tdn2" with the poll answers, "tdn3" with the right
// answers, "tdn4" and "tdn5" with nothing after the identifier.
Command finish(
    EduKind kind, const QString &user, const QString &password, const Entry &entry, const QString &result);

// The entries' files on the server host: port 21 of the central server's
// host (shifted like its other ports), anonymous, the user name as password.
FtpTransfer::Options ftpOptions(const QString &serverBaseAddress, const QString &user);

inline const QString kInsufficientCredits = QStringLiteral("insufficient credits...");

} // namespace EduRequest
