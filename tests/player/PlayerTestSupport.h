#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

// Runs the event loop until `done` answers true or `ms` have passed; answers `done`.
template<typename Done>
bool pumpUntil(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

inline void pump(int ms)
{
    pumpUntil([] { return false; }, ms);
}

// Makes a WMV2 test picture clip of `seconds` at `path` (with a WMA2 tone when
// `sound`); answers ffmpeg's exit code.
inline int makeClip(const QString &path, int seconds, bool sound, const QString &size = QStringLiteral("320x240"))
{
    QStringList args { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("testsrc=size=%1:rate=25").arg(size) };
    if (sound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440");
    args << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-c:v") << QStringLiteral("wmv2");
    if (sound)
        args << QStringLiteral("-c:a") << QStringLiteral("wmav2");
    args << path;
    return QProcess::execute(QStringLiteral("ffmpeg"), args);
}
