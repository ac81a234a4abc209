#include "MmsFramingProbe.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QUrl>

namespace MmsFramingProbe {

bool answersWithMmsFraming(const QString &httpAddress, int timeoutMs)
{
    const QString scheme = QStringLiteral("http://");
    if (!httpAddress.startsWith(scheme, Qt::CaseInsensitive))
        return false;
    // The request names the address's path and query exactly as written: a
    // Windows Media server reads "?WMBufferTime=...?WMReconnect=..." as it is.
    const QString rest = httpAddress.mid(scheme.size());
    const qsizetype slash = rest.indexOf(u'/');
    const QString authority = slash < 0 ? rest : rest.left(slash);
    const QString target = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    const QUrl url(httpAddress);
    if (url.host().isEmpty())
        return false;

    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write("GET " + target.toUtf8() + " HTTP/1.0\r\nHost: " + authority.toUtf8()
        + "\r\nAccept: */*\r\nConnection: close\r\n\r\n");

    QByteArray answer;
    qsizetype headEnd = -1;
    // The head and the body's first two bytes are enough; a live stream never ends.
    while (headEnd < 0 || answer.size() < headEnd + 4 + 2) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.read(64 * 1024);
        if (headEnd < 0)
            headEnd = answer.indexOf("\r\n\r\n");
        if (answer.size() > 64 * 1024 && headEnd < 0)
            return false; // no HTTP answer
    }
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = answer.left(headEnd).split('\n');
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-type"
            && line.mid(colon + 1).trimmed().toLower().startsWith("application/x-mms-framed"))
            return true;
    }
    return answer.mid(headEnd + 4, 2) == "$H";
}

} // namespace MmsFramingProbe
