/*
 * Works out where the FTP server sits from the central server's base address and writes remote
 * paths as ftp URLs, refusing the whole path when any segment is not a safe name.
 */
#include "FtpAddress.h"

#include "ServerAddress.h"

#include <QUrl>

namespace FtpAddress {

void forServer(const QString &serverBaseAddress, QString *host, quint16 *port)
{
    // Example: a base address containing "_edu" gives port 22, before onPort shifts it.
    const int servicePort = serverBaseAddress.contains(u"_edu") ? 22 : 21;
    const ServerAddress::HostPort target
        = ServerAddress::hostPort(ServerAddress::onPort(serverBaseAddress, servicePort));
    *host = target.host;
    *port = target.port;
}

bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\'))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QByteArray url(const QString &host, quint16 port, const QStringList &segments)
{
    QByteArray address = "ftp://";
    address += host.contains(u':') ? '[' + host.toUtf8() + ']' : host.toUtf8();
    address += ':' + QByteArray::number(port);
    for (const QString &segment : segments) {
        if (!isSafeName(segment))
            return {};
        // Encoding keeps spaces and other characters inside the segment, for example a space
        // becomes "%20".
        address += '/' + QUrl::toPercentEncoding(segment);
    }
    return address;
}

} // namespace FtpAddress
