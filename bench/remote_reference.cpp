// The reference of bench/remote.sh: the same cpp-httplib listener in a
// process of its own, serving the same page from memory with nothing else
// to do (no window, no player, no log). Whatever the client adds on top
// shows as the difference between the two under the same load.
// Usage: remote-reference PORT PAGE-FILE
#include "remote/HttplibRemoteServer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: remote-reference PORT PAGE-FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray page = file.readAll();
    HttplibRemoteServer server;
    QString error;
    if (!server.start(quint16(std::atoi(argv[1])), [page](const QString &, const QString &) { return page; }, &error)) {
        std::fprintf(stderr, "remote-reference: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("remote-reference: ready\n");
    std::fflush(stdout);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    int signal = 0;
    sigwait(&set, &signal);
    server.stop();
    return 0;
}
