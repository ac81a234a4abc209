/*
 * Exercises the helpers behind channel playback. They build the channel request and read the
 * server's answer, step through the channel list, and convert the buffer box and volume slider.
 * Other cases turn a server address into the one the player opens, screen which addresses may
 * reach the player, parse the time service's answer, write the ASX playlist, name the provider,
 * format progress and advance the re-run choice. Most cases are tables of inputs and expected
 * outputs run through one loop, so a new case is one more row.
 */
#include "tv/ChannelRequest.h"
#include "tv/ClockSync.h"
#include "tv/Playback.h"
#include "tv/VolumeControl.h"
#include "protocol/SessionAnswers.h"

#include <gtest/gtest.h>

using namespace ChannelRequest;

TEST(ChannelRequest, BuildsTheRequestWithTildesAndWithoutTheMark)
{
    // The arguments are the user, the password and then the remaining fields. User and password
    // are joined by '|', and every later field follows a '^'.
    const Command request = build(QStringLiteral("john smith"), QStringLiteral("p w"), QStringLiteral("none"),
                                  QStringLiteral("Sport Plus*"), QStringLiteral("512"), QStringLiteral("Orbis Net"),
                                  QStringLiteral("357"));
    // Spaces become '~' in every field, and the trailing '*' mark is dropped from the channel
    // name, so "Sport Plus*" is sent as "Sport~Plus".
    EXPECT_EQ(request.text(), QStringLiteral("john~smith|p~w^none^Sport~Plus^512^Orbis~Net^357"));
    // The masked form replaces the whole password field with "***" and leaves every other field as
    // in text().
    EXPECT_EQ(request.maskedText(), QStringLiteral("john~smith|***^none^Sport~Plus^512^Orbis~Net^357"));
    EXPECT_EQ(dayToken(QDate(2026, 12, 12)), QStringLiteral("357")); // day 346 + 11
    // The token is the day of the year plus 11, so 1 January gives 1 + 11 = 12.
    EXPECT_EQ(dayToken(QDate(2026, 1, 1)), QStringLiteral("12"));
}

TEST(ChannelRequest, ReadsAddressesLabelsAndRejections)
{
    using Kind = Answer::Kind;
    // Each row holds the raw answer, the kind it must be read as, and the expected address,
    // quality label, shown text and one-day price. An empty string means that field stays empty.
    const struct
    {
        const char *answer;
        Kind kind;
        const char *address, *label, *shown, *price;
    } rows[] = {
        {"mms://127.0.0.1:19080/live/news", Kind::Play, "mms://127.0.0.1:19080/live/news", "HD", "", ""},
        {"SDmms://h/live/x", Kind::Play, "mms://h/live/x", "SD", "", ""},
        {"LDhttp://h/x", Kind::Play, "http://h/x", "LD", "", ""},
        {"subscription required...", Kind::Rejection, "", "", "subscription required (click here)", ""},
        {"subscription expired...", Kind::Rejection, "", "", "subscription expired (click here)", ""},
        {"5_one day subscription?", Kind::Rejection, "", "", "one day subscription? (click here)", "5"},
        {"recording not available...", Kind::Rejection, "", "", "re-run not available...", ""},
        {"channel not available for the moment...", Kind::Rejection, "", "",
         "channel not available for the moment...", ""},
        {"access denied...", Kind::AccessDenied, "", "", "access denied...", ""},
        {"Your device's date and time are incorrect...", Kind::ClockWrong, "", "",
         "Your device's date and time are incorrect...", ""},
        {"Please update the Kestrel TV client...", Kind::UpdateRequired, "", "",
         "Please update the Kestrel TV client...", ""},
        {"", Kind::Rejection, "", "", "", ""},
        {"<html>garbage", Kind::Rejection, "", "", "<html>garbage", ""},
    };
    // A leading "5_" is split off as the one-day price. The subscription answers have their
    // trailing "..." replaced by " (click here)". The recording answer is shown as a re-run
    // answer. Empty or unrecognised text is still a Rejection and is shown as it came.
    for (const auto &row : rows) {
        // "HD" is the label used when the answer has no quality prefix. The bare mms row keeps its
        // whole address and gets "HD", while an "SD" or "LD" prefix is cut off the address and
        // becomes the label.
        const Answer a = interpret(QString::fromLatin1(row.answer), QStringLiteral("HD"));
        EXPECT_EQ(a.kind, row.kind) << row.answer;
        EXPECT_EQ(a.address, QString::fromLatin1(row.address)) << row.answer;
        EXPECT_EQ(a.label, QString::fromLatin1(row.label)) << row.answer;
        EXPECT_EQ(a.shownText, QString::fromLatin1(row.shown)) << row.answer;
        EXPECT_EQ(a.oneDayPrice, QString::fromLatin1(row.price)) << row.answer;
    }
    // A bitrate string maps to a label, "128" to LD and "1024" to HD. A value it does not map,
    // such as "64", gives an empty string.
    EXPECT_EQ(qualityLabel(QStringLiteral("128")), QStringLiteral("LD"));
    EXPECT_EQ(qualityLabel(QStringLiteral("1024")), QStringLiteral("HD"));
    EXPECT_EQ(qualityLabel(QStringLiteral("64")), QString());
}

TEST(ChannelRequest, NextAndPreviousWrapAsTheListDoes)
{
    // Index 3 is the catalogue entry, which stepping skips, and index 4 is the entry that parental
    // control skips.
    const QStringList list{"A", "B", "C", "Video on Demand>", "XXX"};
    EXPECT_EQ(nextIndex(-1, list, false), 1);      // nothing selected: the first, then one down
    EXPECT_EQ(nextIndex(4, list, false), 1);       // from the last entry to the second
    EXPECT_EQ(nextIndex(2, list, false), 4);       // the catalogue entry is skipped
    EXPECT_EQ(nextIndex(2, list, true), 1);        // "XXX" under parental control: the second entry
    EXPECT_EQ(previousIndex(1, list, false), 4);   // from the second entry to the last
    EXPECT_EQ(previousIndex(0, list, false), 4);   // from the first to the last
    EXPECT_EQ(previousIndex(4, list, false), 2);   // the catalogue entry is skipped
    // From no selection, previous goes to the last entry, just as from the first.
    EXPECT_EQ(previousIndex(-1, list, false), 4);
    const QStringList adult{"A", "B", "XXX", "D"};
    EXPECT_EQ(previousIndex(3, adult, true), 1);   // "XXX" is stepped over
    // An empty list has nothing to land on and gives -1.
    EXPECT_EQ(nextIndex(0, QStringList{}, false), -1);
}

TEST(Playback, BufferTimeFollowsTheSecondsBox)
{
    const struct
    {
        const char *box;
        int ms;
    } rows[] = {{"2", 500}, {"5", 3000}, {"20", 18000}, {"3", 1000}, {"abc", 5000}, {"", 5000}};
    for (const auto &row : rows)
        EXPECT_EQ(Playback::GetBuffer(QString::fromLatin1(row.box)), row.ms) << row.box;
}

TEST(VolumeControl, SliderArithmeticAndMute)
{
    // Positions run from 0 to 10000, with 10000 as silence. graphVolume is 10000 minus the
    // position, so position 2500 shows as 7500.
    VolumeControl volume(10000); // the stored default: the bottom, silence
    EXPECT_EQ(volume.graphVolume(), 0);
    // VolumeUp moves the position 1000 towards 0. playerPercent is the distance from silence
    // divided by 100: (10000 − 9000) / 100 = 10.
    volume.VolumeUp();
    EXPECT_EQ(volume.position(), 9000);
    EXPECT_EQ(volume.playerPercent(), 10);
    volume.setPosition(2500);
    EXPECT_EQ(volume.graphVolume(), 7500);
    // KTVMute toggles muting and returns the new state. While muted, graphVolume reads 0, and
    // after unmuting it shows 7500 again.
    EXPECT_TRUE(volume.KTVMute());
    EXPECT_EQ(volume.graphVolume(), 0);
    EXPECT_FALSE(volume.KTVMute());
    EXPECT_EQ(volume.graphVolume(), 7500);
    // setPosition clamps into 0..10000, so −50 becomes 0 and, below, 20000 becomes 10000.
    volume.setPosition(-50);
    EXPECT_EQ(volume.position(), 0);
    volume.VolumeDown();
    volume.setPosition(20000);
    EXPECT_EQ(volume.position(), 10000);
    EXPECT_FALSE(volume.KTVMute()) << "nothing to mute at silence";
}

TEST(Playback, TheAddressThePlayerOpens)
{
    // Every mms transport is played as MMS over HTTP; what follows the scheme
    // is what the server sees, built as before.
    const struct {
        const char *cnt;
        const char *title;
        // Live addresses get "?WMBufferTime=<ms>?WMReconnect=-1" appended, even after an existing
        // query such as "?id=5". Re-runs pass through with only the scheme changed.
        bool live;
        // Mode 0 appends "/" and the percent-encoded title to the path, so "Sport Plus" becomes
        // "Sport%20Plus". Modes 1, 2 and 3 in these rows leave the path as it is.
        int mode;
        const char *expected;
    } rows[] = {
        { "mms://127.0.0.1:19080/live/news", "News", true, 0,
            "mmsh://127.0.0.1:19080/live/news/News?WMBufferTime=3000?WMReconnect=-1" },
        { "mms://127.0.0.1:19080/live/news", "Sport Plus", true, 0,
            "mmsh://127.0.0.1:19080/live/news/Sport%20Plus?WMBufferTime=3000?WMReconnect=-1" },
        { "mms://127.0.0.1:19080/live/news", "News", true, 1,
            "mmsh://127.0.0.1:19080/live/news?WMBufferTime=3000?WMReconnect=-1" },
        { "mms://127.0.0.1:19080/live/news", "News", true, 2,
            "mmsh://127.0.0.1:19080/live/news?WMBufferTime=3000?WMReconnect=-1" },
        { "mmsh://h/live/news", "News", true, 1, "mmsh://h/live/news?WMBufferTime=3000?WMReconnect=-1" },
        { "MMS://H:8080/Live/News", "News", true, 0,
            "mmsh://H:8080/Live/News/News?WMBufferTime=3000?WMReconnect=-1" },
        { "mmst://h:1755/live/news", "News", true, 3,
            "mmsh://h:1755/live/news?WMBufferTime=3000?WMReconnect=-1" },
        { "mms://h/live/news?id=5", "News", true, 2,
            "mmsh://h/live/news?id=5?WMBufferTime=3000?WMReconnect=-1" },
        { "mms://h/rerun/a_1.asf", "A", false, 0, "mmsh://h/rerun/a_1.asf" },
        { "http://h/live/news", "News", true, 0, "http://h/live/news/News?WMBufferTime=3000?WMReconnect=-1" },
        { "http://h/rerun/a_1.asf", "A", false, 0, "http://h/rerun/a_1.asf" },
        { "https://h/rerun/a_1.asf", "A", false, 1, "https://h/rerun/a_1.asf" },
        { "rtsp://h/live/news", "News", true, 2, "rtsp://h/live/news?WMBufferTime=3000?WMReconnect=-1" },
    };
    // Every mms, mmst, mmsh or upper-case MMS address comes out with a lowercase "mmsh" scheme,
    // while the case of host and path is kept. http, https and rtsp keep their scheme. The 3000 is
    // the value written after WMBufferTime.
    for (const auto &r : rows)
        EXPECT_EQ(Playback::streamAddress(
                      QString::fromLatin1(r.cnt), QString::fromLatin1(r.title), r.live, r.mode, 3000),
            QString::fromLatin1(r.expected))
            << r.cnt << " mode " << r.mode;
}

TEST(Playback, OnlyNetworkStreamsReachThePlayer)
{
    const struct
    {
        const char *address;
        bool playable;
    } rows[] = {
        {"mms://127.0.0.1:19080/live/news", true},
        {"http://h/rerun/a_1.asf", true},
        {"HTTPS://h/live", true},
        {"mmsh://h/live", true},
        {"MmsT://h/live", true},
        {"mmsu://h/live", true},
        {"rtsp://h:554/live", true},
        {"rtsps://h/live", true},
        {"rtmp://h/app/live", true},
        {"RTMPE://h/app/live", true},
        {"rtmpte://h/app/live", true},
        {" http://h/live \r\n", true}, // as a server line ends
        {"file:///home/user/.ssh/id_rsa", false},
        {"FILE://localhost/etc/passwd", false},
        {"data:video/mp4;base64,AAAA", false},
        {"/etc/passwd", false},
        {"news.asf", false},
        {"ftp://h/live.asf", false},
        {"smb://h/share/a.asf", false},
        {"javascript://h/%0aalert(1)", false},
        {"av://lavfi:testsrc", false},
        {"lavfi://testsrc", false},
        {"memory://abc", false},
        {"http:/h/live", false},
        {"http:///etc/passwd", false},
        {"://h/live", false},
        {"http://h/live\nfile:///etc/passwd", false},
        {"", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Playback::isNetworkStreamAddress(QString::fromLatin1(row.address)), row.playable)
            << row.address;
}

TEST(ClockSync, ReadsTheTimeServiceAnswer)
{
    // The answer gives year, month, day, hour, minute and second, separated by commas and ended by
    // '#'.
    EXPECT_EQ(ClockSync::parse(QStringLiteral("2026,12,12,23,15,7#")),
              QDateTime(QDate(2026, 12, 12), QTime(23, 15, 7)));
    // An empty or short answer, a month out of range, a non-numeric field or unrelated text all
    // give nullopt and not a partial date.
    for (const char *bad : {"", "2026,12,12,23,15", "2026,13,12,23,15,7#", "2026,12,xx,23,15,7#", "garbage"})
        EXPECT_EQ(ClockSync::parse(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(Playback, TheExternalPlaylist)
{
    const QByteArray asx = Playback::asxPlaylist(QStringLiteral("News"), QStringLiteral("http://h/live/news"),
                                                 QStringLiteral("https://home.example"), QStringLiteral("(c) R"));
    // Splitting on LF leaves each line's CR in place and adds one empty piece after the last CRLF,
    // which is why there are 20 pieces.
    const QList<QByteArray> lines = asx.split('\n');
    ASSERT_EQ(lines.size(), 20); // 19 lines, each ending with CR LF
    EXPECT_EQ(lines[0], QByteArray("<ASX version=\"3.0\" BANNERBAR=\"AUTO\">\r"));
    EXPECT_EQ(lines[5], QByteArray("<MOREINFO href=\"https://home.example\" />\r"));
    EXPECT_EQ(lines[10], QByteArray("<REF HREF=\"http://h/live/news\" />\r"));
    // The home page address appears twice, once under a lower-case href and once under an
    // upper-case HREF.
    EXPECT_EQ(lines[15], QByteArray("<MOREINFO HREF=\"https://home.example\" />\r"));
    EXPECT_EQ(lines[18], QByteArray("</ASX>\r"));
    // A title from the server cannot add an entry of its own.
    const QByteArray hostile = Playback::asxPlaylist(QStringLiteral("x</TITLE><REF HREF=\"file:///etc\" />"),
                                                     QStringLiteral("http://h/a?b=1&c=2"), QString(), QString());
    // Whatever markup the title holds, the output keeps a single REF element, the stream's own. A
    // '&' in the stream address is written as &amp;.
    EXPECT_EQ(hostile.count("<REF "), 1);
    EXPECT_TRUE(hostile.contains("http://h/a?b=1&amp;c=2"));
}

TEST(Playback, TheLastMatchingProviderNamesThePlay)
{
    // Provider names are followed by their address patterns. An address that matches several
    // patterns gets the last matching provider, one that matches none gets the first provider, and
    // an empty table gives an empty name.
    const ProviderAnswer table = ProviderAnswer::parse(
        QStringLiteral("203.0.113.9_03xxAlpha|alpha.example|a|xxBeta|stream|b|xxGamma|10.1.,beta.stream|c|"));
    struct Row
    {
        const char *cnt;
        const char *name;
    } rows[] = {
        {"http://alpha.example/live", "Alpha"},      // one match
        {"http://beta.stream.example/x", "Gamma"},   // "stream" and "beta.stream": the last wins
        {"http://nowhere.example/x", "Alpha"},       // no match: the first entry
    };
    for (const Row &row : rows)
        EXPECT_EQ(Playback::providerName(QString::fromLatin1(row.cnt), table), QString::fromLatin1(row.name))
            << row.cnt;
    EXPECT_EQ(Playback::providerName(QStringLiteral("x"), ProviderAnswer{}), QString());
}

TEST(Playback, TheProgressLine)
{
    // Downloaded bytes are shown in whole mebibytes, so 5 × 1024 × 1024 + 1000 shows as 5.
    EXPECT_EQ(Playback::progressLine(true, 42, 5 * 1024 * 1024 + 1000, QStringLiteral("completed"),
                                     QStringLiteral("mega downloaded"), QStringLiteral("buffered")),
              QStringLiteral("42% completed (5 mega downloaded)"));
    // When not downloading, only the percentage and the buffered word appear, and the byte count
    // is not shown.
    EXPECT_EQ(Playback::progressLine(false, 100, 0, QStringLiteral("completed"), QStringLiteral("mega downloaded"),
                                     QStringLiteral("buffered")),
              QStringLiteral("100% buffered"));
}

TEST(Playback, ReRunContinuationStepsPartHourAndWeekday)
{
    using C = Playback::RerunChoice;
    struct Row
    {
        C now;
        C next;
    } rows[] = {
        {{2, 5, 0}, {2, 5, 1}},  // next part
        {{2, 5, 3}, {2, 6, 0}},  // last of 4 parts: the next hour from its first part
        {{2, 23, 3}, {3, 0, 0}}, // last hour: first hour of the next weekday
        {{6, 23, 3}, {0, 0, 0}}, // last weekday: back to the first
    };
    // The arguments 7, 24 and 4 are the weekday, hour and part counts. The choice advances like an
    // odometer: the part carries into the hour, the hour into the weekday, and the last weekday
    // wraps back to the first.
    for (const Row &row : rows)
        EXPECT_EQ(Playback::nextRerunChoice(row.now, 7, 24, 4), row.next)
            << row.now.weekday << ' ' << row.now.hour << ' ' << row.now.part;
}
