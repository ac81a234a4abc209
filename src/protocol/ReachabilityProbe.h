#pragma once

#include <QString>

// The check made before signing in: can a TCP connection to the central
// server be opened? The host is the text after "http://" of the base address;
// the port is the one the address names, else 80. The connection is closed at once.
namespace ReachabilityProbe {

struct Target
{
    QString host;
    quint16 port = 80;
};

// Host and port of a base address such as "http://127.0.0.1:8080".
Target targetOf(const QString &baseAddress);
bool probe(const QString &baseAddress, int timeoutMs);

} // namespace ReachabilityProbe
