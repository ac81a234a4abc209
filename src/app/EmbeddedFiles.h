#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

// The files the client carries inside itself and writes out into the data
// folder when they are missing. The SIP user agent and the compression
// library that sit beside the program on other platforms are linked libraries
// here (liblinphone, libzip), so nothing is written into the program folder.
namespace EmbeddedFiles {

struct File
{
    QString resource; // embedded name
    QString target;   // path relative to the data folder
};

// In the order they are written.
const QVector<File> &dataFolderFiles();

// Writes the embedded file `resource` to `targetPath`, replacing any file there.
bool ExtractRes(const QString &resource, const QString &targetPath, QString *error = nullptr);

// Writes each missing file of dataFolderFiles(); the first failure ends the
// list (the rest are tried again at the next start). Returns the names written.
QStringList writeMissing(const QString &dataFolder);

QByteArray contents(const QString &resource);

} // namespace EmbeddedFiles
