#pragma once

#include "ReportWorkbook.h"

#include <QString>
#include <QUrl>

class HttpTransport;

// The Excel Reporting Facility without its window: the compressed statistics
// downloaded from the server host's port 81 ("/webm", "/mobm", "/aggr"),
// unpacked into the data folder's "temp" folder, and a workbook made of them
// in the same folder. Also the addresses of "Map" and "Last 10000".
class ExcelReport
{
public:
    enum class Kind { Web, Mobile, Aggregated };
    enum class Outcome { Written, DownloadFailed, ArchiveRefused, WriteFailed };
    struct Result
    {
        Outcome outcome = Outcome::DownloadFailed;
        QString path;  // the workbook, when written
        QString error; // for logs
    };

    ExcelReport(HttpTransport &transport, QString dataFolder);

    // Blocks until done: the caller runs it off the window's thread.
    Result make(Kind kind, const QString &baseAddress, const QVector<QPair<QString, QString>> &choices);

    static QString title(Kind kind);   // "Web Report", ...
    static QString path(Kind kind);    // "/webm", ...
    // The halcyon service's map of users for a platform, month and year.
    static QUrl mapPage(const QString &halcyonBase, const QString &platform, const QString &month,
                        const QString &year);
    // Google Maps showing the server's user locations: q = base + "/mloc" + a number below 9999.
    static QUrl lastLocations(const QString &baseAddress, int number);

private:
    HttpTransport &m_transport;
    QString m_dataFolder;
};
