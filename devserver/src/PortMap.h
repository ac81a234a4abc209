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
constexpr int kFtpPort = 21; // ad pictures
constexpr int kEduFtpPort = 22; // clips, and ad pictures from the education networks
constexpr int kReportPort = 60; // report pages
constexpr int kRecordingPort = 7999; // saved Go Live broadcasts
constexpr int kClipPort = 8003; // uploaded clips for the approval preview
constexpr int kRawReportPort = 81; // the Excel reporting facility's statistics archives
constexpr int kRestartPort = 83; // a streaming machine's restart page
// The FTP server's passive data ports: service ports 30 to 49, which the
// client never addresses itself.
constexpr int kFtpPassiveLow = 30;
constexpr int kFtpPassiveHigh = 49;
// The lowest and highest ports the client addresses on the central host.
constexpr int kLowestSidePort = kFtpPort;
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
