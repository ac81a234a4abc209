#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The client's command-line options:
//   --server NAME=URL  (repeatable) network NAME's central server is URL for this run
//   --log FILE         write timestamped diagnostic lines to FILE
//   --remote-port N    the remote control listens on port N instead of 81
//   --test-capture     Go Live offers a test picture (with a clock) and a test tone as devices
struct CommandLine
{
    QList<QPair<QString, QString>> servers; // lower-cased name, base address without trailing "/"
    QString logFile;
    int remotePort = 81;
    bool testCapture = false;
    QString error; // set when the arguments cannot be used
    bool helpShown = false;

    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
};
