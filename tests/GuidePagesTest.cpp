/*
 * Checks the helpers behind the television guide and now-on pages. They choose the date of a
 * weekly re-run slot, build the guide and now-on addresses with encoded values, filter channel
 * captions, and pick the caption of the most-viewed text. Each test feeds fixed inputs and
 * compares exact results, with local times built by the at helper.
 */
#include "tv/GuidePages.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
// Local date and time for short cases; the minute defaults to 0.
QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}
} // namespace

// The expected result is the latest past occurrence of the weekday (1 Monday to 7 Sunday) at the
// slot hour, with the minute set to 1. A slot that already passed today counts as today, and one
// still to come today goes a week back.
TEST(GuidePages, GuideDateOfAReRunSlot)
{
    // 2026-12-14 is a Monday, 2026-12-16 a Wednesday.
    struct Case
    {
        const char *what;
        QDateTime now;
        int weekday;
        int hour;
        QDateTime expected;
    } cases[] = {
        {"Monday 20:00 asked on Monday 15:00: a week back", at(2026, 12, 14, 15, 30), 1, 20, at(2026, 12, 7, 20, 1)},
        {"Monday 20:00 asked on Monday 21:00: today", at(2026, 12, 14, 21), 1, 20, at(2026, 12, 14, 20, 1)},
        {"Monday 15:00 asked on Monday 15:40: today", at(2026, 12, 14, 15, 40), 1, 15, at(2026, 12, 14, 15, 1)},
        {"Friday asked on Wednesday: five days back", at(2026, 12, 16, 10), 5, 8, at(2026, 12, 11, 8, 1)},
        {"Monday asked on Wednesday: two days back", at(2026, 12, 16, 10), 1, 23, at(2026, 12, 14, 23, 1)},
        {"Sunday asked on Tuesday 1 December: back across the month", at(2026, 12, 1, 10), 7, 0, at(2026, 11, 29, 0, 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuidePages::guideDate(c.now, true, c.weekday, c.hour), c.expected) << c.what;

    const QDateTime now = at(2026, 12, 16, 10, 17);
    // With re-runs off, or with weekday 0, the current time comes back unchanged.
    EXPECT_EQ(GuidePages::guideDate(now, false, 5, 8), now) << "live content asks for now";
    EXPECT_EQ(GuidePages::guideDate(now, true, 0, 8), now) << "no weekday chosen";

    // Sunday 28 March 2027 has 23 hours in Bucharest: asked just after
    // midnight on Monday, Sunday's slot is one date back, not two.
    const QTimeZone bucharest("Europe/Bucharest");
    // Needs time zone data. Without it, the test stops rather than compare against a wrong zone.
    ASSERT_TRUE(bucharest.isValid());
    const QDateTime mondayNight(QDate(2027, 3, 29), QTime(0, 30), bucharest);
    EXPECT_EQ(GuidePages::guideDate(mondayNight, true, 7, 20), QDateTime(QDate(2027, 3, 28), QTime(20, 1), bucharest));
}

// day is month then day and hour has two digits: 5 March at 07:00 gives day=0305&hour=07. The
// channel and the user are percent-encoded, including &, = and #.
TEST(GuidePages, GuideAddressSendsMonthFirstAndEncodesNames)
{
    EXPECT_EQ(GuidePages::guideAddress(QStringLiteral("http://h:8080"), QStringLiteral("Kestrel News"),
                                       at(2026, 3, 5, 7), QStringLiteral("demo")),
              QStringLiteral("http://h:8080/epg/epg.php?channel=Kestrel%20News&day=0305&hour=07&user=demo"));
    // A name cannot add keys of its own to the query.
    EXPECT_EQ(GuidePages::guideAddress(QStringLiteral("http://h"), QStringLiteral("A&user=x"),
                                       at(2026, 11, 25, 23), QStringLiteral("u#1")),
              QStringLiteral("http://h/epg/epg.php?channel=A%26user%3Dx&day=1125&hour=23&user=u%231"));
}

TEST(GuidePages, NowOnChannelList)
{
    // Captions starting with '@' or ending in '>' are dropped, and a "RO_" prefix is removed. All
    // others, a trailing '*' included, are kept in their order.
    const QStringList captions{QStringLiteral("@Now on Kestrel TV"), QStringLiteral("Kestrel News"),
                               QStringLiteral("RO_Stiri"),           QStringLiteral("Sport Plus*"),
                               QStringLiteral("Video on Demand>"),   QStringLiteral("Kids")};
    EXPECT_EQ(GuidePages::nowOnChannels(captions),
        (QStringList{QStringLiteral("Kestrel News"), QStringLiteral("Stiri"), QStringLiteral("Sport Plus*"),
            QStringLiteral("Kids")}));
    // An empty caption list gives an empty channel list.
    EXPECT_TRUE(GuidePages::nowOnChannels({}).isEmpty());

    // Each name is encoded before the names are joined with commas, so the comma inside "News,
    // Late" becomes %2C and cannot split it. The boolean selects channels_show.php instead of
    // channels.php, and imgr is always 4 here.
    EXPECT_EQ(GuidePages::nowOnAddress(QStringLiteral("http://h:8090"), false, 586,
                  {QStringLiteral("Kestrel News"), QStringLiteral("Stiri"), QStringLiteral("News, Late")}),
        QStringLiteral(
            "http://h:8090/channels.php?redirected=true&wsize=586&imgr=4&chans=Kestrel%20News,Stiri,News%2C%20Late"));
    EXPECT_EQ(GuidePages::nowOnAddress(QStringLiteral("http://h"), true, 400, {QStringLiteral("Kids")}),
              QStringLiteral("http://h/channels_show.php?redirected=true&wsize=400&imgr=4&chans=Kids"));
}

// A channel answer is prefixed with "Kestrel TV :: Top - " unless the Zelcom flag is set. Without
// the flag, velmar_edu shows Velmar EDU for both non-channel answers. A failed request gives
// Kestrel TV even on velmar_edu.
TEST(GuidePages, MostViewedTexts)
{
    struct Case
    {
        bool ok;
        const char *answer;
        const char *network;
        bool zelcom;
        const char *expected;
    } cases[] = {
        {true, "Kestrel News", "velmar", false, "Kestrel TV :: Top - Kestrel News"},
        {true, "Kestrel News", "velmar", true, "Zelcom Smart TV"},
        {true, "not available", "velmar", false, "Kestrel TV"},
        {true, "not available", "velmar_edu", false, "Velmar EDU"},
        {true, "not available", "velmar_edu", true, "Zelcom Smart TV"},
        {true, "Watch live TV from anywhere", "velmar_edu", false, "Velmar EDU"},
        {true, "Watch live TV from anywhere", "omnira", true, "Kestrel TV"},
        {false, "", "velmar_edu", false, "Kestrel TV"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuidePages::mostViewedText(c.ok, QString::fromLatin1(c.answer), QString::fromLatin1(c.network),
                                             c.zelcom),
                  QString::fromLatin1(c.expected))
            << c.answer << " on " << c.network;
}
