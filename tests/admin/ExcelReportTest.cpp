/*
 * Tests ExcelReport, which downloads a ZIP of statistics, unpacks it through ReportArchive under
 * the data folder, and writes a workbook with one sheet per table after a summary sheet. zipOf
 * builds archives with libzip and keeps every entry name exactly as given, including parent
 * references and backslashes. ReportServer records each URL and either returns its set body or
 * fails. readBack loads the result with Python's openpyxl, so cell positions and numeric types are
 * checked by an independent reader.
 */
#include "admin/ExcelReport.h"

#include "admin/ReportArchive.h"
#include "protocol/HttpTransport.h"
#include "support/TempDir.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>
#include <optional>
#include <zip.h>

namespace {

// A ZIP archive made by libzip itself, names taken exactly as given.
QByteArray zipOf(const QVector<QPair<QString, QByteArray>> &entries)
{
    TempDir dir;
    const QByteArray path = QFile::encodeName(dir.file(QStringLiteral("a.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto &[name, content] : entries) {
        // libzip copies nothing: the bytes must live until zip_close.
        zip_source_t *source
            = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0)
            << name.toStdString();
    }
    // The archive is written to disk only at zip_close, which is why the file is read only after
    // it.
    EXPECT_EQ(zip_close(archive), 0);
    return dir.read(QStringLiteral("a.zip"));
}

class ReportServer : public HttpTransport {
public:
    QByteArrayList urls;
    // An empty optional makes the download fail. Any set bytes, even bytes that are not a ZIP, are
    // returned as a successful answer.
    std::optional<QByteArray> body;
    HttpResult get(const QByteArray &url) override
    {
        urls.append(url);
        if (!body)
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, *body, {} };
    }
};

// Every cell of a workbook as openpyxl reads it: "sheet!A1 type value".
QStringList readBack(const QString &path)
{
    QProcess python;
    // The system's Python, where the Debian package puts openpyxl.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, openpyxl\n"
                           "book = openpyxl.load_workbook(sys.argv[1])\n"
                           "for sheet in book.worksheets:\n"
                           "    for row in sheet.iter_rows():\n"
                           "        for cell in row:\n"
                           "            if cell.value is not None:\n"
                           "                print(f'{sheet.title}!{cell.coordinate} "
                           "{type(cell.value).__name__} {cell.value}')\n"),
            path });
    EXPECT_TRUE(python.waitForFinished(30000));
    // The script's stderr is attached so a missing module or unreadable workbook shows its Python
    // error.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The request goes to the given host on the given port plus one, with the kind's path: 18080
// becomes 18081 with "webm". Entries are unpacked under "temp/webm" with their folders, and no
// ".part" file may remain beside the workbook. Numeric text becomes int or float, so "12" is int
// and "7.5" is float. Mixed text such as "Sport 2" stays a string. Both ";" and tab work as
// separators.
TEST(ExcelReport, TheServersStatisticsBecomeSheetsOfAWorkbook)
{
    TempDir data;
    ReportServer server;
    server.body = zipOf({ { QStringLiteral("web/"), {} },
        { QStringLiteral("web/Channels.csv"), "Channel;Views\r\nNews;12\r\nSport 2;7.5\r\n" },
        { QStringLiteral("summary.txt"), "Total\t19.5\n" } });
    ExcelReport report(server, data.path());
    ExcelReport::Selection selection;
    selection.summary = { { QStringLiteral("Year"), QStringLiteral("2014") },
        { QStringLiteral("Platform"), QStringLiteral("All") } };
    const ExcelReport::Result result
        = report.make(ExcelReport::Kind::Web, QStringLiteral("http://127.0.0.1:18080"), selection);
    EXPECT_EQ(server.urls, QByteArrayList { "http://127.0.0.1:18081/webm" });
    ASSERT_EQ(result.outcome, ExcelReport::Outcome::Written) << result.error.toStdString();
    EXPECT_EQ(result.path, data.file(QStringLiteral("temp/Web Report.xlsx")));
    EXPECT_FALSE(QFile::exists(result.path + QStringLiteral(".part")));
    EXPECT_EQ(data.read(QStringLiteral("temp/webm/web/Channels.csv")),
        "Channel;Views\r\nNews;12\r\nSport 2;7.5\r\n");

    const QStringList cells = readBack(result.path);
    const QStringList expected { "Web Report!A1 str Web Report", "Web Report!A3 str Year",
        "Web Report!B3 int 2014", "Web Report!A4 str Platform", "Web Report!B4 str All",
        "Channels!A1 str Channel", "Channels!B1 str Views", "Channels!A2 str News", "Channels!B2 int 12",
        "Channels!A3 str Sport 2", "Channels!B3 float 7.5", "summary!A1 str Total", "summary!B1 float 19.5" };
    // Joining both lists into one string gives a readable line-by-line diff on failure.
    EXPECT_EQ(cells.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST(ExcelReport, ArchivesWithNamesOutsideTheirFolderAreRefused)
{
    // These cover parent references, absolute paths, backslash separators and a drive letter.
    const char *hostile[] = { "../evil.txt", "/tmp/evil-absolute.txt", "a/../../evil.txt", "..\\evil.txt",
        "C:\\evil.txt", "a\\..\\..\\evil.txt", ".." };
    for (const char *name : hostile) {
        EXPECT_FALSE(ReportArchive::isSafeName(QString::fromLatin1(name))) << name;
        TempDir data;
        const QString folder = data.file(QStringLiteral("temp/webm"));
        QDir().mkpath(folder);
        // The good entry comes first: nothing at all may be written.
        const QByteArray archive
            = zipOf({ { QStringLiteral("good.txt"), "1" }, { QString::fromLatin1(name), "x" } });
        // Extraction must refuse the whole archive before writing anything, even the valid entry
        // that comes first.
        const ReportArchive::Result result = ReportArchive::extract(archive, folder);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << name;
        EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("temp/evil.txt"))));
        EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("evil.txt"))));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil-absolute.txt")));
    // Only a whole ".." segment is rejected: "..data" and "x..y.csv" pass.
    EXPECT_TRUE(ReportArchive::isSafeName(QStringLiteral("web/..data/x..y.csv")));

    TempDir data;
    ReportServer server;
    ExcelReport report(server, data.path());
    server.body = zipOf({ { QStringLiteral("../evil.txt"), "x" } });
    EXPECT_EQ(report.make(ExcelReport::Kind::Mobile, QStringLiteral("http://h"), {}).outcome,
        ExcelReport::Outcome::ArchiveRefused);
    server.body = QByteArray("<html>Not Found</html>");
    EXPECT_EQ(report.make(ExcelReport::Kind::Aggregated, QStringLiteral("http://h"), {}).outcome,
        ExcelReport::Outcome::ArchiveRefused);
    server.body.reset();
    EXPECT_EQ(report.make(ExcelReport::Kind::Web, QStringLiteral("http://h"), {}).outcome,
        ExcelReport::Outcome::DownloadFailed);
    EXPECT_EQ(server.urls.at(0), "http://h:81/mobm");
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("temp/Mobile Report.xlsx"))));
}

// select keeps only the files named for the chosen year and zero-padded month, so month "3" picks
// the two files ending in "-03". It then filters rows by content and platform and always keeps the
// header row. The aggregated file's lines, with platform "All", still survive an "Android" filter.
// "_Alpha" selects the Alpha line.
TEST(ExcelReport, TheChosenMonthContentAndPlatform)
{
    const QByteArray header = "date,content,platform,views\r\n";
    const QStringList files { "web-2014-02.csv", "web-2014-03.csv", "aggregated-2014-03.csv" };
    const QVector<ReportTable> tables { ReportTable::parse(
                                            files.at(0), header + "2014-02-01,News,Android,1\r\n"),
        ReportTable::parse(files.at(1),
            header
                + "2014-03-01,News,Android,2\r\n2014-03-01,Sport,Android,3\r\n"
                  "2014-03-01,News,Desktop Browser,4\r\n"),
        ReportTable::parse(files.at(2), header + "2014-03-01,News,All,6\r\n2014-03-01,Alpha,All,7\r\n") };
    const struct {
        QString content, platform;
        QStringList views; // per chosen file, the "views" of the lines kept
    } cases[] = {
        { "", "All", { "2 3 4", "6 7" } },
        { "News", "All", { "2 4", "6" } },
        { "News", "Android", { "2", "6" } },
        { "_Alpha", "Desktop Browser", { "", "7" } },
    };
    for (const auto &c : cases) {
        ExcelReport::Selection selection;
        selection.year = QStringLiteral("2014");
        selection.month = QStringLiteral("3");
        selection.content = c.content;
        selection.platform = c.platform;
        const QVector<ReportTable> chosen = ExcelReport::select(tables, files, selection);
        QStringList views;
        for (const ReportTable &table : chosen) {
            EXPECT_EQ(table.rows.first().value(3), u"views");
            QStringList kept;
            for (int r = 1; r < table.rows.size(); ++r)
                kept.append(table.rows.at(r).value(3));
            views.append(kept.join(u' '));
        }
        EXPECT_EQ(views, c.views) << c.content.toStdString() << " " << c.platform.toStdString();
    }
    // A month the archive does not name: every file.
    ExcelReport::Selection other;
    other.year = QStringLiteral("2011");
    other.month = QStringLiteral("1");
    // When no file names the chosen month, all three files come back unfiltered.
    EXPECT_EQ(ExcelReport::select(tables, files, other).size(), 3);
}

} // namespace
