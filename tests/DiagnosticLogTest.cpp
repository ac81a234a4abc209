/*
 * Exercises DiagnosticLog, a process-wide log with static open, write and close calls, against a
 * file in a TempDir. The first test floods it from eight threads and then reads the file back line
 * by line. The second polls the file to see a line arrive without waiting for close.
 */
#include "app/DiagnosticLog.h"
#include "support/TempDir.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Request threads log at once: every line must arrive whole, once, in the
// order its thread wrote it, and close() must write what is still queued.
TEST(DiagnosticLog, LinesFromManyThreadsArriveWholeAndInOrder)
{
    TempDir dir;
    // The file already holds a line. open must append after it, since the check expects that line
    // first.
    dir.write(QStringLiteral("client.log"), "earlier line\n");
    ASSERT_TRUE(DiagnosticLog::open(dir.file(QStringLiteral("client.log"))));
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                DiagnosticLog::write(QStringLiteral("remote"), QStringLiteral("thread %1 line %2").arg(t).arg(i));
        });
    for (auto &thread : threads)
        thread.join();
    // CR and LF in a message each become one space, so "two\r\nlines" lands as "two  lines" on a
    // single line.
    DiagnosticLog::write(QStringLiteral("test"), QStringLiteral("two\r\nlines"));
    DiagnosticLog::close();
    // A write after close must not reach the file: the line count below leaves no room for it.
    DiagnosticLog::write(QStringLiteral("test"), QStringLiteral("after close"));

    const QList<QByteArray> lines = dir.read(QStringLiteral("client.log")).split('\n');
    // 1 earlier line + 8 × 2000 thread lines + 1 test line + the empty piece after the final
    // newline = 16002.
    ASSERT_EQ(lines.size(), 1 + kThreads * kLines + 1 + 1); // the last split is the empty end
    EXPECT_EQ(lines.first(), "earlier line");
    EXPECT_TRUE(lines.last().isEmpty());
    // Each line is a millisecond timestamp, the source and then the text. The single \d for the
    // thread number is enough because kThreads is 8.
    const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} remote thread (\d) line (\d+)$)"));
    std::vector<int> next(kThreads, 0);
    for (qsizetype i = 1; i <= kThreads * kLines; ++i) {
        const auto match = shape.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(match.hasMatch()) << lines[i].constData();
        const int thread = match.captured(1).toInt();
        // next[thread] is the index that thread must show next, so any lost, duplicated or
        // reordered line within one thread fails here.
        ASSERT_EQ(match.captured(2).toInt(), next[thread]++) << "thread " << thread;
    }
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(" test two  lines")) << lines[lines.size() - 2].constData();
}

// The end-to-end scripts read the log while the client runs.
TEST(DiagnosticLog, ALineReachesTheFileWithoutClosing)
{
    TempDir dir;
    ASSERT_TRUE(DiagnosticLog::open(dir.file(QStringLiteral("client.log"))));
    DiagnosticLog::write(QStringLiteral("test"), QStringLiteral("soon"));
    bool seen = false;
    // Polls for up to 500 × 10 ms, about five seconds, since the line may reach the file some time
    // after write() returns.
    for (int i = 0; i < 500 && !seen; ++i) {
        seen = dir.read(QStringLiteral("client.log")).endsWith(" test soon\n");
        if (!seen)
            QThread::msleep(10);
    }
    DiagnosticLog::close();
    EXPECT_TRUE(seen);
}
