/*
 * Turns an entry into a line of nine "|"-joined fields and back. parse refuses a line with a wrong
 * field count, an unreadable number or an unreadable flag. Flags are written as "-1" or "0" but
 * are also read from True/False or any integer.
 */
#include "SchedulerEntry.h"

#include <QStringList>

namespace {
QString flag(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

std::optional<bool> readFlag(const QString &text)
{
    // True and False are matched in any case; any other text must be an integer, and every nonzero
    // value, "-1" or "1", means yes.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value != 0;
}
} // namespace

QString SchedulerEntry::toLine() const
{
    return QStringList { QString::number(year), QString::number(month), QString::number(day),
        QString::number(hour), QString::number(minute), duration, channel, flag(deleteAfter), flag(shutdown) }
        .join(u'|');
}

std::optional<SchedulerEntry> SchedulerEntry::parse(const QString &line)
{
    const QStringList f = line.split(u'|');
    if (f.size() != 9)
        return std::nullopt;
    SchedulerEntry e;
    int *numbers[] = { &e.year, &e.month, &e.day, &e.hour, &e.minute };
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        *numbers[i] = f[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Duration and channel are kept exactly as stored, untrimmed.
    e.duration = f[5];
    e.channel = f[6];
    const auto deleteAfter = readFlag(f[7].trimmed());
    const auto shutdown = readFlag(f[8].trimmed());
    if (!deleteAfter || !shutdown)
        return std::nullopt;
    e.deleteAfter = *deleteAfter;
    e.shutdown = *shutdown;
    return e;
}

QDateTime SchedulerEntry::due() const
{
    // An impossible date such as month 2, day 30 gives an invalid QDate and so an invalid
    // QDateTime.
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

std::optional<int> SchedulerEntry::durationMinutes() const
{
    bool ok = false;
    // "45 " gives 45; an empty text or "45m" gives nullopt.
    const int minutes = duration.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return minutes;
}

QString SchedulerEntry::listText() const
{
    // Month, day, hour and minute are padded to two digits (3 shows as "03") and the year is not;
    // the last arg fills %6 with the duration and %7 with the channel.
    return QStringLiteral("%1-%2-%3 %4:%5  %6 min  %7")
        .arg(year)
        .arg(month, 2, 10, QChar(u'0'))
        .arg(day, 2, 10, QChar(u'0'))
        .arg(hour, 2, 10, QChar(u'0'))
        .arg(minute, 2, 10, QChar(u'0'))
        .arg(duration, channel);
}
