#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file or nothing: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is then renamed over the
// target. A crash at any point leaves either the old file or the new one.
namespace AtomicFile {
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
}
