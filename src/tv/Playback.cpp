#include "Playback.h"

#include <QStringList>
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

QByteArray asxPlaylist(const QString &title, const QString &address, const QString &homePage,
                       const QString &copyright)
{
    const QString t = title.toHtmlEscaped();
    const QString c = address.toHtmlEscaped();
    const QString h = homePage.toHtmlEscaped();
    const QString r = copyright.toHtmlEscaped();
    const QStringList lines = {
        QStringLiteral("<ASX version=\"3.0\" BANNERBAR=\"AUTO\">"),
        QStringLiteral("<ABSTRACT>") + t + QStringLiteral("</ABSTRACT>"),
        QStringLiteral("<TITLE>") + t + QStringLiteral("</TITLE>"),
        QStringLiteral("<AUTHOR>") + h + QStringLiteral("</AUTHOR>"),
        QStringLiteral("<COPYRIGHT>") + r + QStringLiteral("</COPYRIGHT>"),
        QStringLiteral("<MOREINFO href=\"") + h + QStringLiteral("\" />"),
        QStringLiteral("<REPEAT>"),
        QStringLiteral("<ENTRY>"),
        QStringLiteral("<ABSTRACT>") + t + QStringLiteral("</ABSTRACT>"),
        QStringLiteral("<TITLE>") + t + QStringLiteral("</TITLE>"),
        QStringLiteral("<REF HREF=\"") + c + QStringLiteral("\" />"),
        QStringLiteral("<PARAM NAME=\"Location\" VALUE=\"World\" />"),
        QStringLiteral("<PARAM NAME=\"Homepage\" VALUE=\"") + h + QStringLiteral("\" />"),
        QStringLiteral("<AUTHOR>") + h + QStringLiteral("</AUTHOR>"),
        QStringLiteral("<COPYRIGHT>") + r + QStringLiteral("</COPYRIGHT>"),
        QStringLiteral("<MOREINFO HREF=\"") + h + QStringLiteral("\" />"),
        QStringLiteral("</ENTRY>"),
        QStringLiteral("</REPEAT>"),
        QStringLiteral("</ASX>"),
    };
    QByteArray out;
    for (const QString &line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

} // namespace Playback
