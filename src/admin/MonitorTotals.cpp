/*
 * Sums a StatAnswer for the servers monitor: per group the rows, active and offline counts and
 * connections, and over all rows the connections per bit rate and the offline count. Each row's
 * group must be a valid index into the answer's groups, which size the groups vector. Total and
 * Actual Total are taken from the answer's grand total after the rows are counted.
 */
#include "MonitorTotals.h"

MonitorTotals MonitorTotals::of(const StatAnswer &answer)
{
    MonitorTotals totals;
    totals.groups.resize(answer.groups.size());
    int offlineOutsideFirst = 0;
    for (const StatAnswer::Row &row : answer.rows) {
        Group &group = totals.groups[row.group];
        ++group.rows;
        if (row.active())
            ++group.active;
        if (row.offline()) {
            ++group.offline;
            ++totals.offline;
            if (row.group != 0)
                ++offlineOutsideFirst;
        }
        const qint64 cons = row.connections();
        // Only rows with a channel add to their group's connections; the bit-rate sums below count
        // every row whose band matches.
        if (!row.value(StatAnswer::Channel).isEmpty())
            group.connections += cons;
        const QString band = row.value(StatAnswer::Band);
        if (band == u"1024")
            totals.connections1024 += cons;
        else if (band == u"512")
            totals.connections512 += cons;
        else if (band == u"128")
            totals.connections128 += cons;
    }
    totals.total = answer.grandTotal;
    const qint64 groupCount = answer.groups.size();
    const qint64 firstRows = totals.groups.isEmpty() ? 0 : totals.groups.first().rows;
    // Example: grand total 10, three groups, first group 2 rows, one offline row outside it: 10 +
    // 1 - 2 × (3 - 1) = 7. With no groups both the rows and the factor are zero.
    totals.actualTotal = answer.grandTotal + offlineOutsideFirst - firstRows * (groupCount - 1);
    return totals;
}

QString MonitorTotals::channelHeading(const QString &channel, const Group &group)
{
    return channel + QStringLiteral(" (%1/%2)").arg(group.offline).arg(group.active);
}
