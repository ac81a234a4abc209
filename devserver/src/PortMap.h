#pragma once

// The devserver runs as an ordinary user, so it cannot take the service's
// privileged ports. The central server's port 80 becomes the chosen base
// port P, and every other port N of the same host moves by the same amount:
// P + (N - 80). The client's --server override applies the same offset.
namespace devsrv {

constexpr int kCentralPort = 80;
constexpr int kThumbnailPort = 82; // channel thumbnails
constexpr int kPicturePort = 90; // preview pictures, now-on page, ad pages
constexpr int kSipPort = 5060; // the demo's SIP registrar (--sip)
constexpr int kPackagePort = 91; // the operator's package allowance
// The lowest and highest ports the client addresses on the central host.
constexpr int kLowestSidePort = 60;
constexpr int kHighestSidePort = 8003;

constexpr int mappedPort(int basePort, int servicePort)
{
    return basePort + (servicePort - kCentralPort);
}

// True when every mapped side port of `basePort` is a valid TCP port.
constexpr bool basePortFits(int basePort)
{
    return mappedPort(basePort, kLowestSidePort) >= 1 && mappedPort(basePort, kHighestSidePort) <= 65535;
}

} // namespace devsrv
