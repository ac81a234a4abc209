/*
 * Writes report workbooks with libxlsxwriter. write() opens a ".part" file and adds a summary
 * sheet with the bold title in the first cell and label/value pairs from the third row on. It then
 * adds one sheet per ReportTable and renames the finished file over the target. sheetName() keeps
 * each name within Excel's rules, and it keeps names distinct because one `taken` list is shared
 * across the workbook. writeCell() chooses a number or a text cell for each field.
 */
#include "ReportWorkbook.h"

#include <QFile>

#include <cstdio>
#include <xlsxwriter.h>

namespace ReportWorkbook {

namespace {
constexpr int kMaxSheetName = 31;

// Numbers become number cells so that the spreadsheet sums them; anything
// else (dates, names, "12a") stays text exactly as the server wrote it.
bool asNumber(const QString &text, double *value)
{
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() || c == u'.' || c == u'-'))
            return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

void writeCell(lxw_worksheet *sheet, int row, int column, const QString &text)
{
    double number = 0;
    if (asNumber(text, &number))
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), number, nullptr);
    else
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr);
}
} // namespace

QString sheetName(const QString &wanted, QStringList *taken)
{
    QString name;
    for (const QChar c : wanted)
        name += QStringLiteral("[]:*?/\\").contains(c) ? u'_' : c;
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    name.truncate(kMaxSheetName);
    QString unique = name;
    // Names are compared case-insensitively: with "Report" taken, "report" becomes "report (2)". A
    // 31-character name loses its last 4 characters to make room for " (2)".
    for (int n = 2; taken->contains(unique, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(kMaxSheetName - suffix.size()) + suffix;
    }
    taken->append(unique);
    return unique;
}

bool write(const QString &path, const Contents &contents, QString *error)
{
    const QString partial = path + QStringLiteral(".part");
    const QByteArray partialName = QFile::encodeName(partial);
    lxw_workbook *book = workbook_new(partialName.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("cannot create ") + partial;
        return false;
    }
    QStringList taken;
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_worksheet *summary
        = workbook_add_worksheet(book, sheetName(contents.title, &taken).toUtf8().constData());
    worksheet_write_string(summary, 0, 0, contents.title.toUtf8().constData(), bold);
    // Row index 2 is the third row, which leaves a blank row between the title and the choices.
    int row = 2;
    for (const auto &[label, value] : contents.choices) {
        worksheet_write_string(summary, lxw_row_t(row), 0, label.toUtf8().constData(), nullptr);
        writeCell(summary, row++, 1, value);
    }
    for (const ReportTable &table : contents.tables) {
        lxw_worksheet *sheet
            = workbook_add_worksheet(book, sheetName(table.name, &taken).toUtf8().constData());
        for (int r = 0; r < table.rows.size(); ++r)
            for (int c = 0; c < table.rows.at(r).size(); ++c)
                writeCell(sheet, r, c, table.rows.at(r).at(c));
    }
    // workbook_close writes the file and frees the workbook whatever the outcome; on failure the
    // partial file is removed, so no half-written workbook is left behind.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(closed));
        QFile::remove(partial);
        return false;
    }
    // rename() replaces an older report in one step.
    if (std::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot rename ") + partial;
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace ReportWorkbook
