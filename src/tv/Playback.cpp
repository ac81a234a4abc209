/*
 * Pure helpers that turn the server's answers and the options page's values into what the player
 * and the player bar use. Nothing here keeps state between calls. GetBuffer's result feeds
 * streamAddress, which starts from transportAddress. isNetworkStreamAddress is the check an
 * address passes before any of these build a play from it.
 */
#include "Playback.h"

#include "protocol/SessionAnswers.h"

#include <QStringList>
#include <algorithm>
#include <QUrl>

namespace Playback {

int GetBuffer(const QString &secondsText)
{
    bool ok = false;
    const int seconds = secondsText.trimmed().toInt(&ok);
    // A box holding " 7 " is trimmed and parses, giving 5000 from the formula below; "abc" or an
    // empty box falls back to 5000.
    if (!ok)
        return 5000;
    // The formula would give 0 for 2 seconds, so 2 is special-cased.
    if (seconds == 2)
        return 500;
    // For example, 1 second gives -1000, which is raised to 0; 10 seconds gives 8000.
    return qMax(0, seconds * 1000 - 2000);
}

QString transportAddress(const QString &address)
{
    const qsizetype separator = address.indexOf(QStringLiteral("://"));
    if (separator > 0 && address.startsWith(QStringLiteral("mms"), Qt::CaseInsensitive))
        return QStringLiteral("mmsh") + address.mid(separator);
    return address;
}

QString streamAddress(const QString &cnt, const QString &title, bool live, int renderingMode, int bufferMs)
{
    QString address = transportAddress(cnt);
    if (!live)
        return address;
    if (renderingMode == 0)
        address += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(title));
    return address + QStringLiteral("?WMBufferTime=%1?WMReconnect=-1").arg(bufferMs);
}

bool isNetworkStreamAddress(const QString &cnt)
{
    static const QStringList schemes = {
        QStringLiteral("http"),   QStringLiteral("https"),  QStringLiteral("mms"),    QStringLiteral("mmsh"),
        QStringLiteral("mmst"),   QStringLiteral("mmsu"),   QStringLiteral("rtsp"),   QStringLiteral("rtsps"),
        QStringLiteral("rtmp"),   QStringLiteral("rtmps"),  QStringLiteral("rtmpt"),  QStringLiteral("rtmpe"),
        QStringLiteral("rtmpte"), QStringLiteral("rtmpts"),
    };
    const QString address = cnt.trimmed();
    const qsizetype separator = address.indexOf(QStringLiteral("://"));
    if (separator <= 0)
        return false;
    const QString host = address.mid(separator + 3).section(u'/', 0, 0);
    // A control character could end the address early in a playlist or a player option.
    const bool clean
        = std::none_of(address.begin(), address.end(), [](QChar c) { return c.unicode() < 0x20; });
    return clean && !host.isEmpty() && schemes.contains(address.left(separator), Qt::CaseInsensitive);
}

QByteArray asxPlaylist(
    const QString &title, const QString &address, const QString &homePage, const QString &copyright)
{
    // toHtmlEscaped turns &, <, > and " into entities, so a quote in a title cannot close an
    // attribute such as REF HREF.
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

QString providerName(const QString &cnt, const ProviderAnswer &providers)
{
    if (providers.providers.isEmpty())
        return {};
    QString name = providers.providers.first().name;
    // A provider's match text is a list of address prefixes separated by ",".
    for (const ProviderAnswer::Provider &provider : providers.providers) {
        // SkipEmptyParts matters here: a trailing or doubled "," would otherwise add an empty
        // prefix, and contains("") is true for every address. The match is case-sensitive.
        const QStringList prefixes = provider.prefixes.split(u',', Qt::SkipEmptyParts);
        if (std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return cnt.contains(p); }))
            name = provider.name;
    }
    return name;
}

QString progressLine(bool downloading, int percent, qint64 bytes, const QString &completedText,
    const QString &megaText, const QString &bufferedText)
{
    // Out-of-range percentages are clamped, so 150 shows as 100 and -3 shows as 0.
    percent = qBound(0, percent, 100);
    if (downloading)
        return QStringLiteral("%1% %2 (%3 %4)")
            .arg(percent)
            .arg(completedText)
            .arg(bytes / (1024 * 1024))
            .arg(megaText);
    return QStringLiteral("%1% %2").arg(percent).arg(bufferedText);
}

RerunChoice nextRerunChoice(RerunChoice now, int weekdays, int hours, int parts)
{
    if (now.part + 1 < parts) {
        ++now.part;
        return now;
    }
    // The next hour is watched from its beginning, not from the part number
    // the last hour ended on.
    now.part = 0;
    if (now.hour + 1 < hours) {
        ++now.hour;
        return now;
    }
    now.hour = 0;
    // With 7 weekdays, 24 hours and 4 parts, {6, 23, 3} wraps to {0, 0, 0}, while {2, 5, 1} only
    // moves to part 2.
    now.weekday = now.weekday + 1 < weekdays ? now.weekday + 1 : 0;
    return now;
}

} // namespace Playback
