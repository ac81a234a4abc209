/*
 * Joins a work folder and a name only when FtpAddress::isSafeName accepts the name and the cleaned
 * path stays directly inside the cleaned folder. It also builds the test and preface file names
 * from a title.
 */
#include "EduPaths.h"

#include "protocol/FtpAddress.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> EduPaths::inFolder(const QString &folder, const QString &name)
{
    if (!FtpAddress::isSafeName(name))
        return std::nullopt;
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(base + u'/' + name);
    // cleanPath resolves nothing else here, but the check is the rule itself.
    if (QFileInfo(path).absolutePath() != QFileInfo(base + QStringLiteral("/x")).absolutePath())
        return std::nullopt;
    return path;
}

QString EduPaths::testFileName(const QString &title)
{
    return title + QStringLiteral(".ini");
}

QString EduPaths::prefaceFileName(const QString &title)
{
    return title + QStringLiteral("_preface.txt");
}
