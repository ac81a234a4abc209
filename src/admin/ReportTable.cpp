/*
 * Splits a statistics file's bytes into rows of fields. The text is decoded as UTF-8 and split on
 * "\n", with a trailing "\r" stripped so CRLF files parse the same way. Trailing blank lines are
 * dropped, and the field separator is chosen from the first line.
 */
#include "ReportTable.h"

#include <QFileInfo>

ReportTable ReportTable::parse(const QString &name, const QByteArray &bytes)
{
    ReportTable table;
    table.name = QFileInfo(name).completeBaseName();
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Only trailing empty lines go, so a final newline adds no empty row; blank lines in the
    // middle are kept as rows.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QChar separator;
    const QString first = lines.value(0);
    // The order decides ties: a first line "a,b;c" splits on ";", because ";" is tried before ",".
    for (const QChar candidate : { u'\t', u';', u',', u'|' })
        if (first.contains(candidate)) {
            separator = candidate;
            break;
        }
    table.rows.reserve(lines.size());
    for (const QString &line : lines)
        table.rows.append(separator.isNull() ? QStringList { line } : line.split(separator));
    return table;
}
