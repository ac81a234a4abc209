#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The names of recordings and snapshots: the recording folder, a separator,
// the channel's caption, "-", a time stamp and the extension.
namespace RecordingNames {

// The folder with one trailing separator ("/" or "\") removed.
QString folder(const QString &recordingFolder);

// The date in `dateFormat`, a space and the time in `timeFormat`, with every
// colon, backslash, slash, space and full stop removed:
// "12/11/2026 10:32:05 PM" gives "12112026103205PM".
QString timeStamp(const QDateTime &now, const QString &dateFormat, const QString &timeFormat);
// The same in the locale's short date and long time formats (without a time zone).
QString timeStamp(const QDateTime &now, const QLocale &locale = QLocale());

// A caption as part of a file name: a separator in it would name another folder.
QString safeCaption(const QString &caption);

QString liveFile(const QString &recordingFolder, const QString &caption, const QString &stamp);
QString rerunFile(const QString &recordingFolder, const QString &caption, const QString &stamp);
QString snapshotFile(const QString &recordingFolder, const QString &caption, const QString &stamp);

} // namespace RecordingNames
