#include "DiagnosticLog.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <mutex>

namespace DiagnosticLog {
namespace {
std::mutex g_mutex;
QFile *g_file = nullptr;
std::atomic<bool> g_open { false }; // read without the lock: most runs log nothing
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
    g_open = true;
    return true;
}

void close()
{
    std::lock_guard lock(g_mutex);
    g_open = false;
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
    if (!g_open)
        return;
    // The line is made before taking the lock: threads that log at once
    // (the remote control's request threads) wait only for each other's write.
    QString flat = text;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray line
        = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + category + u' ' + flat + u'\n')
              .toUtf8();
    std::lock_guard lock(g_mutex);
    if (!g_file)
        return;
    g_file->write(line);
    g_file->flush();
}

} // namespace DiagnosticLog
