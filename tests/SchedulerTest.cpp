/*
 * Tests the recording schedule: how one entry becomes a pipe-separated line and back, and how the
 * schedule file follows each add, replace and remove, so that a new Scheduler that loads it sees
 * the same list. It also tests how due() hands out each entry exactly once. The checks call
 * startChecking() first and then feed due() times that jump forward, repeat a minute or go back.
 */
#include "recording/Scheduler.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {
// Every helper entry falls on the same day with duration text 90, so only the time, the channel
// and the delete flag tell entries apart.
SchedulerEntry entry(int hour, int minute, const char *channel, bool deleteAfter = true)
{
    SchedulerEntry e;
    e.year = 2026;
    e.month = 12;
    e.day = 24;
    e.hour = hour;
    e.minute = minute;
    e.duration = QStringLiteral("90");
    e.channel = QString::fromLatin1(channel);
    e.deleteAfter = deleteAfter;
    return e;
}
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 24), QTime(hour, minute, second));
}
} // namespace

TEST(Scheduler, EntryLinesAndTheFile)
{
    const SchedulerEntry e = entry(20, 0, "Kestrel News");
    // Fields come out in the order the helper sets them, with the delete flag true written as -1
    // and the shutdown flag false as 0.
    EXPECT_EQ(e.toLine(), QStringLiteral("2026|12|24|20|0|90|Kestrel News|-1|0"));
    // Flags accept -1/0 and True/False. A missing ninth field, a non-numeric day or an unknown
    // flag word rejects the line, while a non-numeric duration still parses.
    const struct {
        const char *line;
        bool ok, deleteAfter, shutdown;
    } rows[] = {
        { "2026|12|24|20|0|90|Kids|-1|0", true, true, false },
        { "2026|12|24|20|0|90|Kids|False|True", true, false, true },
        { "2026|12|24|20|0|abc|Kids|0|-1", true, false, true }, // checked when due
        { "2026|12|24|20|0|90|Kids|-1", false, false, false },
        { "2026|12|x|20|0|90|Kids|-1|0", false, false, false },
        { "2026|12|24|20|0|90|Kids|maybe|0", false, false, false },
    };
    for (const auto &r : rows) {
        const auto parsed = SchedulerEntry::parse(QString::fromLatin1(r.line));
        ASSERT_EQ(parsed.has_value(), r.ok) << r.line;
        if (parsed) {
            EXPECT_EQ(parsed->deleteAfter, r.deleteAfter) << r.line;
            EXPECT_EQ(parsed->shutdown, r.shutdown) << r.line;
        }
    }
    // The parsed but non-numeric duration yields no minutes.
    EXPECT_FALSE(SchedulerEntry::parse(QStringLiteral("2026|12|24|20|0|abc|Kids|0|-1"))->durationMinutes());

    TempDir dir;
    Scheduler scheduler(dir.file(QStringLiteral("scheduler.dat")));
    scheduler.add(e);
    scheduler.add(entry(21, 5, "Kids", false));
    // Lines end in CR LF and keep the order of add(); the second entry's false delete flag is
    // written as 0.
    EXPECT_EQ(dir.read(QStringLiteral("scheduler.dat")),
        QByteArray("2026|12|24|20|0|90|Kestrel News|-1|0\r\n2026|12|24|21|5|90|Kids|0|0\r\n"));
    // An edit reaches the file at once, so a restart keeps it.
    SchedulerEntry edited = e;
    edited.duration = QStringLiteral("45");
    // replace() takes the list position, here 0 for the first entry added.
    scheduler.replace(0, edited);
    Scheduler restarted(dir.file(QStringLiteral("scheduler.dat")));
    restarted.load();
    ASSERT_EQ(restarted.entries().size(), 2);
    EXPECT_EQ(restarted.entries()[0], edited);
    // removeEntry() matches by value and rewrites the file too, as the reload below shows with
    // only the second entry left.
    restarted.removeEntry(edited);
    Scheduler again(dir.file(QStringLiteral("scheduler.dat")));
    again.load();
    ASSERT_EQ(again.entries().size(), 1);
    EXPECT_EQ(again.entries()[0].channel, QStringLiteral("Kids"));
}

TEST(Scheduler, MinuteCheckFindsEachDueEntryOnceEvenWhenLate)
{
    TempDir dir;
    Scheduler scheduler(dir.file(QStringLiteral("scheduler.dat")));
    scheduler.add(entry(20, 0, "Kestrel News", false));
    scheduler.add(entry(20, 0, "Kids", false));
    scheduler.add(entry(20, 2, "Music Box", false));

    scheduler.startChecking(at(19, 59, 10));
    EXPECT_TRUE(scheduler.due(at(19, 59, 40)).isEmpty());
    // Both entries of 20:00, in list order, at the first check of that minute.
    const auto due = scheduler.due(at(20, 0, 40));
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].channel, QStringLiteral("Kestrel News"));
    EXPECT_EQ(due[1].channel, QStringLiteral("Kids"));
    // Never twice, even with an extra check in the same minute.
    EXPECT_TRUE(scheduler.due(at(20, 0, 59)).isEmpty());
    // A check that lands late (20:01:40 -> 20:03:01) still finds 20:02.
    EXPECT_TRUE(scheduler.due(at(20, 1, 40)).isEmpty());
    // The 20:01:40 check found nothing; this one covers the skipped minute 20:02 as well as 20:03.
    const auto late = scheduler.due(at(20, 3, 1));
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0].channel, QStringLiteral("Music Box"));
    // A clock set back does not bring 20:02 round again.
    EXPECT_TRUE(scheduler.due(at(20, 1, 0)).isEmpty());
    EXPECT_TRUE(scheduler.due(at(20, 2, 30)).isEmpty());

    // The program started in the entry's minute finds it at its first check.
    Scheduler fresh(dir.file(QStringLiteral("scheduler.dat")));
    fresh.load();
    // The start minute itself still counts, so the 20:02 entry comes out at the next check.
    fresh.startChecking(at(20, 2, 50));
    EXPECT_EQ(fresh.due(at(20, 3, 50)).size(), 1);
}
