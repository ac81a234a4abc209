#pragma once

#include "protocol/Command.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Starting a channel: the request that checks the right to watch and returns
// the stream address, the reading of its answer, and the stepping through
// the list. No widget is involved.
namespace ChannelRequest {

// Added to the day of the year; the server expects the same value.
inline constexpr int kDayTokenOffset = 11;
QString dayToken(const QDate &today);

// "LD", "SD", "HD" for the bandwidth codes "128", "512", "1024"; empty otherwise.
QString qualityLabel(const QString &bandwidth);

// user "|" password "^" current channel "^" channel "^" bandwidth "^" region "^" day token,
// spaces turned into "~"; the caption's "*" mark is not sent.
Command build(const QString &user, const QString &password, const QString &currentChannel,
              const QString &caption, const QString &bandwidth, const QString &region, const QString &token);

struct Answer
{
    enum class Kind { Play, Rejection, AccessDenied, ClockWrong, UpdateRequired };
    Kind kind = Kind::Rejection;
    QString address;     // Play: the stream address
    QString label;       // Play: the quality label
    QString shownText;   // Rejection: the English text to show (translated by the caller)
    QString oneDayPrice; // the price of a one-day subscription, when offered
};

// Reads the server's answer; `bandwidthLabel` is the label of the code that was asked for.
Answer interpret(const QString &answer, const QString &bandwidthLabel);

// The entry ChannelNext / ChannelPrevious start from `selected` (-1: none).
// Stepping skips the catalogue entry and, with parental control active, an entry named "XXX".
int nextIndex(int selected, const QStringList &captions, bool parentalActive);
int previousIndex(int selected, const QStringList &captions, bool parentalActive);

} // namespace ChannelRequest
