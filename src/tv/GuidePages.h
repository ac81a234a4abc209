#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The web pages and the one line of server text around the player: the
// programme guide of a channel or re-run slot, the now-on page of all the
// user's channels, and the most-viewed line.
namespace GuidePages {

// The moment the guide is asked for. For a re-run with a chosen weekday
// (Monday 1 .. Sunday 7) the date moves back to the last such weekday whose
// `hour` has begun (a week back when it is today but later), at hour:01:00.
// Otherwise `now`.
QDateTime guideDate(const QDateTime &now, bool rerun, int weekday, int hour);

// The guide page: "/epg/epg.php?channel=..&day=MMDD&hour=HH&user=..". The
// channel and user name are sent percent-encoded, so that a name cannot add
// keys of its own to the query.
QString guideAddress(const QString &host, const QString &channel, const QDateTime &date, const QString &user);

// The now-on page's channel names: list captions without "@" or ">"; a
// caption with "_" loses its three-character region prefix; joined with ",".
QStringList nowOnChannels(const QStringList &captions);
QString nowOnAddress(const QString &host, bool supportPageShown, int width, const QStringList &channels);

// The text of the most-viewed label for the answer of "/top" (`ok` false
// when the command failed).
QString mostViewedText(bool ok, const QString &answer, const QString &network, bool zelcomEdition);

} // namespace GuidePages
