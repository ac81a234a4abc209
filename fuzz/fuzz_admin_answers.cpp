/*
 * Feeds one input through three kinds of admin parsing and traps on any broken rule. A "stat"
 * answer that parses must respect the group and counter limits, and its totals must account for
 * every row exactly once, with sane per-group counts. A refused answer may hold no rows. Each line
 * is also tried as an archive entry name, and the raw bytes as a report file.
 */
#include "admin/MonitorTotals.h"
#include "admin/ReportArchive.h"
#include "admin/ReportTable.h"
#include "admin/StatAnswer.h"

#include <QString>

// Any text a server may send to "stat", and any statistics file or entry
// name of a report archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The raw bytes stay for the report table; the decoded text is for the answer and name checks.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const StatAnswer answer = StatAnswer::parse(text);
    if (answer.ok) {
        if (answer.groups.size() > StatAnswer::kMaxGroups
            || answer.counterValues.size() != StatAnswer::kCounterCount)
            __builtin_trap();
        // Summing the per-group row counts back to the answer's row count proves each row was
        // counted in exactly one group.
        const MonitorTotals totals = MonitorTotals::of(answer);
        if (totals.groups.size() != answer.groups.size())
            __builtin_trap();
        qsizetype rows = 0;
        for (const MonitorTotals::Group &group : totals.groups) {
            rows += group.rows;
            // Offline can never exceed active, and active can never exceed the rows of its group.
            if (group.offline > group.active || group.active > group.rows || group.connections < 0)
                __builtin_trap();
        }
        if (rows != answer.rows.size())
            __builtin_trap();
        for (const StatAnswer::Row &row : answer.rows)
            if (row.values.size() != StatAnswer::ColumnCount || row.group < 0
                || row.group >= answer.groups.size())
                __builtin_trap();
    } else if (!answer.rows.isEmpty()) {
        // A refused answer must not leave rows behind.
        __builtin_trap();
    }

    // Any line accepted as a safe name must be neither absolute nor climb out with a ".." segment.
    for (const QString &line : text.split(u'\n')) {
        if (ReportArchive::isSafeName(line)
            && (line.startsWith(u'/') || line.split(u'/').contains(QStringLiteral(".."))))
            __builtin_trap();
    }
    // The file name is fixed; only the contents vary.
    const ReportTable table = ReportTable::parse(QStringLiteral("f.csv"), bytes);
    for (const QStringList &row : table.rows)
        if (row.isEmpty())
            __builtin_trap();
    return 0;
}
