#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file or nothing: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is then renamed over the
// target. A crash at any point leaves either the old file or the new one.
namespace AtomicFile {
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The same for a file that holds secrets: it is readable and writable by its
// owner alone (0600) from the moment it exists, whatever mode an earlier
// file of that name had.
bool writePrivate(const QString &path, const QByteArray &bytes, QString *error = nullptr);
} // namespace AtomicFile
