/*
 * Checks a chosen picture against the limits of its kind in a fixed order: the file opens, its
 * size in kilobytes for ordinary accounts, the JPEG format, completeness, then the resolution. The
 * message of the first failure is returned.
 */
#include "AdPicture.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace AdPicture {

Limits limits(Kind kind)
{
    // The fields in order are maxKilobytes, minWidth, maxWidth, minHeight and maxHeight: web is
    // 150 KB and 320x240 to 800x600, mobile is 30 KB and 160x120 to 320x240.
    return kind == Kind::Web ? Limits { 150, 320, 800, 240, 600 } : Limits { 30, 160, 320, 120, 240 };
}

QString check(const QString &file, Kind kind, bool administrator)
{
    const Limits l = limits(kind);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Image file for web ad file cannot be found...");
    // Rounds to the nearest thousand bytes: 150499 bytes gives 150 and passes the web limit,
    // 150500 gives 151 and fails, and a file under 500 bytes gives 0 and is refused.
    const qint64 kilobytes = (f.size() + 500) / 1000;
    if (!administrator && (kilobytes < 1 || kilobytes > l.maxKilobytes)) {
        return kind == Kind::Web ? QStringLiteral("File size must not exceed 150 kb...")
                                 : QStringLiteral("File size must not exceed 30 kb...");
    }

    // The format is fixed as JPEG, so a file in any other format fails canRead.
    QImageReader reader(&f, "jpeg");
    reader.setAutoTransform(false); // the frame's own width and height count
    if (!reader.canRead())
        return QStringLiteral("The file is not a JPEG picture...");
    const QSize size = reader.size();
    // The decoder fills a JPEG cut short with grey and only warns; a whole
    // file ends with the end-of-image marker.
    QImage image;
    const bool decoded = reader.read(&image);
    // A file shorter than two bytes seeks to 0; its last two bytes must be FF D9.
    f.seek(qMax<qint64>(0, f.size() - 2));
    if (!decoded || !size.isValid() || f.read(2) != QByteArray("\xff\xd9", 2))
        return QStringLiteral("The JPEG picture is incomplete or damaged...");

    if (size.width() < l.minWidth || size.width() > l.maxWidth || size.height() < l.minHeight
        || size.height() > l.maxHeight) {
        return kind == Kind::Web
            ? QStringLiteral("Resolution must not be lowered then 320x240 or higher then 800x600...")
            : QStringLiteral("Resolution must not be lowered then 160x120 or higher then 320x240...");
    }
    return {};
}

} // namespace AdPicture
