#pragma once

#include "ReportWorkbook.h"

#include <QString>
#include <QUrl>

class HttpTransport;

// The Excel Reporting Facility without its window: the compressed statistics
// downloaded from the server host's port 81 ("/webm", "/mobm", "/aggr"),
// unpacked into the data folder's "temp" folder, and a workbook made of them
// in the same folder. Also the addresses of "Map" and "Last 10000".
class ExcelReport {
public:
    enum class Kind { Web, Mobile, Aggregated };
    enum class Outcome { Written, DownloadFailed, ArchiveRefused, WriteFailed };
    struct Result {
        Outcome outcome = Outcome::DownloadFailed;
        QString path; // the workbook, when written
        QString error; // for logs
    };

    // What the report is made for. The archive holds the statistics of many
    // months: files whose name carries the chosen "year-month" are taken (all
    // files when none does), and in files with "content" or "platform"
    // columns only the chosen content and platform's lines stay ("All" and
    // an empty choice keep every line; a line for "All" platforms stays for any).
    struct Selection {
        QString year;
        QString month;
        QString content; // a content entry ("_" + title for a title), empty for all
        QString platform; // "All", "Android", ...
        QVector<QPair<QString, QString>> summary; // label, value for the first sheet
    };

    ExcelReport(HttpTransport &transport, QString dataFolder);

    // Blocks until done: the caller runs it off the window's thread.
    Result make(Kind kind, const QString &baseAddress, const Selection &selection);
    // The files and lines of the selection (the step between unpacking and writing).
    static QVector<ReportTable> select(
        const QVector<ReportTable> &tables, const QStringList &files, const Selection &selection);

    static QString title(Kind kind); // "Web Report", ...
    static QString path(Kind kind); // "/webm", ...
    // The halcyon service's map of users for a platform, month and year.
    static QUrl mapPage(
        const QString &halcyonBase, const QString &platform, const QString &month, const QString &year);
    // Google Maps showing the server's user locations: q = base + "/mloc" + a number below 9999.
    static QUrl lastLocations(const QString &baseAddress, int number);

private:
    HttpTransport &m_transport;
    QString m_dataFolder;
};
