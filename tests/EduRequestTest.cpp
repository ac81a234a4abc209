/*
 * Tests the text commands sent to the education server, the parsing of its answers, the checks on
 * catalogue addresses and on file names received from other users, and EduRun, which steps through
 * an item's questions and builds the finishing command. Commands are built from an EduKind, the
 * user's name and password and an entry's identifier and title, and are compared as whole strings.
 * The EduRun tests call answer, nextPage and back in order, then read the score, the result text
 * and the finish command. A scoped helper switches number formatting to German to show that
 * scoring does not follow the locale.
 */
#include "edu/EduRequest.h"

#include "edu/EduPaths.h"
#include "edu/EduPoints.h"
#include "edu/EduRun.h"

#include <QLocale>

#include <clocale>
#include <gtest/gtest.h>

namespace {
// Shared account and entry used in every expected command; the entry has identifier 17 and title
// Capitals.
const QString kUser = QStringLiteral("ana");
const QString kPass = QStringLiteral("pw");
const EduRequest::Entry kEntry { QStringLiteral("17"), QStringLiteral("Capitals") };

// Builds an item with one four-answer question per pair, taking the right answer index and the
// points text from the pair. Texts run Question 1, Question 2 and so on, so each entry has its own
// section name.
EduItem questions(std::initializer_list<std::pair<int, const char *>> rightAndPoints)
{
    EduItem item;
    int n = 0;
    for (const auto &[right, points] : rightAndPoints) {
        EduEntry e;
        e.text = QStringLiteral("Question %1").arg(++n);
        e.answers = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") };
        e.rightAnswer = right;
        e.points = QString::fromLatin1(points);
        item.entries.append(e);
    }
    return item;
}

// Sets the C library's and Qt's number format to German (decimal comma) for one test.
class CommaLocale {
public:
    // Sets both Qt's default locale and the C library's LC_NUMERIC, since a number conversion
    // could go through either. If the German C locale is not installed, setlocale returns null and
    // only Qt's default changes.
    CommaLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_had = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // Restores the C locale for both, so later tests do not inherit the decimal comma.
    ~CommaLocale()
    {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, "C");
    }

private:
    bool m_had = false;
};
} // namespace

TEST(EduRequest, CommandsOfEveryMode)
{
    using R = EduRequest::Filters;
    // Three filter fields, the first two being subject and class; default-constructed filters are
    // sent as ALL.
    const R filtered { QStringLiteral("Math"), QStringLiteral("5th"), QStringLiteral("FREE") };
    // Every command is a code, then the user name and password, then the fields, all joined by
    // '|'. The rows show that poll and catalogue lists drop the filters and that buy and finish
    // put the title before the identifier, while mayModify and the cost queries put the identifier
    // first. A finish with no result text ends after the identifier.
    const struct {
        Command command;
        const char *text;
    } rows[] = {
        { EduRequest::standing(kUser, kPass), "grepana|pw" },
        { EduRequest::list(EduKind::Test, kUser, kPass, filtered), "ststana|pw|Math|5th|FREE" },
        { EduRequest::list(EduKind::Poll, kUser, kPass, filtered), "sts2ana|pw" },
        { EduRequest::list(EduKind::Contest, kUser, kPass, R()), "sts3ana|pw|ALL|ALL|ALL" },
        { EduRequest::list(EduKind::Course, kUser, kPass, R()), "sts4ana|pw|ALL|ALL|ALL" },
        { EduRequest::list(EduKind::Catalogue, kUser, kPass, filtered), "sts5ana|pw" },
        { EduRequest::remove(EduKind::Test, kUser, kPass, 3), "dtstana|pw|3" },
        { EduRequest::remove(EduKind::Catalogue, kUser, kPass, 0), "dts5ana|pw|0" },
        { EduRequest::mayModify(kUser, kPass, kEntry), "mdstana|pw|17|Capitals" },
        { EduRequest::cost(EduKind::Test, kUser, kPass, kEntry), "tgcrana|pw|17|Capitals" },
        { EduRequest::cost(EduKind::Contest, kUser, kPass, kEntry), "tgc3ana|pw|17|Capitals" },
        { EduRequest::cost(EduKind::Course, kUser, kPass, kEntry), "tgc4ana|pw|17|Capitals" },
        { EduRequest::firstTime(kUser, kPass, kEntry), "tgc2ana|pw|17|Capitals" },
        { EduRequest::charge(kUser, kPass, kEntry), "tchrana|pw|17|Capitals" },
        { EduRequest::buy(kUser, kPass, kEntry, QStringLiteral("Atlas"), 3),
            "bytmana|pw|Capitals|17|Atlas|3" },
        { EduRequest::finish(EduKind::Test, kUser, kPass, kEntry, QStringLiteral("4")),
            "tdneana|pw|Capitals|17|4" },
        { EduRequest::finish(EduKind::Poll, kUser, kPass, kEntry, QStringLiteral("01001000")),
            "tdn2ana|pw|Capitals|17|01001000" },
        { EduRequest::finish(EduKind::Contest, kUser, kPass, kEntry, QStringLiteral("2")),
            "tdn3ana|pw|Capitals|17|2" },
        { EduRequest::finish(EduKind::Course, kUser, kPass, kEntry, {}), "tdn4ana|pw|Capitals|17" },
        { EduRequest::finish(EduKind::Catalogue, kUser, kPass, kEntry, {}), "tdn5ana|pw|Capitals|17" },
    };
    for (const auto &r : rows)
        EXPECT_EQ(r.command.text(), QLatin1String(r.text));
    // EduMode::code appends the kind's suffix to a base code, as in the list rows where sts
    // becomes stst for a test and sts2 for a poll.
    EXPECT_EQ(EduMode::code(EduKind::Poll, u"nts"), QStringLiteral("nts2"));
    EXPECT_EQ(EduMode::code(EduKind::Test, u"eds"), QStringLiteral("edst"));
    // The info address adds one path segment to the base address, made of a prefix, the
    // identifier, '|' and the title; toEncoded shows the '|' escaped as %7C.
    EXPECT_EQ(EduRequest::infoAddress(QStringLiteral("http://127.0.0.1:18080"), kEntry).toEncoded(),
        QByteArray("http://127.0.0.1:18080/tin517%7CCapitals"));
}

TEST(EduRequest, Answers)
{
    // The standing answer holds points, reputation and status separated by '^'; fields missing at
    // the end come back empty.
    const auto standing = EduRequest::parseStanding(QStringLiteral("12.5^3^active"));
    EXPECT_EQ(standing.points, QStringLiteral("12.5"));
    EXPECT_EQ(standing.reputation, QStringLiteral("3"));
    EXPECT_EQ(standing.status, QStringLiteral("active"));
    EXPECT_EQ(EduRequest::parseStanding(QStringLiteral("7")).status, QString());

    // List answers are split on CRLF with empty lines dropped. An HTML page means the server sent
    // no list and gives nullopt, while an empty answer is an empty list.
    EXPECT_EQ(EduRequest::parseList(QStringLiteral("17: Capitals\r\n18: Rivers: Europe\r\n\r\n")),
        QStringList({ QStringLiteral("17: Capitals"), QStringLiteral("18: Rivers: Europe") }));
    EXPECT_FALSE(EduRequest::parseList(QStringLiteral("<HTML><BODY>none</BODY></HTML>")));
    EXPECT_EQ(EduRequest::parseList(QString()), QStringList());

    // parseEntry splits at the first colon, so later colons stay in the title. The title starts
    // two characters after that colon, which skips the usual space, so 19:x has an empty title.
    const struct {
        const char *line;
        const char *identifier; // nullptr: not an entry
        const char *title;
    } lines[] = {
        { "17: Capitals", "17", "Capitals" },
        { "18: Rivers: Europe", "18", "Rivers: Europe" },
        { "19:x", "19", "" },
        { "20:", "20", "" },
        { "no colon", nullptr, nullptr },
    };
    for (const auto &l : lines) {
        const auto entry = EduRequest::parseEntry(QString::fromLatin1(l.line));
        ASSERT_EQ(entry.has_value(), l.identifier != nullptr) << l.line;
        if (entry) {
            EXPECT_EQ(entry->identifier, QLatin1String(l.identifier));
            EXPECT_EQ(entry->title, QLatin1String(l.title));
        }
    }

    // parseCost trims whitespace and reads anything that is not a number as zero cost.
    const struct {
        const char *answer;
        int cost;
    } costs[] = { { "5", 5 }, { "0", 0 }, { "none", 0 }, { "", 0 }, { " 12\r\n", 12 } };
    for (const auto &c : costs)
        EXPECT_EQ(EduRequest::parseCost(QString::fromLatin1(c.answer)), c.cost) << c.answer;
}

TEST(EduRequest, OnlyWebAddressesOpenFromTheCatalogue)
{
    const struct {
        const char *title;
        bool opens;
    } rows[] = {
        { "http://shop.example.net/atlas", true },
        { "HTTPS://shop.example.net/", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ssh://host", false },
        { "http:///nohost", false },
        { "/usr/bin/xterm", false },
        { "www.kestrelshop.example", true },
        { "./run.sh", false },
        { "~/x", false },
        { "mailto:a@b.example", false },
        { "Atlas of the world", false },
    };
    for (const auto &r : rows)
        EXPECT_EQ(EduRequest::catalogueAddress(QString::fromLatin1(r.title)).has_value(), r.opens) << r.title;
}

TEST(EduPaths, NamesFromOtherUsersStayInTheWorkFolder)
{
    const QString folder = QStringLiteral("/home/ana/Documents/Kestrel TV/temp2/");
    // A name is allowed only as a plain file in the folder. Separators of either kind, a leading
    // dot, control characters and the empty name are refused. An allowed name is appended to the
    // folder unchanged, spaces and colons included.
    const struct {
        const char *name;
        bool allowed;
    } rows[] = {
        { "paris.jpg", true },
        { "Capitals.ini", true },
        { "Rivers: Europe_preface.txt", true },
        { "../kestreltv.ini", false },
        { "..", false },
        { ".hidden", false },
        { "/etc/passwd", false },
        { "sub/x.jpg", false },
        { "..\\..\\x.jpg", false },
        { "a\nb.jpg", false },
        { "", false },
    };
    for (const auto &r : rows) {
        const auto path = EduPaths::inFolder(folder, QString::fromLatin1(r.name));
        EXPECT_EQ(path.has_value(), r.allowed) << r.name;
        if (path)
            EXPECT_EQ(*path, folder + QString::fromLatin1(r.name));
    }
    // The name testFileName builds from a title still goes through inFolder, so a title holding
    // ../ cannot produce a path outside the folder.
    EXPECT_FALSE(EduPaths::inFolder(folder, EduPaths::testFileName(QStringLiteral("../../.bashrc"))));
}

TEST(EduRun, TestIsScoredInHundredthsAndFinishedByTheLastNext)
{
    // Each row lists the questions as right answer and points, the choices made, the expected
    // count of right answers, the total sent with a dot and the grade shown with a comma. Row one:
    // choices 0, 0, 2 against 0, 1, 2 score 2.5 + 1.5 = 4. Row three: the second right answer has
    // empty points and adds nothing, and the third question has no right answer, so only 0.25
    // counts.
    const struct {
        std::initializer_list<std::pair<int, const char *>> questions;
        std::vector<int> choices;
        int right;
        const char *sent; // the points total in the finishing command
        const char *grade; // as shown in a German desktop
    } rows[] = {
        { { { 0, "2.5" }, { 1, "1" }, { 2, "1.5" } }, { 0, 0, 2 }, 2, "4", "4" },
        { { { 0, "0.1" }, { 0, "8.2" }, { 0, "1.7" } }, { 0, 0, 0 }, 3, "10", "10" },
        { { { 3, "0,25" }, { 3, "" }, { -1, "5" } }, { 3, 3, 3 }, 2, "0.25", "0,25" },
        { { { 1, "2.5" } }, { 0 }, 0, "0", "0" },
    };
    // Keeps the decimal comma for the whole loop, so a locale-dependent conversion would break the
    // sent total or the reading of 0,25.
    CommaLocale comma;
    for (const auto &r : rows) {
        EduRun run(EduKind::Test, kEntry, questions(r.questions));
        for (size_t i = 0; i < r.choices.size(); ++i) {
            EXPECT_FALSE(run.finishPending()); // never before the last question is answered
            // answer returns Shown while questions remain and Finish on the last one.
            EXPECT_EQ(run.answer(r.choices[i]),
                i + 1 < r.choices.size() ? EduRun::Step::Shown : EduRun::Step::Finish);
        }
        EXPECT_TRUE(run.finishPending());
        EXPECT_EQ(run.rightAnswers(), r.right);
        EXPECT_EQ(run.finishCommand(kUser, kPass).text(),
            QStringLiteral("tdneana|pw|Capitals|17|") + QLatin1String(r.sent));
        EXPECT_TRUE(
            run.resultText().endsWith(QStringLiteral("Your grade is ") + QLatin1String(r.grade) + u'.'))
            << run.resultText().toStdString();
    }
}

TEST(EduRun, AFailedFinishKeepsTheResultForTheNextTry)
{
    // Three questions that score 4 points when answered 0, 0, 2.
    EduRun run(EduKind::Test, kEntry, questions({ { 0, "2.5" }, { 1, "1" }, { 2, "1.5" } }));
    // A negative choice means nothing was picked, so NoChoice keeps the run on the first question.
    EXPECT_EQ(run.answer(-1), EduRun::Step::NoChoice);
    EXPECT_EQ(run.position(), 0);
    run.answer(0);
    run.answer(0);
    run.answer(2);
    const QString first = run.finishCommand(kUser, kPass).text();
    // The server was not reached: "Next" again sends the same result, nothing is counted twice.
    EXPECT_EQ(run.answer(2), EduRun::Step::Finish);
    EXPECT_EQ(run.finishCommand(kUser, kPass).text(), first);
    // Points stay at 400 hundredths after the repeated Finish, so the last answer was not added
    // twice.
    EXPECT_EQ(run.pointsHundredths(), 400);
    EXPECT_TRUE(run.finishPending());
    // finishSent is called once the server has taken the result; only then does finishPending turn
    // false.
    run.finishSent();
    EXPECT_FALSE(run.finishPending());
}

TEST(EduRun, PollsContestsPagesAndUnreadablePoints)
{
    // Poll questions have no right answer.
    EduRun poll(EduKind::Poll, kEntry, questions({ { -1, "" }, { -1, "" } }));
    poll.answer(1);
    poll.answer(0);
    // The poll result has one digit per answer of each question, with 1 at the chosen one: choice
    // 1 gives 0100 and choice 0 gives 1000.
    EXPECT_EQ(poll.finishCommand(kUser, kPass).text(), QStringLiteral("tdn2ana|pw|Capitals|17|01001000"));
    EXPECT_EQ(poll.resultText(), QStringLiteral("Thank you for completing the poll!"));

    // Choices 1, 0, 3 against right answers 1, 2, 3 give two right, which is the contest's result
    // field.
    EduRun contest(EduKind::Contest, kEntry, questions({ { 1, "" }, { 2, "" }, { 3, "" } }));
    contest.answer(1);
    contest.answer(0);
    contest.answer(3);
    EXPECT_EQ(contest.finishCommand(kUser, kPass).text(), QStringLiteral("tdn3ana|pw|Capitals|17|2"));
    EXPECT_EQ(contest.resultText(),
        QStringLiteral("You have completed the contest! You have answered correctly 2 question out of 3."));

    EduRun bad(EduKind::Test, kEntry, questions({ { 0, "two" } }));
    // Points that cannot be read stop the run with BadPoints without moving on.
    EXPECT_EQ(bad.answer(0), EduRun::Step::BadPoints);
    EXPECT_EQ(bad.position(), 0);

    EduRun catalogue(EduKind::Catalogue, kEntry, questions({ { -1, "" }, { -1, "" } }));
    // Catalogue pages use nextPage and back; back on the first page returns false.
    EXPECT_FALSE(catalogue.back());
    EXPECT_EQ(catalogue.nextPage(), EduRun::Step::Shown);
    EXPECT_EQ(catalogue.nextPage(), EduRun::Step::Finish);
    EXPECT_EQ(catalogue.nextPage(), EduRun::Step::Finish); // "tdn5" and the thanks again
    // After Finish no page is current, yet back returns to the last page, index 1.
    EXPECT_EQ(catalogue.current(), nullptr);
    EXPECT_TRUE(catalogue.back());
    EXPECT_EQ(catalogue.position(), 1);
}

TEST(EduRun, PeriodAndCatalogueTotal)
{
    const QDate today(2026, 12, 13);
    const struct {
        // Each row gives the item's start and end dates and whether today lies outside them; both
        // bounds are inclusive and null dates set no limit.
        QDate start, end;
        bool outside;
    } rows[] = {
        { {}, {}, false }, { QDate(2026, 12, 1), QDate(2026, 12, 31), false },
        { QDate(2026, 12, 13), QDate(2026, 12, 13), false },
        { QDate(2026, 12, 14), QDate(2027, 1, 31), true }, { QDate(2026, 1, 1), QDate(2026, 12, 12), true },
        { QDate(2026, 12, 31), QDate(2026, 12, 1), true }, // start after end: always outside
    };
    for (const auto &r : rows) {
        EduItem item;
        item.startDate = r.start;
        item.endDate = r.end;
        EXPECT_EQ(EduRun::period(item, today).outside, r.outside) << r.start.toString().toStdString();
    }
    // An item with no dates gets a period from today to the same day a year later, shown as
    // day.month.year.
    const EduRun::Period open = EduRun::period(EduItem(), today);
    EXPECT_EQ(EduRun::dateShown(open.start), QStringLiteral("13.12.2026"));
    EXPECT_EQ(EduRun::dateShown(open.end), QStringLiteral("13.12.2027"));

    // total multiplies two number texts, so 7 and 3 give 21, and gives nullopt when either is not
    // a number.
    EXPECT_EQ(EduRun::total(QStringLiteral("7"), QStringLiteral("3")), 21);
    EXPECT_EQ(EduRun::total(QStringLiteral("7"), QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(EduRun::total(QString(), QStringLiteral("3")), std::nullopt);
}
