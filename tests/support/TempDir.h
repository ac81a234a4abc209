/*
 * Gives each test a private QTemporaryDir, with helpers that write and read files by name relative
 * to it and create subfolders on write.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A scratch folder per test; path() ends with "/" like the data folder.
class TempDir
{
public:
    QString path() const { return m_dir.path() + u'/'; }
    QString file(const QString &name) const { return path() + name; }

    void write(const QString &name, const QByteArray &bytes) const
    {
        // Names may contain subfolders; for example, "a/b.txt" creates "a/" first.
        QDir().mkpath(QFileInfo(file(name)).path());
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir m_dir;
};
