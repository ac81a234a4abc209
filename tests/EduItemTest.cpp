/*
 * Tests how EduItem reads and writes question files: INI-style text with CRLF line endings, a
 * [General] section holding the count, numbered question texts and dates, then one section per
 * question named after its text. Fixtures are written as readable literals and passed through
 * crlf, and round trips go through save and load in a temporary folder. The last test checks
 * EduPoints, which keeps point values as exact hundredths and formats them either for the file or
 * for a locale.
 */
#include "edu/EduItem.h"

#include "edu/EduPoints.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {
// Turns each LF into CRLF, so fixtures can be typed with plain \n and still match the line endings
// the reader and writer use.
QByteArray crlf(const char *lines)
{
    return QByteArray(lines).replace("\n", "\r\n");
}
} // namespace

TEST(EduItem, ReadsATestFileAsAuthorsWriteIt)
{
    // count=3 names three questions but only two sections follow, so the third keeps its text and
    // gets empty answers. Dates are day, month and year digits, so 01092026 is 1 September 2026,
    // and points=2.5 reads as 250 hundredths.
    const auto item = EduItem::fromBytes(crlf("[General]\n"
                                              "count=3\n"
                                              "0=Capital of France?\n"
                                              "1=2+2\n"
                                              "2=Missing section\n"
                                              "startdate=01092026\n"
                                              "enddate=31122026\n"
                                              "c1=Geograhpy\n"
                                              "c2=5th\n"
                                              "credits=3\n"
                                              "[Capital of France?]\n"
                                              "r1=Paris\nr2=Lyon\nr3=Nice\nr4=Lille\n"
                                              "ra=0\npoints=2.5\nmf=paris.jpg\n"
                                              "[2+2]\n"
                                              "r1=3\nr2=4\nr3=5\nr4=22\nra=7\n"));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->entries.size(), 3);
    const EduEntry &first = item->entries[0];
    EXPECT_EQ(first.text, QStringLiteral("Capital of France?"));
    EXPECT_EQ(first.answers[0], QStringLiteral("Paris"));
    EXPECT_EQ(first.answers[3], QStringLiteral("Lille"));
    EXPECT_EQ(first.rightAnswer, 0);
    EXPECT_EQ(first.pointsHundredths(), 250);
    EXPECT_EQ(first.mediaFile, QStringLiteral("paris.jpg"));
    EXPECT_EQ(item->entries[1].rightAnswer, -1); // out of range counts as missing
    // The [2+2] section has no points key, so the value is zero rather than a failure.
    EXPECT_EQ(item->entries[1].pointsHundredths(), 0);
    // There is no [Missing section], so that entry keeps default answers.
    EXPECT_EQ(item->entries[2].answers[0], QString());
    EXPECT_EQ(item->startDate, QDate(2026, 9, 1));
    EXPECT_EQ(item->endDate, QDate(2026, 12, 31));
    EXPECT_EQ(item->subject, QStringLiteral("Geograhpy"));
    EXPECT_EQ(item->className, QStringLiteral("5th"));
    EXPECT_EQ(item->credits, QStringLiteral("3"));
}

TEST(EduItem, FileWithoutKeysOrWithAbsurdCount)
{
    // An empty file is not an error: it yields an item with no entries and null dates.
    const auto empty = EduItem::fromBytes(QByteArray());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries.isEmpty());
    EXPECT_TRUE(empty->startDate.isNull());

    // With count=2 but no numbered keys or sections, two default entries are still made.
    const auto bare = EduItem::fromBytes("[General]\r\ncount=2\r\nstartdate=31022026\r\n");
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->entries.size(), 2);
    EXPECT_EQ(bare->entries[1], EduEntry());
    EXPECT_TRUE(bare->startDate.isNull()); // 31 February is no date

    QString error;
    // A count this large is refused instead of creating the entries, and the reason is written
    // through the error pointer.
    EXPECT_FALSE(EduItem::fromBytes("[General]\r\ncount=2000000000\r\n", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(EduItem, PlainFileIsWrittenAsOtherClientsWriteIt)
{
    // The expected output shows the writer's order: [General] with the count, the numbered texts
    // and the dates, then the entry's section. Only keys that hold a value appear there, in the
    // order mf, slide, crds, so unset answers and points produce no keys.
    EduItem item;
    EduEntry page;
    page.text = QStringLiteral("Chapter 1: cells");
    page.slide = QStringLiteral("17.txt");
    page.mediaFile = QStringLiteral("cell.png");
    page.credits = QStringLiteral("7");
    item.entries = { page };
    item.startDate = QDate(2026, 12, 13);
    item.endDate = QDate(2027, 12, 13);
    EXPECT_EQ(item.toBytes(),
        crlf("[General]\n"
             "count=1\n"
             "0=Chapter 1: cells\n"
             "startdate=13122026\n"
             "enddate=13122027\n"
             "[Chapter 1: cells]\n"
             "mf=cell.png\n"
             "slide=17.txt\n"
             "crds=7\n"));
}

TEST(EduItem, AwkwardTextsRoundTrip)
{
    // Each text tests a different feature of the format: line breaks, brackets that look like
    // section headers, percent signs and escape-like sequences, surrounding spaces, quotes,
    // non-ASCII letters and spaces, a tab, ';' and '=', and an empty string. Each text is also
    // used as its entry's first answer.
    const QString texts[] = {
        QStringLiteral("Two\nlines\r\nand a third"),
        QStringLiteral("[bracketed] section?"),
        QStringLiteral("ends with ]"),
        QStringLiteral("a | b | c"),
        QStringLiteral("100% sure? %25 %0A %u0041"),
        QStringLiteral("  padded  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("general"),
        QStringLiteral("Ăștia sunt diacritice"),
        QStringLiteral("\u00A0nbsp\u2003"),
        QStringLiteral("tab\tinside;=equals"),
        QString(),
    };
    EduItem item;
    for (const QString &text : texts) {
        EduEntry entry;
        entry.text = text;
        entry.answers = { text, QStringLiteral("b\nc"), QStringLiteral(" x"), QStringLiteral("[y]") };
        entry.rightAnswer = 2;
        entry.points = QStringLiteral("1.25");
        item.entries.append(entry);
    }
    TempDir dir;
    QString error;
    // Saving goes through a real file so load reads back exactly what was written; the error text
    // is printed if the save fails.
    ASSERT_TRUE(item.save(dir.file(QStringLiteral("test.ini")), &error)) << error.toStdString();
    const auto again = EduItem::load(dir.file(QStringLiteral("test.ini")));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->entries.size(), item.entries.size());
    for (int i = 0; i < item.entries.size(); ++i) {
        if (item.entries[i].text.isEmpty()) // an empty text has no section to hold its answers
            EXPECT_EQ(again->entries[i].text, QString());
        else
            EXPECT_EQ(again->entries[i], item.entries[i]) << i;
    }
    // Saving the loaded item again must give the same bytes, so nothing is escaped twice or lost.
    EXPECT_EQ(again->toBytes(), item.toBytes());
    // The list stays first: a question named "general" does not replace it.
    EXPECT_TRUE(item.toBytes().startsWith("[General]\r\ncount=13\r\n"));
}

TEST(EduItem, SectionsOfRemovedEntriesAndUnknownKeysSurviveASave)
{
    // The General section holds an unknown key (author) and a numbered key (3) past the count, and
    // the [Removed] section belongs to no entry.
    auto item = EduItem::fromBytes(crlf("[General]\ncount=1\n0=Kept\nauthor=ana\n3=stale\n"
                                        "[Kept]\nr1=a\n[Removed]\nr1=old\nra=1\n"));
    ASSERT_TRUE(item);
    // The unknown key and the orphan section are written back unchanged, while the numbered key
    // beyond the count is dropped.
    EXPECT_EQ(item->toBytes(),
        crlf("[General]\ncount=1\n0=Kept\nauthor=ana\n[Kept]\nr1=a\n[Removed]\nr1=old\nra=1\n"));
}

TEST(EduPoints, HundredthsAreExactWhateverTheLocale)
{
    // Each row pairs an input with the expected hundredths. A dot or a comma separates decimals,
    // surrounding spaces are ignored, and a sign or a missing whole or fractional part is
    // accepted. More than two decimals, a second separator, an exponent, no digits or a value too
    // large are refused.
    const struct {
        const char *text;
        std::optional<qint64> hundredths; // nullopt: refused
    } rows[] = {
        { "2.5", 250 },
        { "10", 1000 },
        { "0.1", 10 },
        { "0,1", 10 },
        { " 3 ", 300 },
        { "1.25", 125 },
        { "-0.5", -50 },
        { ".5", 50 },
        { "5.", 500 },
        { "2.505", {} },
        { "1.2.3", {} },
        { "", {} },
        { "abc", {} },
        { "1e2", {} },
        { ".", {} },
        { "99999999999999", {} },
    };
    for (const auto &r : rows)
        EXPECT_EQ(EduPoints::parse(QString::fromLatin1(r.text)), r.hundredths) << r.text;
    // 0.1 + 8.2 + 1.7 is 10, not 9.999999999999998.
    const qint64 sum = *EduPoints::parse(u"0.1") + *EduPoints::parse(u"8.2") + *EduPoints::parse(u"1.7");
    // 10 + 820 + 170 = 1000 hundredths, which format writes as 10 with no decimals.
    EXPECT_EQ(sum, 1000);
    EXPECT_EQ(EduPoints::format(sum), QStringLiteral("10"));

    const struct {
        qint64 hundredths;
        const char *file;
        const char *german;
    } shown[] = { { 250, "2.5", "2,5" }, { 1000, "10", "10" }, { 5, "0.05", "0,05" }, { 400, "4", "4" },
        { -50, "-0.5", "-0,5" } };
    // format always uses a dot and drops trailing zeros, so 250 gives 2.5 and 400 gives 4, while
    // display uses the given locale's decimal separator.
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const auto &s : shown) {
        EXPECT_EQ(EduPoints::format(s.hundredths), QLatin1String(s.file));
        EXPECT_EQ(EduPoints::display(s.hundredths, german), QLatin1String(s.german));
    }
}
