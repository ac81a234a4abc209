// kestrel-devserver: the local demo network of Kestrel TV. See devserver/README.md.
#include "DevServer.h"
#include "Options.h"
#include "PortMap.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

int main(int argc, char **argv)
{
    // The options exclude the program name. Help prints the usage and exits 0, a parse error
    // prints the error and usage and exits 2, and a failed start exits 1.
    const devsrv::ParsedOptions parsed
        = devsrv::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::cout << devsrv::usage();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "kestrel-devserver: " << parsed.error << "\n" << devsrv::usage();
        return 2;
    }

    // Every thread started from here on leaves SIGINT and SIGTERM to sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before the server starts its threads, which inherit it. SIGINT and SIGTERM
    // therefore stay pending for the sigwait at the end, rather than killing the process or
    // landing on a worker thread.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // With SIGPIPE ignored, writing to a closed socket fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    devsrv::DevServer server(parsed.server);
    std::cout << "kestrel-devserver: starting (state " << parsed.server.dbPath << ")" << std::endl;
    std::string error;
    if (!server.start(error)) {
        std::cerr << "kestrel-devserver: " << error << std::endl;
        return 1;
    }
    // Each extra port is derived from the main port p by mappedPort.
    const int p = parsed.server.port;
    std::cout << "kestrel-devserver: central server " << server.centralBase() << "\n"
              << "kestrel-devserver: thumbnails port " << devsrv::mappedPort(p, devsrv::kThumbnailPort)
              << ", pictures port " << devsrv::mappedPort(p, devsrv::kPicturePort) << ", package port "
              << devsrv::mappedPort(p, devsrv::kPackagePort) << ", report port "
              << devsrv::mappedPort(p, devsrv::kReportPort) << ", clip preview port "
              << devsrv::mappedPort(p, devsrv::kClipPort) << ", streams port " << server.streamPort()
              << (parsed.server.serveStreams ? "" : " (not served)") << "\n"
              << "kestrel-devserver: FTP server: ";
    std::string ftp = server.ftpStatus(false);
    // The status text spans several lines; each newline becomes ", " so the status prints on one
    // line. The next search starts at the replaced position, which now holds a comma, so no
    // newline is skipped.
    for (std::size_t at = ftp.find('\n'); at != std::string::npos; at = ftp.find('\n', at))
        ftp.replace(at, 1, ", ");
    std::cout << ftp << "\n"
              << "kestrel-devserver: phone side: ";
    std::string sip = server.sipStatus();
    for (std::size_t at = sip.find('\n'); at != std::string::npos; at = sip.find('\n', at))
        sip.replace(at, 1, ", ");
    std::cout << sip << "\n"
              << "kestrel-devserver: ready" << std::endl;

    int received = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives, after which the server is stopped
    // before returning 0.
    sigwait(&signals, &received);
    std::cout << "kestrel-devserver: stopping" << std::endl;
    server.stop();
    return 0;
}
