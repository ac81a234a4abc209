/*
 * Reads files compiled into the program's Qt resources under ":/exefile/" and copies them into the
 * data folder. contents() returns one file's bytes, ExtractRes() writes one to a path through
 * AtomicFile, and writeMissing() walks dataFolderFiles() in its order and extracts each target
 * that does not yet exist.
 */
#include "EmbeddedFiles.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

// Runs before every lookup of an embedded file, so the ":/exefile/" paths resolve whichever entry
// point is called first.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace EmbeddedFiles {

const QVector<File> &dataFolderFiles()
{
    static const QVector<File> files = {
        {QStringLiteral("lang"), QStringLiteral("kestreltv.lng")},
        {QStringLiteral("busy"), QStringLiteral("busy.mp3")},
        {QStringLiteral("calling"), QStringLiteral("calling.mp3")},
        {QStringLiteral("hangup"), QStringLiteral("hangup.mp3")},
        {QStringLiteral("pickup"), QStringLiteral("pickup.mp3")},
        {QStringLiteral("welcome"), QStringLiteral("welcome.mp3")},
        {QStringLiteral("profile"), QStringLiteral("profile.prx")},
        {QStringLiteral("default"), QStringLiteral("thumbs/default.bmp")},
        {QStringLiteral("kestrelicon"), QStringLiteral("kestrelicon.ico")},
        {QStringLiteral("zelcomicon"), QStringLiteral("zelcomicon.ico")},
        {QStringLiteral("profile0"), QStringLiteral("profile0.prx")},
        {QStringLiteral("profile1"), QStringLiteral("profile1.prx")},
    };
    return files;
}

// An empty array means either that no embedded file has this name or that the file is empty;
// callers cannot tell these apart.
QByteArray contents(const QString &resource)
{
    initResources();
    QFile file(QStringLiteral(":/exefile/") + resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reads the whole embedded file into memory and hands it to AtomicFile::write, which reports its
// own failures through error. A missing resource sets the message here instead.
bool ExtractRes(const QString &resource, const QString &targetPath, QString *error)
{
    initResources();
    QFile file(QStringLiteral(":/exefile/") + resource);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no embedded file named ") + resource;
        return false;
    }
    return AtomicFile::write(targetPath, file.readAll(), error);
}

// dataFolder is joined to each target with no separator, so it must end in '/'. Existing files are
// never overwritten, so files already in the folder stay as they are.
QStringList writeMissing(const QString &dataFolder)
{
    QStringList written;
    for (const File &file : dataFolderFiles()) {
        const QString target = dataFolder + file.target;
        if (QFileInfo::exists(target))
            continue;
        // A failed extraction ends the loop: files after it are not tried and are not in the
        // returned list.
        if (!ExtractRes(file.resource, target))
            break;
        written.append(file.target);
    }
    return written;
}

} // namespace EmbeddedFiles
