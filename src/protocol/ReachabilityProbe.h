#pragma once

#include <QString>

// The check made before signing in: can a TCP connection to the central
// server be opened? The host is the text after "http://" of the base address;
// the port is the one the address names, else 80. The connection is closed at once.
namespace ReachabilityProbe {

bool probe(const QString &baseAddress, int timeoutMs);

} // namespace ReachabilityProbe
