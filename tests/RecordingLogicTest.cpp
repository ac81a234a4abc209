/*
 * Tests the pure helpers behind recording and re-runs: file names and stamps, progress text,
 * refusal mapping, re-run request codes and day labels, and the guard that stops a recording. Each
 * test feeds fixed inputs and compares the returned strings or values. The guard's clock is a
 * lambda over a local counter, so its time moves only when the test changes it.
 */
#include "recording/RecordingGuard.h"
#include "recording/RecordingNames.h"
#include "recording/RecordingProgress.h"
#include "recording/RecordingRefusal.h"
#include "recording/RerunRequest.h"

#include <gtest/gtest.h>

TEST(RecordingNames, BuildsFileNamesInTheFolderWithOneSeparator)
{
    // MM/dd/yyyy gives 12/11/2026 and h:mm:ss AP gives 10:32:05 PM; with the separators dropped
    // they join into 12112026103205PM.
    const QString stamp = RecordingNames::timeStamp(QDateTime(QDate(2026, 12, 11), QTime(22, 32, 5)),
        QStringLiteral("MM/dd/yyyy"), QStringLiteral("h:mm:ss AP"));
    EXPECT_EQ(stamp, QStringLiteral("12112026103205PM"));
    // Each row expects folder/caption-S plus .asf, " (re-run).asf" or .jpg. A trailing slash is
    // not doubled, and a trailing backslash gives way to one slash. Slashes inside the caption
    // become underscores while its dots stay.
    const struct {
        const char *folder, *caption, *live, *rerun, *snapshot;
    } rows[] = {
        { "/rec", "Kestrel News", "/rec/Kestrel News-S.asf", "/rec/Kestrel News-S (re-run).asf",
            "/rec/Kestrel News-S.jpg" },
        { "/rec/", "Kids", "/rec/Kids-S.asf", "/rec/Kids-S (re-run).asf", "/rec/Kids-S.jpg" },
        { "C:\\rec\\", "Kids", "C:\\rec/Kids-S.asf", "C:\\rec/Kids-S (re-run).asf", "C:\\rec/Kids-S.jpg" },
        // A separator in a caption would name another folder.
        { "/rec", "../Up/Down", "/rec/.._Up_Down-S.asf", "/rec/.._Up_Down-S (re-run).asf",
            "/rec/.._Up_Down-S.jpg" },
    };
    for (const auto &r : rows) {
        const QString folder = QString::fromLatin1(r.folder), caption = QString::fromLatin1(r.caption);
        EXPECT_EQ(RecordingNames::liveFile(folder, caption, QStringLiteral("S")), QLatin1String(r.live));
        EXPECT_EQ(RecordingNames::rerunFile(folder, caption, QStringLiteral("S")), QLatin1String(r.rerun));
        EXPECT_EQ(
            RecordingNames::snapshotFile(folder, caption, QStringLiteral("S")), QLatin1String(r.snapshot));
    }
    // The locale's own formats never leave a separator or a time zone in the stamp.
    const QString local = RecordingNames::timeStamp(
        QDateTime(QDate(2026, 12, 11), QTime(22, 32, 5)), QLocale(QLocale::English, QLocale::UnitedStates));
    // Only the ends are checked, so the form of the year in the middle is left to the locale.
    EXPECT_TRUE(local.startsWith(QStringLiteral("1211"))) << local.toStdString();
    EXPECT_TRUE(local.endsWith(QStringLiteral("103205PM"))) << local.toStdString();
}

TEST(RecordingProgress, TimeAndSizeWhateverTheLocale)
{
    struct Case {
        int64_t seconds;
        uint64_t bytes;
        const char *shown;
    };
    // Figures are cut, not rounded: 999,999,999 bytes shows 999.9 MB and 12,345,678,901 shows
    // 12.34 GB. Units step by 1,000,000 and 1,000,000,000 bytes, and hours run past 24, as 90,000
    // s gives 25:00:00.
    const Case cases[] = {
        { 0, 0, "0:00:00, 0.0 MB" },
        { 59, 99'999, "0:00:59, 0.0 MB" },
        { 61, 1'000'000, "0:01:01, 1.0 MB" },
        { 3'599, 12'345'678, "0:59:59, 12.3 MB" },
        { 3'600, 999'999'999, "1:00:00, 999.9 MB" },
        { 36'061, 1'000'000'000, "10:01:01, 1.00 GB" },
        { 90'000, 12'345'678'901, "25:00:00, 12.34 GB" },
        { -5, 5'000'000, "0:00:00, 5.0 MB" }, // a clock stepped back shows no negative time
    };
    // Saves the default so it can be put back after the German run, leaving later tests in this
    // process on the old default.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German)); // a comma locale must not change the figures
    for (const Case &c : cases)
        EXPECT_EQ(RecordingProgress::text(c.seconds, c.bytes), QString::fromLatin1(c.shown)) << c.shown;
    QLocale::setDefault(before);
}

TEST(RecordingRefusal, MapsAnswersToTheTextShown)
{
    // "recording not available..." always reads as a re-run refusal. The same text without its
    // first letter does so only when the rerun flag is set. A one-letter answer becomes "protocol
    // problem...", and unknown text passes through.
    const struct {
        const char *answer;
        bool rerun;
        bool denied;
        const char *shown;
    } rows[] = {
        { "a", false, false, "protocol problem..." },
        { "Please update the Kestrel TV client...", false, false, "Please update the Kestrel TV client..." },
        { "Your device's date and time are incorrect...", false, false,
            "Your device's date and time are incorrect..." },
        { "channel not available for the moment...", false, false,
            "channel not available for the moment..." },
        { "subscription required...", false, false, "subscription required..." },
        { "subscription expired...", false, false, "subscription expired..." },
        { "recording not available...", false, false, "re-run not available..." },
        { "ecording not available...", false, false, "ecording not available..." },
        { "ecording not available...", true, false, "re-run not available..." },
        { "access denied...", false, true, "" },
        { "access denied...", true, true, "" },
        { "something else", true, false, "something else" },
    };
    for (const auto &r : rows) {
        const RecordingRefusal::Refusal refusal
            = RecordingRefusal::map(QString::fromLatin1(r.answer), r.rerun);
        EXPECT_EQ(refusal.accessDenied, r.denied) << r.answer;
        // For access denied only the flag is compared; the text is not checked.
        if (!r.denied) {
            EXPECT_EQ(refusal.shownText, QLatin1String(r.shown)) << r.answer;
        }
    }
    QString label;
    // Both two-letter codes are dropped before the address, and the second one, LD, comes back
    // through the pointer.
    EXPECT_EQ(
        RecordingRefusal::stripQuality(QStringLiteral("SDLDmms://h/x"), &label), QStringLiteral("mms://h/x"));
    EXPECT_EQ(label, QStringLiteral("LD"));
    EXPECT_EQ(RecordingRefusal::stripLiveQuality(QStringLiteral("HDmms://h/x")), QStringLiteral("mms://h/x"));
    EXPECT_EQ(RecordingRefusal::stripLiveQuality(QStringLiteral("SDmms://h/x")), QStringLiteral("mms://h/x"));
    // A leading HD or SD is removed even when no address follows it.
    EXPECT_EQ(RecordingRefusal::stripLiveQuality(QStringLiteral("HDTV off air")), QStringLiteral("TV off air"));
    EXPECT_TRUE(RecordingRefusal::isAddress(QStringLiteral("http://h/x")));
    EXPECT_FALSE(RecordingRefusal::isAddress(QStringLiteral("subscription required...")));
}

TEST(RerunRequest, HourTextsOnBothClocks)
{
    // Both lists hold one text per starting hour. The 12-hour list names midnight 12:00 AM, and
    // the 24-hour list ends its last slot at 24:00.
    const QStringList twelve = RerunRequest::rerunHourTexts(false);
    const QStringList twentyFour = RerunRequest::rerunHourTexts(true);
    ASSERT_EQ(twelve.size(), 24);
    ASSERT_EQ(twentyFour.size(), 24);
    EXPECT_EQ(twelve[0], QStringLiteral("12:00 AM - 1:00 AM"));
    EXPECT_EQ(twelve[11], QStringLiteral("11:00 AM - 12:00 PM"));
    EXPECT_EQ(twelve[12], QStringLiteral("12:00 PM - 1:00 PM"));
    EXPECT_EQ(twelve[23], QStringLiteral("11:00 PM - 12:00 AM"));
    EXPECT_EQ(twentyFour[0], QStringLiteral("0:00 - 1:00"));
    EXPECT_EQ(twentyFour[9], QStringLiteral("9:00 - 10:00"));
    EXPECT_EQ(twentyFour[23], QStringLiteral("23:00 - 24:00"));
}

TEST(RerunRequest, DayLabel)
{
    // By the row notes, today counts Monday as 1 while weekday counts Monday as 0, so 3 and 2 are
    // both Wednesday. A slot later than the current hour on today's weekday is "7 days ago". The
    // current hour is Today, the previous day (even across the week's end) is Yesterday, and two
    // days back gets no label.
    const struct {
        int today, hour, weekday, slot;
        const char *label;
    } rows[] = {
        { 3, 9, 2, 10, "7 days ago" }, // Wednesday 09:30, Wednesday 10-11 AM
        { 3, 9, 2, 9, "Today" }, // Wednesday 9-10 AM
        { 3, 9, 1, 9, "Yesterday" }, // Tuesday
        { 1, 9, 6, 20, "Yesterday" }, // on a Monday, Sunday
        { 3, 9, 0, 9, "" }, // Monday, seen from Wednesday
        { 7, 23, 6, 23, "Today" },
    };
    for (const auto &r : rows)
        EXPECT_EQ(RerunRequest::dayLabel(r.today, r.hour, r.weekday, r.slot), QLatin1String(r.label))
            << r.today << " " << r.weekday << " " << r.slot;
}

TEST(RerunRequest, PartsCodesAndTheRequest)
{
    // "3" gives four parts, the fourth selected.
    const RerunRequest::Answer first
        = RerunRequest::read(QStringLiteral("rrup"), QStringLiteral("3mms://h:1/rerun/news_4.asf"));
    ASSERT_TRUE(first.parts.has_value());
    EXPECT_EQ(*first.parts, 4);
    EXPECT_TRUE(first.isAddress);
    EXPECT_EQ(first.rest, QStringLiteral("mms://h:1/rerun/news_4.asf"));
    // With false, part 1 of 4 gives rru2, while the last part, 3, gives rrup, as does -1 with no
    // parts. With true each call gives rrun.
    EXPECT_EQ(RerunRequest::commandCode(1, 4, false), QStringLiteral("rru2"));
    EXPECT_EQ(RerunRequest::commandCode(3, 4, false), QStringLiteral("rrup"));
    EXPECT_EQ(RerunRequest::commandCode(-1, 0, false), QStringLiteral("rrup"));
    EXPECT_EQ(RerunRequest::commandCode(1, 4, true), QStringLiteral("rrun"));
    EXPECT_EQ(RerunRequest::commandCode(-1, 0, true), QStringLiteral("rrun"));

    EXPECT_TRUE(RerunRequest::read(QStringLiteral("rrup"), QStringLiteral("none")).notAvailable);
    const RerunRequest::Answer sd
        = RerunRequest::read(QStringLiteral("rrup"), QStringLiteral("1SDmms://h/x"));
    EXPECT_EQ(*sd.parts, 2);
    EXPECT_EQ(sd.label, QStringLiteral("SD"));
    // Other codes read no digit and no "n".
    const RerunRequest::Answer part = RerunRequest::read(QStringLiteral("rru2"), QStringLiteral("mms://h/x"));
    EXPECT_FALSE(part.parts.has_value());
    EXPECT_FALSE(
        RerunRequest::read(QStringLiteral("rru2"), QStringLiteral("recording not available...")).isAddress);
    // Digits beyond ASCII are not part counts.
    EXPECT_FALSE(RerunRequest::read(QStringLiteral("rrup"), QString::fromUtf8("\u0663mms://h/x")).parts);

    // The text is the code, the user, "|", then the other fields joined by ^ with each space
    // turned into ~. maskedText puts *** where the password stood.
    const Command request = RerunRequest::build(QStringLiteral("rru2"), QStringLiteral("demo"),
        QStringLiteral("p w"), QStringLiteral("Kestrel News"), QStringLiteral("Kestrel News"),
        QStringLiteral("128"), 3, 10, QStringLiteral("Orbis Net"), QStringLiteral("358"));
    EXPECT_EQ(
        request.text(), QStringLiteral("rru2demo|p~w^Kestrel~News^Kestrel~News^128^3^10^Orbis~Net^358"));
    EXPECT_EQ(request.maskedText(),
        QStringLiteral("rru2demo|***^Kestrel~News^Kestrel~News^128^3^10^Orbis~Net^358"));
    // The writer reads an mms re-run as MMS over HTTP, as the player plays it.
    EXPECT_EQ(RerunRequest::recordingAddress(QStringLiteral("mms://h:1/rerun/a.asf")),
        QStringLiteral("mmsh://h:1/rerun/a.asf"));
    EXPECT_EQ(RerunRequest::recordingAddress(QStringLiteral("mmsh://h:1/rerun/a.asf")),
        QStringLiteral("mmsh://h:1/rerun/a.asf"));
    EXPECT_EQ(
        RerunRequest::recordingAddress(QStringLiteral("http://h/a.asf")), QStringLiteral("http://h/a.asf"));
}

TEST(RerunRequest, QualitiesOfAChannel)
{
    DefinitionLists lists;
    lists.low = { QStringLiteral("Kids") };
    lists.standard = { QStringLiteral("Kids"), QStringLiteral("Stiri") };
    lists.high = { QStringLiteral("Kids") };
    EXPECT_EQ(RerunRequest::qualities(QStringLiteral("Kids"), lists),
        (QStringList { QStringLiteral("high definition"), QStringLiteral("standard definition"),
            QStringLiteral("low definition") }));
    // RO_Stiri matches the Stiri entry of the standard list, although the caption carries RO_
    // before that name.
    EXPECT_EQ(RerunRequest::qualities(QStringLiteral("RO_Stiri"), lists),
        QStringList { QStringLiteral("standard definition") });
    EXPECT_TRUE(RerunRequest::qualities(QStringLiteral("Docu"), lists).isEmpty());
    EXPECT_EQ(RerunRequest::bandwidthFor(QStringLiteral("low definition")), QStringLiteral("128"));
    EXPECT_EQ(RerunRequest::bandwidthFor(QStringLiteral("high definition")), QStringLiteral("1024"));
}

TEST(RecordingGuard, WatchdogAndFiveMinuteLimitOnAFakeClock)
{
    int64_t now = 0;
    // The guard reads time only through this lambda, so the test steps the clock by hand.
    RecordingGuard guard([&now] { return now; });
    using Stop = RecordingGuard::Stop;

    // Not armed before the first sample: a silent source runs on.
    guard.start(false);
    // Two hundred fake seconds with no sample never stop the guard, since the watchdog waits for a
    // first sample.
    for (int i = 0; i < 200; ++i, now += 1000)
        ASSERT_EQ(guard.tick(), Stop::None);
    EXPECT_FALSE(guard.watchdogArmed());

    // The 61st tick without a sample stops; a sample starts the count again.
    guard.sample();
    // now stays fixed here, so the watchdog counts ticks since the last sample, not elapsed time:
    // 60 ticks pass and the 61st returns NoData.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(guard.tick(), Stop::None);
    guard.sample();
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(guard.tick(), Stop::None) << i;
    EXPECT_EQ(guard.tick(), Stop::NoData);
    EXPECT_FALSE(guard.running());
    // Once the guard has stopped, later ticks report None, so a stop is reported once.
    EXPECT_EQ(guard.tick(), Stop::None);

    // An account that may not record freely stops after 300 s, samples or not.
    now = 0;
    guard.start(true);
    for (; now < 300000; now += 1000) {
        guard.sample();
        ASSERT_EQ(guard.tick(), Stop::None) << now;
    }
    // Samples arrived every second, yet at 300,000 ms the tick returns Limit: this limit follows
    // the clock from start, not the samples.
    EXPECT_EQ(guard.tick(), Stop::Limit);

    // An account that may record runs on.
    now = 0;
    // With false, the same samples run 900 s, three times the limit, without a stop.
    guard.start(false);
    for (; now < 900000; now += 1000) {
        guard.sample();
        ASSERT_EQ(guard.tick(), Stop::None);
    }
}
