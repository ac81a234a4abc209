/*
 * Opens a TCP connection to a base address's host and port, waits up to the timeout, logs the
 * outcome and aborts the socket, returning whether it connected.
 */
#include "ReachabilityProbe.h"

#include "ServerAddress.h"
#include "app/DiagnosticLog.h"

#include <QTcpSocket>

namespace ReachabilityProbe {

bool probe(const QString &baseAddress, int timeoutMs)
{
    const ServerAddress::HostPort target = ServerAddress::hostPort(baseAddress);
    // No host, or a port that parsed as 0, fails without any connection attempt.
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
