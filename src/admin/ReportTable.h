#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A statistics file from the report archives: lines of fields. The server's
// files are plain text; the separator is the first of tab, ";", "," and "|"
// that the first line holds (none: one field a line).
struct ReportTable {
    QString name; // the file's name without folder and extension
    QVector<QStringList> rows;

    static ReportTable parse(const QString &name, const QByteArray &text);
};
