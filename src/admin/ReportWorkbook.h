#pragma once

#include "ReportTable.h"

#include <QString>
#include <QStringList>
#include <QVector>

// An Excel workbook (.xlsx) written with libxlsxwriter: a first sheet named
// after the report with its title and the choices it was made for, then one
// sheet per statistics file, a cell per field (numbers as numbers). The file
// is written beside its place and renamed over it when complete.
namespace ReportWorkbook {

struct Contents {
    QString title; // "Web Report", "Mobile Report", "Aggregated Report"
    QVector<QPair<QString, QString>> choices; // label, value (translated by the caller)
    QVector<ReportTable> tables;
};

bool write(const QString &path, const Contents &contents, QString *error = nullptr);
// A sheet name Excel accepts: at most 31 characters, none of []:*?/\ and
// not starting or ending with "'"; unique among `taken` (which it joins).
QString sheetName(const QString &wanted, QStringList *taken);

} // namespace ReportWorkbook
