#include "DiagnosticLog.h"

#include <QDateTime>
#include <QFile>
#include <mutex>

namespace DiagnosticLog {
namespace {
std::mutex g_mutex;
QFile *g_file = nullptr;
} // namespace

bool open(const QString &path, QString *error)
{
    std::lock_guard lock(g_mutex);
    auto *file = new QFile(path);
    // Appended line by line and flushed at once, so a crash keeps every line
    // written before it.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        if (error)
            *error = file->errorString();
        delete file;
        return false;
    }
    delete g_file;
    g_file = file;
    return true;
}

void close()
{
    std::lock_guard lock(g_mutex);
    delete g_file;
    g_file = nullptr;
}

bool isOpen()
{
    std::lock_guard lock(g_mutex);
    return g_file != nullptr;
}

void write(const QString &category, const QString &text)
{
    std::lock_guard lock(g_mutex);
    if (!g_file)
        return;
    QString flat = text;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + category
                         + u' ' + flat + u'\n';
    g_file->write(line.toUtf8());
    g_file->flush();
}

} // namespace DiagnosticLog
