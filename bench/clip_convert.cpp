// bench/convert.sh: one clip conversion through the client's own path (the
// job thread and the converter the upload window uses), timed, while a timer
// on the main thread measures how late it fires: the window's event loop
// during a conversion.
#include "vod/ClipConversionJob.h"
#include "vod/FfmpegClipConverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--idle MS": the same timer with nothing converting, the machine's own lateness.
    const bool idle = argc == 3 && QByteArray(argv[1]) == "--idle";
    if (argc != 3) {
        std::fprintf(stderr, "usage: clip_convert SOURCE TARGET | --idle MS\n");
        return 2;
    }
    ClipConversionJob job([](QString *) { return std::make_unique<FfmpegClipConverter>(); });
    constexpr int kTickMs = 20;
    std::vector<qint64> late;
    QElapsedTimer tick;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kTickMs);
    QObject::connect(
        &timer, &QTimer::timeout, [&] { late.push_back(std::max<qint64>(0, tick.restart() - kTickMs)); });
    int status = 1;
    QElapsedTimer wall;
    QObject::connect(&job, &ClipConversionJob::finished, [&](const ClipConverter::Result &r) {
        const qint64 ms = wall.elapsed();
        timer.stop();
        std::sort(late.begin(), late.end());
        const qint64 worst = late.empty() ? 0 : late.back();
        const qint64 p99 = late.empty() ? 0 : late[late.size() * 99 / 100];
        std::printf("ok=%d wall_ms=%lld ticks=%zu late_max_ms=%lld late_p99_ms=%lld\n", r.ok ? 1 : 0,
            static_cast<long long>(ms), late.size(), static_cast<long long>(worst),
            static_cast<long long>(p99));
        if (!r.ok)
            std::fprintf(stderr, "%s\n", qPrintable(r.detail));
        status = r.ok ? 0 : 1;
        app.quit();
    });
    wall.start();
    tick.start();
    timer.start();
    if (idle) {
        QTimer::singleShot(QByteArray(argv[2]).toInt(), [&] {
            ClipConverter::Result nothing;
            nothing.ok = true;
            Q_EMIT job.finished(nothing);
        });
    } else {
        job.start(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), false);
    }
    app.exec();
    return status;
}
