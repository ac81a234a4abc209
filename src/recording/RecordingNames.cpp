/*
 * Builds recording and snapshot paths from a folder, a caption and a stamp. The stamp comes from
 * one of two timeStamp overloads, the C locale with given formats or a locale's own formats, and
 * both pass through stampIn to strip separators. Folder and caption are each normalised inside
 * join, so callers pass them raw.
 */
#include "RecordingNames.h"

#include <QRegularExpression>

namespace RecordingNames {

QString folder(const QString &recordingFolder)
{
    QString f = recordingFolder;
    // Only one trailing separator is removed: "rec//" gives "rec/".
    if (f.endsWith(u'/') || f.endsWith(u'\\'))
        f.chop(1);
    return f;
}

static QString stampIn(
    const QLocale &locale, const QDateTime &now, const QString &dateFormat, const QString &timeFormat)
{
    QString stamp = locale.toString(now, dateFormat + u' ' + timeFormat);
    for (QChar c : { u':', u'\\', u'/', u' ', u'.' })
        stamp.remove(c);
    return stamp;
}

QString timeStamp(const QDateTime &now, const QString &dateFormat, const QString &timeFormat)
{
    // The C locale keeps month and day names in English whatever the system language is.
    return stampIn(QLocale::c(), now, dateFormat, timeFormat);
}

QString timeStamp(const QDateTime &now, const QLocale &locale)
{
    // The long time format may end in a time zone ("t"); the stamp never had one.
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    return stampIn(locale, now, locale.dateFormat(QLocale::ShortFormat), time);
}

QString safeCaption(const QString &caption)
{
    QString name = caption;
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return name;
}

static QString join(
    const QString &recordingFolder, const QString &caption, const QString &stamp, const QString &ending)
{
    // A "/" is always inserted as the separator, even when the folder itself uses backslashes.
    return folder(recordingFolder) + u'/' + safeCaption(caption) + u'-' + stamp + ending;
}

QString liveFile(const QString &recordingFolder, const QString &caption, const QString &stamp)
{
    return join(recordingFolder, caption, stamp, QStringLiteral(".asf"));
}

QString rerunFile(const QString &recordingFolder, const QString &caption, const QString &stamp)
{
    return join(recordingFolder, caption, stamp, QStringLiteral(" (re-run).asf"));
}

QString snapshotFile(const QString &recordingFolder, const QString &caption, const QString &stamp)
{
    return join(recordingFolder, caption, stamp, QStringLiteral(".jpg"));
}

} // namespace RecordingNames
