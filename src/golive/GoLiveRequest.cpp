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
    // Exact after trimming: "ok\r\n" passes, "OK" does not.
    return answer.trimmed() == kOk;
}

QString recordingName(const QString &answer, const QString &known)
{
    const QString name = answer.trimmed();
    // An answer of " prev " or "" keeps known; "abc" gives "abc".
    return name.isEmpty() || name == kPrevious ? known : name;
}

QStringList lines(const QString &answer)
{
    QStringList result;
    for (const QString &line : answer.split(u'\n')) {
        // Trimming also removes the "\r" of CRLF answers.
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

static QString withScheme(const QString &address)
{
    QString base = address.trimmed();
    // Every trailing slash goes: "host//" becomes "host".
    while (base.endsWith(u'/'))
        base.chop(1);
    // Any "://" counts as a scheme, whatever comes before it.
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("http://"));
    return base;
}

// Whether an address names a port after its host ("[::1]:8080", "host:8080").
static bool namesPort(const QString &address)
{
    QString rest = address.mid(address.indexOf(QStringLiteral("://")) + 3);
    rest.truncate(rest.indexOf(u'/') < 0 ? rest.size() : rest.indexOf(u'/'));
    const qsizetype close = rest.lastIndexOf(u']');
    const qsizetype colon = rest.lastIndexOf(u':');
    return colon > close && (close >= 0 || rest.indexOf(u':') == colon);
}

QString pushBase(const QString &pushAddress, const QString &serverBase)
{
    const QString push = withScheme(pushAddress);
    // An explicit port or a non-http scheme is kept as given.
    if (namesPort(push) || !push.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        return push;
    const ServerAddress::HostPort central = ServerAddress::hostPort(serverBase);
    // For example, a push address "host" with a central base on port 8080 of the same host gives
    // that base moved to port 80.
    if (ServerAddress::hostPort(push).host.compare(central.host, Qt::CaseInsensitive) == 0 && central.port != 80)
        return ServerAddress::onPort(serverBase, 80);
    return push;
}

static QString segment(const QString &name)
{
    // toPercentEncoding encodes "/" and spaces too, so "a/b c" becomes "a%2Fb%20c", one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString publishingPoint(const QString &pushAddress, const QString &serverBase, const QString &name)
{
    return pushBase(pushAddress, serverBase) + u'/' + segment(name);
}

QString recordingLink(const QString &pushAddress, const QString &serverBase, const QString &recording)
{
    // The port rule is applied to the push base, so a push server on another port still gets 7999.
    return ServerAddress::onPort(pushBase(pushAddress, serverBase), 7999) + u'/' + segment(recording)
        + QStringLiteral(".asf");
}

QString webPlayer(const QString &webHost, const QString &networkDisplayName, const QString &user)
{
    QString page = networkDisplayName.toLower();
    // Only spaces are removed: "My Net" becomes "mynet".
    page.remove(u' ');
    return withScheme(webHost) + u'/' + segment(page) + QStringLiteral(".html?") + segment(user);
}

QString embedCode(const QString &webPlayerAddress)
{
    // toHtmlEscaped turns quotes and angle brackets into entities, so the address cannot close the
    // src attribute.
    return QStringLiteral("<iframe width=\"640\" height=\"480\" src=\"%1\" frameborder=\"0\" allowfullscreen></iframe>")
        .arg(webPlayerAddress.toHtmlEscaped());
}

QString infoPage(const QString &webHost, bool romanian)
{
    return withScheme(webHost) + (romanian ? QStringLiteral("/ro/go-live.php") : QStringLiteral("/go-live.php"));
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
    // Numbers are not padded: month 3 and second 5 appear as "_3" and "_5".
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
