// Serves two live channels and a file until Ctrl+C (or end of input),
// printing their addresses, so a person can try them with mpv or ffplay:
//   devstream-run [port] [media dir] [address]
// Lines typed on standard input set faults: "stall [path]", "close [path]",
// "refuse [path]", "none [path]" (no path: every path).
#include "StreamServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char **argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 8080;
    const std::string mediaDir = argc > 2 ? argv[2] : "devstream-media";
    const std::string address = argc > 3 ? argv[3] : "127.0.0.1";

    devstream::StreamServer server(address, port, mediaDir);
    std::mutex printMutex;
    server.setLog([&](const std::string &line) {
        std::lock_guard lock(printMutex);
        std::cerr << line << std::endl;
    });
    const char *paths[] = { "live/velmar1", "live/velmar2", "rerun/velmar1_sample.asf" };
    server.addLiveChannel(paths[0], "VELMAR 1");
    server.addLiveChannel(paths[1], "VELMAR 2");
    server.addFile(paths[2], "VELMAR 1 RERUN", 60);
    if (!server.start()) {
        std::cerr << "devstream-run: " << server.error() << std::endl;
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    {
        std::lock_guard lock(printMutex);
        for (const char *path : paths)
            std::cout << server.mmsAddress(path) << "  " << server.httpAddress(path) << "\n";
        std::cout << "(mpv and ffplay take mms:// as mmsh://; Ctrl+C stops)" << std::endl;
    }
    std::thread input([&] {
        std::string line;
        while (!g_stop && std::getline(std::cin, line)) {
            std::istringstream words(line);
            std::string name, path;
            words >> name >> path;
            devstream::Fault fault;
            if (name == "stall")
                fault = devstream::Fault::Stall;
            else if (name == "close")
                fault = devstream::Fault::CloseMidway;
            else if (name == "refuse")
                fault = devstream::Fault::Refuse;
            else if (name == "none")
                fault = devstream::Fault::None;
            else
                continue;
            server.setFault(path, fault);
            std::lock_guard lock(printMutex);
            std::cerr << "fault " << name << " on " << (path.empty() ? "every path" : path) << std::endl;
        }
    });
    input.detach();
    while (!g_stop)
        ::pause();
    server.stop();
    return 0;
}
