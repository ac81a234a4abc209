#include "AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace AtomicFile {

namespace {

bool writeWhole(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Set on the temporary file before a byte is written: the rename then
    // brings the mode with it, so the secrets are never readable by others.
    if (ownerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        if (error)
            *error = QStringLiteral("cannot make %1 private: %2")
                         .arg(path, QString::fromLocal8Bit(strerror(errno)));
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit() flushes to disk and renames over the target.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWhole(path, bytes, false, error);
}

bool writePrivate(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWhole(path, bytes, true, error);
}

} // namespace AtomicFile
