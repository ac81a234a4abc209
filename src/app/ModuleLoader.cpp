#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Set by the build from the install layout (bin -> lib/kestreltv).
#ifndef KTV_INSTALLED_MODULE_DIR
#define KTV_INSTALLED_MODULE_DIR "../lib/kestreltv"
#endif

namespace {

QString moduleFolderFor(const QString &programFolder)
{
    // ktvnet.so is the module every run loads first (the sign-in needs it).
    if (QFileInfo::exists(programFolder + QStringLiteral("ktvnet.so")))
        return programFolder;
    return QDir::cleanPath(programFolder + QStringLiteral(KTV_INSTALLED_MODULE_DIR)) + u'/';
}

} // namespace

QString moduleFolder()
{
    static const QString folder = moduleFolderFor(QCoreApplication::applicationDirPath() + u'/');
    return folder;
}
