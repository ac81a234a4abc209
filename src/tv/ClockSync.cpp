/*
 * Turns the time service's comma-separated answer into a local date and time, or into nothing when
 * a field is missing, is not a number, or the six values make no valid date.
 */
#include "ClockSync.h"

#include <QStringList>

namespace ClockSync {

std::optional<QDateTime> parse(const QString &answer)
{
    const QStringList parts = answer.split(u',');
    if (parts.size() < 6)
        return std::nullopt;
    // The sixth field runs to the end, less its last character.
    const QString second = parts.mid(5).join(u',').chopped(qMin<qsizetype>(1, parts.mid(5).join(u',').size()));
    int values[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = (i < 5 ? parts[i] : second).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QDateTime time(QDate(values[0], values[1], values[2]), QTime(values[3], values[4], values[5]));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace ClockSync
