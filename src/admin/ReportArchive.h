#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The compressed statistics the server sends for the Excel reports (a ZIP
// archive), unpacked with libzip. Before anything is written every entry's
// name is checked: an archive with an absolute name ("/x", "\x", "C:x") or a
// ".." step anywhere is refused as a whole, so nothing lands outside the
// folder it is unpacked into. Each file is written whole.
namespace ReportArchive {

struct Result {
    bool ok = false;
    QStringList files; // paths relative to the folder, "/"-separated, in archive order
    QString error; // why the archive was refused (for logs)
};

Result extract(const QByteArray &archive, const QString &folder);
// The check applied to each entry's name ("\" counts as "/").
bool isSafeName(const QString &name);

} // namespace ReportArchive
