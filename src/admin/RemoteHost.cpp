/*
 * Checks host names and builds the commands and addresses used to reach a server remotely. isValid
 * accepts only dot-separated labels of letters, digits and inner hyphens, and every address
 * builder returns an empty QUrl for a name it refuses. vnc and rdc only assemble a program name
 * and its arguments.
 */
#include "RemoteHost.h"

namespace RemoteHost {

namespace {
constexpr int kVncPort = 4800;
constexpr int kMaxHostLength = 253;
constexpr int kMaxLabelLength = 63;

bool isLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > kMaxLabelLength || label.front() == u'-' || label.back() == u'-')
        return false;
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool ok
            = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

bool isValid(const QString &host)
{
    if (host.isEmpty() || host.size() > kMaxHostLength)
        return false;
    // Splitting keeps empty parts, so "a..b", ".a" and a trailing dot all fail on an empty label.
    const QStringList labels = host.split(u'.');
    for (const QString &label : labels)
        if (!isLabel(label))
            return false;
    return true;
}

Launch vnc(const QString &host)
{
    // In the usual vncviewer syntax, a double colon gives a port number rather than a display
    // number.
    return { QStringLiteral("vncviewer"), { host + QStringLiteral("::") + QString::number(kVncPort) } };
}

Launch rdc(const QString &host)
{
    return { QStringLiteral("xfreerdp"), { QStringLiteral("/v:") + host } };
}

QUrl channelsPage(const QString &server, const QString &online)
{
    if (!isValid(server) || online.isEmpty() || online.size() > 3)
        return {};
    for (const QChar c : online)
        if (c < u'0' || c > u'9')
            return {};
    // The port is "10" followed by the digits: "5" gives 105, "80" gives 1080, "443" gives 10443.
    const int port = (QStringLiteral("10") + online).toInt();
    if (port < 1 || port > 65535)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server);
    url.setPort(port);
    url.setPath(QStringLiteral("/list"));
    return url.isValid() ? url : QUrl();
}

QUrl rebootPage(const QString &server)
{
    if (!isValid(server))
        return {};
    // Only the host is checked; the port and path are fixed.
    return QUrl(QStringLiteral("http://") + server + QStringLiteral(":83/reboot"));
}

} // namespace RemoteHost
