#include "ModuleLoader.h"

#include <QCoreApplication>

QString moduleFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}
