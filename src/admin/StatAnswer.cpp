/*
 * Parses the "stat" answer, split on "_", into counters, group names, rows and a grand total. Each
 * count is checked to be a whole number of zero or more. All lengths are checked before any field
 * is taken. Any failure returns a refused answer whose error text is meant for the log, with ok
 * left false. Rows point to their group by index into groups.
 */
#include "StatAnswer.h"

namespace {

// Accepts only a whole number of zero or more. An empty text fails, because toLongLong reports it
// as no number.
bool isCount(const QString &text, qint64 *value)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < 0)
        return false;
    *value = number;
    return true;
}

// ok stays false and only error is set.
StatAnswer refused(const QString &why)
{
    StatAnswer answer;
    answer.error = why;
    return answer;
}

} // namespace

qint64 StatAnswer::Row::connections() const
{
    // A missing or empty Cons field reads as 0.
    return values.value(Cons).toLongLong();
}

const QStringList &StatAnswer::counterNames()
{
    static const QStringList names { QStringLiteral("Uptime"), QStringLiteral("New Accounts"),
        QStringLiteral("Updated Profiles"), QStringLiteral("Logins"), QStringLiteral("Channel Changes"),
        QStringLiteral("Live Requests"), QStringLiteral("Re-Run Requests"), QStringLiteral("VOD Requests"),
        QStringLiteral("Password Recoveries"), QStringLiteral("Charge"), QStringLiteral("Windows Desktop"),
        QStringLiteral("Windows Mobile"), QStringLiteral("Linux"), QStringLiteral("Mac"),
        QStringLiteral("STB"), QStringLiteral("Browser"), QStringLiteral("VOIP mins"),
        QStringLiteral("Ads Views"), QStringLiteral("Ads Clicks") };
    return names;
}

StatAnswer StatAnswer::parse(const QString &text)
{
    const QStringList fields = text.split(u'_');
    qint64 rowCount = 0;
    if (!isCount(fields.value(0), &rowCount))
        return refused(QStringLiteral("the row count is no number"));
    qsizetype at = 1;
    // The row count, 19 counters and the group count need at least 21 fields.
    if (fields.size() < at + kCounterCount + 1)
        return refused(QStringLiteral("short answer: counters"));
    StatAnswer answer;
    answer.counterValues = fields.mid(at, kCounterCount);
    at += kCounterCount;
    qint64 groupCount = 0;
    if (!isCount(fields.value(at), &groupCount) || groupCount > kMaxGroups)
        return refused(QStringLiteral("the group count is no number from 0 to 7"));
    ++at;
    // Every count is checked against what is there before anything is taken,
    // so a huge row count in a short answer costs nothing.
    const qint64 needed = at + groupCount + rowCount * kRowFields + 1;
    if (rowCount > fields.size() || needed > fields.size())
        return refused(QStringLiteral("short answer: %1 fields of %2").arg(fields.size()).arg(needed));
    answer.groups = fields.mid(at, groupCount);
    at += groupCount;
    answer.rows.reserve(rowCount);
    for (qint64 r = 0; r < rowCount; ++r, at += kRowFields) {
        Row row;
        // With duplicate group names, indexOf picks the first, so those rows all go to the first
        // group's grid.
        row.group = answer.groups.indexOf(fields.at(at));
        if (row.group < 0)
            return refused(QStringLiteral("row %1 names an unknown group").arg(r + 1));
        // The length check above guarantees all ColumnCount values exist, so at(Cons) is in range.
        row.values = fields.mid(at + 1, ColumnCount);
        qint64 cons = 0;
        const QString &consText = row.values.at(Cons);
        // An empty Cons is allowed and counts as 0.
        if (!consText.isEmpty() && !isCount(consText, &cons))
            return refused(QStringLiteral("row %1: connections are no number").arg(r + 1));
        answer.rows.append(std::move(row));
    }
    // The rest of the answer is the grand total, "_" and all.
    answer.grandTotalText = fields.mid(at).join(u'_');
    // Extra fields joined back with "_" do not read as a number, so an answer with trailing fields
    // is refused here.
    if (!isCount(answer.grandTotalText, &answer.grandTotal))
        return refused(QStringLiteral("the grand total is no number"));
    answer.ok = true;
    return answer;
}
