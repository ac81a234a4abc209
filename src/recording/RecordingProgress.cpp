/*
 * Formats a recording's elapsed time and size with integer arithmetic only.
 */
#include "RecordingProgress.h"

namespace RecordingProgress {

QString text(int64_t elapsedSeconds, uint64_t bytes)
{
    // Negative elapsed time shows as 0:00:00.
    const int64_t s = elapsedSeconds < 0 ? 0 : elapsedSeconds;
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(s / 3600)
                             .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0'));
    // Whole tenths, counted in integers: the figure never depends on the locale.
    const uint64_t tenthsOfMb = bytes / 100000;
    QString size;
    // Below 1000 MB the size has one decimal: 12,345,678 bytes give 123 tenths, "12.3 MB"; from
    // there two decimals of GB, 1,234,567,890 bytes giving "1.23 GB".
    if (tenthsOfMb < 10000)
        size = QStringLiteral("%1.%2 MB").arg(tenthsOfMb / 10).arg(tenthsOfMb % 10);
    else
        size = QStringLiteral("%1.%2 GB").arg(bytes / 1000000000).arg((bytes / 10000000) % 100, 2, 10, QLatin1Char('0'));
    return time + QStringLiteral(", ") + size;
}

} // namespace RecordingProgress
