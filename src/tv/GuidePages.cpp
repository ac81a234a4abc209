/*
 * Builds the guide and now-on page addresses and the most-viewed text from plain values; no widget
 * is touched, so GuidePanel supplies the time, the host and the captions. Every name put into a
 * query is percent-encoded on its own.
 */
#include "GuidePages.h"

#include <QUrl>

namespace GuidePages {

namespace {
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

QDateTime guideDate(const QDateTime &now, bool rerun, int weekday, int hour)
{
    // Live content, or no weekday chosen (0), asks for the guide at the present moment.
    if (!rerun || weekday < 1 || weekday > 7)
        return now;
    // An hour outside 0..23 is clamped: 25 becomes 23, -1 becomes 0.
    hour = qBound(0, hour, 23);
    const int today = now.date().dayOfWeek();
    // Whole days, not 24-hour steps: across a change to summer time a day
    // has 23 hours, and 24 of them back from just after midnight land two
    // dates back.
    QDateTime date = now;
    // With now a Wednesday at 15:20 (dayOfWeek 3): weekday 1 goes 2 days back to Monday; weekday 5
    // goes 7 - (5 - 3) = 5 days back to the last Friday; weekday 3 with hour 18 goes a week back;
    // weekday 3 with hour 15 stays today, since that hour has begun.
    if (weekday == today && hour > now.time().hour())
        date = date.addDays(-7);
    else if (weekday < today)
        date = date.addDays(-(today - weekday));
    else if (weekday > today)
        date = date.addDays(-(7 - (weekday - today)));
    // Minute 1 of the chosen hour; guideAddress reads only the month, day and hour from it.
    date.setTime(QTime(hour, 1, 0));
    return date;
}

QString guideAddress(const QString &host, const QString &channel, const QDateTime &date, const QString &user)
{
    return host + QStringLiteral("/epg/epg.php?channel=") + encoded(channel) + QStringLiteral("&day=")
           + twoDigits(date.date().month()) + twoDigits(date.date().day()) + QStringLiteral("&hour=")
           + twoDigits(date.time().hour()) + QStringLiteral("&user=") + encoded(user);
}

QStringList nowOnChannels(const QStringList &captions)
{
    QStringList names;
    for (const QString &caption : captions) {
        if (caption.contains(u'@') || caption.contains(u'>'))
            continue;
        // The first three characters are dropped whatever they are: "ab_Name" becomes "Name".
        names.append(caption.contains(u'_') ? caption.mid(3) : caption);
    }
    return names;
}

QString nowOnAddress(const QString &host, bool supportPageShown, int width, const QStringList &channels)
{
    // The names are encoded one by one (a comma inside a name too); the commas between them stay.
    QStringList parts;
    for (const QString &channel : channels)
        parts.append(encoded(channel));
    // The Support tab has its own page; the width lets the page fit the advertisement panel.
    return host + (supportPageShown ? QStringLiteral("/channels_show.php") : QStringLiteral("/channels.php"))
           + QStringLiteral("?redirected=true&wsize=") + QString::number(width) + QStringLiteral("&imgr=4&chans=")
           + parts.join(u',');
}

QString mostViewedText(bool ok, const QString &answer, const QString &network, bool zelcomEdition)
{
    // Only one network name, compared case-insensitively, picks the second product name.
    const QString product =
        network.toLower() == u"velmar_edu" ? QStringLiteral("Velmar EDU") : QStringLiteral("Kestrel TV");
    // A failed request shows the plain product name on every network and edition.
    if (!ok)
        return QStringLiteral("Kestrel TV");
    if (answer == u"not available")
        return zelcomEdition ? QStringLiteral("Zelcom Smart TV") : product;
    if (answer.contains(QStringLiteral("Watch live TV from")))
        return product;
    return zelcomEdition ? QStringLiteral("Zelcom Smart TV") : QStringLiteral("Kestrel TV :: Top - ") + answer;
}

} // namespace GuidePages
