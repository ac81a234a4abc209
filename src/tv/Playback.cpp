#include "Playback.h"

#include <QUrl>

namespace Playback {

int GetBuffer(const QString &secondsText)
{
    bool ok = false;
    const int seconds = secondsText.trimmed().toInt(&ok);
    if (!ok)
        return 5000;
    if (seconds == 2)
        return 500;
    return qMax(0, seconds * 1000 - 2000);
}

QString streamAddress(const QString &cnt, const QString &title, bool live, int renderingMode, int bufferMs)
{
    QString address = cnt.startsWith(u'm') ? QStringLiteral("http") + cnt.mid(3) : cnt;
    if (!live)
        return address;
    if (renderingMode == 0)
        address += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(title));
    return address + QStringLiteral("?WMBufferTime=%1?WMReconnect=-1").arg(bufferMs);
}

} // namespace Playback
