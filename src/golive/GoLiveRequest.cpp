#include "GoLiveRequest.h"

#include "protocol/ServerAddress.h"

#include <QUrl>

namespace GoLiveRequest {

Command permission(const QString &user)
{
    return Command(QStringLiteral("golv")).arg(user);
}

Command publishingServer()
{
    return Command(QStringLiteral("push"));
}

Command broadcastStart(const QString &user)
{
    return Command(QStringLiteral("phst")).arg(user);
}

Command keepAlive(const QString &user, bool privateMode)
{
    return Command(QStringLiteral("psal")).arg(user).arg(privateMode ? QStringLiteral("1") : QStringLiteral("0"));
}

Command viewers(const QString &user)
{
    return Command(QStringLiteral("plis")).arg(user);
}

Command broadcastEnd(const QString &user)
{
    return Command(QStringLiteral("phcl")).arg(user);
}

Command liveList()
{
    return Command(QStringLiteral("psls"));
}

Command viewerRegistration(const QString &user, const QString &broadcaster)
{
    return Command(QStringLiteral("psco")).arg(user).arg(broadcaster);
}

bool permitted(const QString &answer)
{
    return answer.trimmed() == kOk;
}

QString recordingName(const QString &answer, const QString &known)
{
    const QString name = answer.trimmed();
    return name.isEmpty() || name == kPrevious ? known : name;
}

QStringList lines(const QString &answer)
{
    QStringList result;
    for (const QString &line : answer.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

bool isBroadcaster(const QString &line)
{
    return !line.isEmpty() && line != kNobodyLive;
}

QString pushBase(const QString &pushAddress)
{
    QString base = pushAddress.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("http://"));
    return base;
}

static QString segment(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString publishingPoint(const QString &pushAddress, const QString &name)
{
    return pushBase(pushAddress) + u'/' + segment(name);
}

QString recordingLink(const QString &pushAddress, const QString &recording)
{
    return ServerAddress::onPort(pushBase(pushAddress), 7999) + u'/' + segment(recording) + QStringLiteral(".asf");
}

QString webPlayer(const QString &webHost, const QString &networkDisplayName, const QString &user)
{
    QString page = networkDisplayName.toLower();
    page.remove(u' ');
    return pushBase(webHost) + u'/' + segment(page) + QStringLiteral(".html?") + segment(user);
}

QString embedCode(const QString &webPlayerAddress)
{
    return QStringLiteral("<iframe width=\"640\" height=\"480\" src=\"%1\" frameborder=\"0\" allowfullscreen></iframe>")
        .arg(webPlayerAddress.toHtmlEscaped());
}

QString infoPage(const QString &webHost, bool romanian)
{
    return pushBase(webHost) + (romanian ? QStringLiteral("/ro/go-live.php") : QStringLiteral("/go-live.php"));
}

QString broadcastFile(const QString &folder, const QString &user, const QDateTime &at)
{
    // A user name is one file name here: a "/" in it must not lead out of the folder.
    QString name = user;
    name.replace(u'/', u'_');
    const QDate d = at.date();
    const QTime t = at.time();
    QString dir = folder;
    while (dir.endsWith(u'/'))
        dir.chop(1);
    return QStringLiteral("%1/%2_%3_%4_%5_%6_%7_%8.asf")
        .arg(dir, name)
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

} // namespace GoLiveRequest
