#pragma once

#include "protocol/Command.h"

#include <QString>

// The video-on-demand requests and the reading of their answers: asking for
// or buying a title ("vode"/"voda"), and on the education networks the title
// information ("advi") and a grade ("advr").
namespace VodRequest {

inline const QString kUnavailable = QStringLiteral("The content is temporarely unavailable...");
inline const QString kInsufficientAnswer = QStringLiteral("@insufficient credits...");
inline const QString kInsufficientMessage = QStringLiteral(
    "You don't have sufficient credits to view this material. Please charge your account...");
inline const QString kAccessDenied = QStringLiteral("access denied...");
inline const QString kDisconnected = QStringLiteral(
    "You have been disconnected because someone else is using your account on another computer...");
inline const QString kCreditsQuestion
    = QStringLiteral("credits are required to view this material. Continue?");

// code user "|" password "^" current channel "^" title "^" bandwidth, every
// space of the request turned into "~"; "voda" buys, "vode" asks.
Command build(bool buy, const QString &user, const QString &password, const QString &currentChannel,
    const QString &title, const QString &bandwidth);

struct Answer {
    enum class Kind {
        Play, // `address` is the title's stream address
        Buy, // `price` credits are asked for the title
        InsufficientCredits, // the balance does not cover the price
        AccessDenied, // the account is used elsewhere
        Refusal, // `text` is shown as it came (or the unavailable text)
    };
    Kind kind = Kind::Refusal;
    QString address;
    QString price;
    QString text;
};
// Reads an answer by what it holds, not by its first letter alone: only a
// playable stream address plays, only "@" and a whole number asks to buy. A
// failed request, an empty answer, a lone "@" or a price that is no number
// read as the unavailable text; any other text is the server's refusal.
Answer interpret(bool ok, const QString &answer);

// "advi" user "|" password "|" title; the title travels as it is.
Command titleInfo(const QString &user, const QString &password, const QString &title);
// "advr" user "|" password "|" title "|" grade.
Command rating(const QString &user, const QString &password, const QString &title, const QString &grade);

struct TitleInfo {
    QString views;
    QString rating; // one decimal, or empty before the first grade
    QString rated; // "0": this account has not graded the title yet
    bool operator==(const TitleInfo &) const = default;
};
// views "^" rating "^" rated-flag; a failed request leaves every value empty.
TitleInfo readTitleInfo(bool ok, const QString &answer);
// The strip's text: "Views: 12; Rated: 4.5", an empty rating shown as "n/a".
// `viewsWord` and `ratedWord` are the translated words.
QString barText(const TitleInfo &info, const QString &viewsWord, const QString &ratedWord);
// The strip offers "Rate this video" only while the account has not rated the title.
bool offersRating(const TitleInfo &info);

// Education networks: the network's name, lower-cased, holds "_edu".
bool isEduNetwork(const QString &networkName);

} // namespace VodRequest
