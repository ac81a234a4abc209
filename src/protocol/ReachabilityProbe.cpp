#include "ReachabilityProbe.h"

#include "app/DiagnosticLog.h"

#include <QTcpSocket>

namespace ReachabilityProbe {

Target targetOf(const QString &baseAddress)
{
    Target target;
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

bool probe(const QString &baseAddress, int timeoutMs)
{
    const Target target = targetOf(baseAddress);
    if (target.host.isEmpty() || target.port == 0)
        return false;
    QTcpSocket socket;
    socket.connectToHost(target.host, target.port);
    const bool reached = socket.waitForConnected(timeoutMs);
    DiagnosticLog::write(QStringLiteral("probe"),
                         QStringLiteral("%1:%2 %3").arg(target.host).arg(target.port)
                             .arg(reached ? QStringLiteral("reached") : socket.errorString()));
    socket.abort();
    return reached;
}

} // namespace ReachabilityProbe
