/*
 * Builds the clip commands and reads their answers. Each command is a Command with a short verb,
 * optionally followed by the credentials and then its arguments in order. List answers are split
 * into non-empty lines. The other functions split one pending line, check names, and build the
 * remote file name and the preview address.
 */
#include "ClipRequest.h"

#include "protocol/ServerAddress.h"

#include <QUrl>

namespace ClipRequest {

namespace {
// Splits on \n and drops a trailing \r, so both line endings work; empty lines, including a final
// one, are dropped.
QStringList lines(const QString &answer)
{
    QStringList out;
    for (QString line : answer.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}
} // namespace

Command sections()
{
    return Command(QStringLiteral("advs"));
}

QStringList readSections(const QString &answer)
{
    return lines(answer);
}

Command registerClip(
    const QString &user, const QString &password, const QString &clip, const QString &section)
{
    return Command(QStringLiteral("advo")).credentials(user, password).arg(clip).arg(section);
}

Command pendingClips(const QString &user, const QString &password)
{
    return Command(QStringLiteral("advc")).credentials(user, password);
}

QStringList readPending(const QString &answer)
{
    return lines(answer);
}

// Splits at the first two ^: "a^b^c" gives uploader a, clip b and section c, and "a^b" gives only
// a and b. A line without ^ is all uploader, and in "a^b^c^d" the section is "c^d".
PendingClip splitPending(const QString &line)
{
    PendingClip clip;
    const int first = line.indexOf(u'^');
    if (first < 0) {
        clip.uploader = line;
        return clip;
    }
    clip.uploader = line.left(first);
    const int second = line.indexOf(u'^', first + 1);
    if (second < 0) {
        clip.clip = line.mid(first + 1);
        return clip;
    }
    clip.clip = line.mid(first + 1, second - first - 1);
    clip.section = line.mid(second + 1);
    return clip;
}

Command approveClip(const QString &user, const QString &password, const QString &line, const QString &clip,
    const QString &section)
{
    return Command(QStringLiteral("advg")).credentials(user, password).arg(line).arg(clip).arg(section);
}

bool isOk(bool requestOk, const QString &answer)
{
    return requestOk && answer == u"ok";
}

bool hasSeparator(const QString &text)
{
    for (const QChar c : { u',', u'^', u'&', u'%', u'|' })
        if (text.contains(c))
            return true;
    return false;
}

// True for a name containing a slash, a backslash, a control character or DEL, or made only of
// dots, such as "." or "..". An empty name returns false.
bool leavesFolder(const QString &name)
{
    if (name.contains(u'/') || name.contains(u'\\'))
        return true;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return !name.isEmpty() && name.count(u'.') == name.size();
}

// For example, user u1 and clip x give "u1_x.asf".
QString remoteName(const QString &user, const QString &clip)
{
    return user + u'_' + clip + QStringLiteral(".asf");
}

QString ftpHost(const QString &baseAddress)
{
    return ServerAddress::hostPort(baseAddress).host;
}

// The remote name is percent-encoded whole and placed under /uploads/ on port 8003 of the base
// address.
QString previewAddress(const QString &baseAddress, const QString &uploader, const QString &clip)
{
    return ServerAddress::onPort(baseAddress, 8003) + QStringLiteral("/uploads/")
        + QString::fromLatin1(QUrl::toPercentEncoding(remoteName(uploader, clip)));
}

} // namespace ClipRequest
