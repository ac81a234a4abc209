// Records a stream with the client's stream writer for a fixed time, as the
// Recording page does; bench/record.sh compares its CPU time with curl and ffmpeg.
// Usage: record_writer ADDRESS FILE SECONDS
#include "recording/TWMFNetWrite.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: record_writer ADDRESS FILE SECONDS\n");
        return 2;
    }
    TWMFNetWrite writer { QString() };
    writer.onLog = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    writer.Init();
    writer.Configure(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (writer.WritetoNet() != 0)
        return 1;
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[3])));
    writer.CloseAll();
    std::printf("%llu packets\n", static_cast<unsigned long long>(writer.samples()));
    return 0;
}
