/*
 * Splits a base address into host and port, and builds addresses for other ports of the same host
 * by shifting each fixed port by the base port's offset from 80.
 */
#include "ServerAddress.h"

namespace ServerAddress {

HostPort hostPort(const QString &baseAddress)
{
    HostPort target;
    QString rest = baseAddress.startsWith(u"http://", Qt::CaseInsensitive) ? baseAddress.mid(7)
                                                                          : baseAddress;
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0)
        rest.truncate(slash);
    // "[::1]:8080", "host:8080" or a bare host.
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        target.host = rest.mid(1, close - 1);
        rest = close >= 0 ? rest.mid(close + 1) : QString();
        if (rest.startsWith(u':'))
            target.port = rest.mid(1).toUShort();
        return target;
    }
    const qsizetype colon = rest.lastIndexOf(u':');
    // Only a single colon is read as host:port, so a bare IPv6 address keeps all its colons in the
    // host. A port that does not parse leaves 80, but the host is still cut at the colon.
    if (colon >= 0 && rest.indexOf(u':') == colon) {
        bool ok = false;
        const quint16 port = rest.mid(colon + 1).toUShort(&ok);
        if (ok)
            target.port = port;
        rest.truncate(colon);
    }
    target.host = rest;
    return target;
}

QString onPort(const QString &baseAddress, int port)
{
    const HostPort target = hostPort(baseAddress);
    // Example: base port 8080 and port 90 give 8080 + 10 = 8090; a base port of 80 gives 90
    // unchanged.
    const int mapped = target.port == 80 ? port : target.port + (port - 80);
    // A host with a colon is IPv6 and must be bracketed in a URL.
    const QString host = target.host.contains(u':') ? u'[' + target.host + u']' : target.host;
    return QStringLiteral("http://%1:%2").arg(host).arg(mapped);
}

} // namespace ServerAddress
