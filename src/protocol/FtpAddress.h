#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where the FTP server of a network is, and how a remote path is written.
namespace FtpAddress {

// Port 22 on the education networks (their base address names "_edu"),
// port 21 otherwise; a base address on a port of its own shifts it like the
// server's other ports (ServerAddress::onPort).
void forServer(const QString &serverBaseAddress, QString *host, quint16 *port);

// A name that stays where it is put, on the server and on this disk: not
// empty, no "/" or "\", no leading "." (which also covers "." and ".."),
// no control character.
bool isSafeName(const QString &name);

// "ftp://host:port/seg/seg": every segment percent-encoded. Empty when a
// segment is not a safe name.
QByteArray url(const QString &host, quint16 port, const QStringList &segments);

} // namespace FtpAddress
