#pragma once

#include <QString>

// Addresses of the other ports of the central server's host. The service
// uses fixed ports beside port 80 (60, 81, 82, 83, 90, 91, 7999, 8003). When
// the base address names a port P of its own (a server run on a high port for
// development), port N of the same host is P + (N - 80), so one number carries
// the whole set of ports.
namespace ServerAddress {

struct HostPort
{
    QString host;
    quint16 port = 80;
};

// Host and port of a base address such as "http://127.0.0.1:8080" (port 80 when none is named).
HostPort hostPort(const QString &baseAddress);

// The maker's central web server: update downloads, the now-on page and the
// preview pictures.
constexpr int kMakerWebPort = 90;

// "http://host" + ":" + port for port N of the base address's host.
QString onPort(const QString &baseAddress, int port);

} // namespace ServerAddress
