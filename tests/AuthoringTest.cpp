/*
 * Tests the authoring side of the education client: the field checks, the command texts and
 * registration answers, the plan of files to upload, the draft that composes an entry on disk, and
 * the controller that ties these to the server and an FTP store. The controller tests wire
 * AuthoringController to in-memory fakes. EduServer answers commands by their four-letter code,
 * FakeFtp writes into a shared FtpStore, and FakeView records what the window shows. Each test
 * then reads back the requests, the uploads and the view's events in order. Dates are fixed by
 * kToday, which is handed to the checks and, through Parts::today, to the controller.
 */
#include "edu/AuthoringChecks.h"
#include "edu/AuthoringController.h"
#include "edu/AuthoringDraft.h"
#include "edu/AuthoringRequest.h"
#include "edu/AuthoringView.h"
#include "edu/EduRequest.h"
#include "edu/UploadPlan.h"
#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"

#include <QFile>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using AuthoringChecks::Page;
using AuthoringChecks::Publish;
using AuthoringChecks::Question;

// A fixed day, so the interval checks do not depend on when the tests run.
const QDate kToday(2026, 12, 13);

// Passes every check in Test mode; rightAnswer 1 points at "4". Each table row changes one field
// of a fresh copy.
Question goodQuestion()
{
    Question q;
    q.question = QStringLiteral("What is 2+2?");
    q.answers = { QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("22") };
    q.rightAnswer = 1;
    q.points = QStringLiteral("10");
    return q;
}

// Passes every publish check. Points are held as hundredths, so { 1000 } is the 10 points a test
// must total, and the interval runs from kToday to a year ahead.
Publish goodPublish()
{
    Publish p;
    p.name = QStringLiteral("Arithmetic");
    p.itemCount = 1;
    p.preface = QStringLiteral("One try.");
    p.start = kToday;
    p.end = kToday.addMonths(12);
    p.subject = QStringLiteral("Math");
    p.className = QStringLiteral("5th");
    p.credits = QStringLiteral("0");
    p.points = { 1000 };
    return p;
}

// A refusal carries its text and suffix separately. The tests compare the joined message, and an
// empty result means accepted.
QString message(const AuthoringChecks::Refusal &r)
{
    return r.text + r.suffix;
}

} // namespace

// Each row mends the form one step further: the messages come in the order
// the windows check, and a form that passes them all is accepted.
TEST(AuthoringChecks, EachCheckInItsOrder)
{
    // Media lookups are injected, so each row chooses which media names exist: none for noMedia,
    // only map.jpg for inFolder.
    const auto noMedia = [](const QString &) { return false; };
    const auto inFolder = [](const QString &name) { return name == u"map.jpg"; };
    // The title refuses a colon, any character above 126 and "com10", but "Con" passes, so the
    // name match is case-sensitive. Points accept a comma but no more than two decimals. A poll
    // needs neither a right answer nor points, and a contest needs the answer but not the points.
    // Brackets, bar and a line break are allowed in a question, unlike in a publish name.
    const struct {
        const char *what;
        std::function<void(Question &)> change;
        EduKind mode;
        const char *expected;
    } questions[] = {
        { "empty question", [](Question &q) { q.question.clear(); }, EduKind::Test,
            "You didn't specify the question..." },
        { "colon", [](Question &q) { q.question = QStringLiteral("a:b"); }, EduKind::Test,
            "Please check the title for illegal characters..." },
        { "above 126", [](Question &q) { q.question = QStringLiteral("caf\u00e9"); }, EduKind::Test,
            "Please check the title for illegal characters..." },
        { "reserved", [](Question &q) { q.question = QStringLiteral("com10"); }, EduKind::Test,
            "Please check the title for illegal characters..." },
        { "reserved, other case", [](Question &q) { q.question = QStringLiteral("Con"); }, EduKind::Test,
            "" },
        { "answer 1", [](Question &q) { q.answers[0].clear(); }, EduKind::Test,
            "You didn't specify answer 1..." },
        { "answer 4", [](Question &q) { q.answers[3].clear(); }, EduKind::Poll,
            "You didn't specify answer 4..." },
        { "media", [](Question &q) { q.mediaFile = QStringLiteral("gone.jpg"); }, EduKind::Test,
            "The specified file does not exist..." },
        { "media present", [](Question &q) { q.mediaFile = QStringLiteral("map.jpg"); }, EduKind::Test, "" },
        { "media out of the folder", [](Question &q) { q.mediaFile = QStringLiteral("../map.jpg"); },
            EduKind::Test, "The specified file does not exist..." },
        { "right answer", [](Question &q) { q.rightAnswer = -1; }, EduKind::Test,
            "You didn't specify the right answer..." },
        { "points", [](Question &q) { q.points.clear(); }, EduKind::Test,
            "You didn't specify the number of points..." },
        { "points text", [](Question &q) { q.points = QStringLiteral("ten"); }, EduKind::Test,
            "Please enter a valid number of points (use \".\" as digit symbol)..." },
        { "three decimals", [](Question &q) { q.points = QStringLiteral("1.125"); }, EduKind::Test,
            "Please enter a valid number of points (use \".\" as digit symbol)..." },
        { "comma", [](Question &q) { q.points = QStringLiteral("2,5"); }, EduKind::Test, "" },
        { "contest without answer", [](Question &q) { q.rightAnswer = -1; }, EduKind::Contest,
            "You didn't specify the right answer..." },
        { "poll without answer or points",
            [](Question &q) {
                q.rightAnswer = -1;
                q.points.clear();
            },
            EduKind::Poll, "" },
        { "contest without points", [](Question &q) { q.points.clear(); }, EduKind::Contest, "" },
        { "brackets, bar, line break", [](Question &q) { q.question = QStringLiteral("[a] | b\nc"); },
            EduKind::Test, "" },
    };
    // Every row starts from a fresh goodQuestion, so no change leaks into the next row. inFolder
    // lets the "media present" row succeed.
    for (const auto &c : questions) {
        Question q = goodQuestion();
        c.change(q);
        EXPECT_EQ(message(AuthoringChecks::question(q, c.mode, inFolder)), QString::fromLatin1(c.expected))
            << c.what;
    }
    // With noMedia the good question still passes, because it names no media file.
    EXPECT_EQ(message(AuthoringChecks::question(goodQuestion(), EduKind::Test, noMedia)), QString());

    // A page without a title gets the question message. Credits are checked only in Catalogue
    // mode, where "0" and "7a" are refused and "7" passes; Course ignores the field.
    const struct {
        const char *what;
        Page page;
        EduKind mode;
        const char *expected;
    } pages[] = {
        { "no title", { "", "body", "", "1" }, EduKind::Course, "You didn't specify the question..." },
        { "illegal title", { "a<b", "body", "", "1" }, EduKind::Course,
            "Please check the title for illegal characters..." },
        { "no text", { "Cells", "", "", "1" }, EduKind::Course, "You didn't type any text..." },
        { "media", { "Cells", "body", "x.png", "1" }, EduKind::Course,
            "The specified file does not exist..." },
        { "course ignores credits", { "Cells", "body", "", "0" }, EduKind::Course, "" },
        { "catalogue credits 0", { "Lamp", "body", "", "0" }, EduKind::Catalogue,
            "Please input the correct number of credits..." },
        { "catalogue credits text", { "Lamp", "body", "", "7a" }, EduKind::Catalogue,
            "Please input the correct number of credits..." },
        { "catalogue credits 7", { "Lamp", "body", "", "7" }, EduKind::Catalogue, "" },
    };
    for (const auto &c : pages)
        EXPECT_EQ(message(AuthoringChecks::page(c.page, c.mode, noMedia)), QString::fromLatin1(c.expected))
            << c.what;

    // A name refuses "|", since it would split the request fields. A trailing blank gets its own
    // message. The interval fails when the start is after the end or the end has passed, but an
    // end of today passes. Points must total exactly 1000 hundredths: 250+250+400 is refused,
    // while 10+820+170 is exactly 1000 as integers, where 0.1+8.2+1.7 as doubles need not be
    // exactly 10. Contest, Poll and Catalogue skip the checks their rows clear.
    const struct {
        const char *what;
        std::function<void(Publish &)> change;
        EduKind mode;
        const char *expected;
    } publishes[] = {
        { "no name", [](Publish &p) { p.name.clear(); }, EduKind::Test, "You didn't specify the name..." },
        { "con", [](Publish &p) { p.name = QStringLiteral("con"); }, EduKind::Test,
            "Please check the title for illegal characters..." },
        { "Con", [](Publish &p) { p.name = QStringLiteral("Con"); }, EduKind::Test, "" },
        { "colon", [](Publish &p) { p.name = QStringLiteral("Test: one"); }, EduKind::Test,
            "Please check the title for illegal characters..." },
        { "bar splits the request", [](Publish &p) { p.name = QStringLiteral("a|b"); }, EduKind::Test,
            "Please check the title for illegal characters..." },
        { "line break", [](Publish &p) { p.name = QStringLiteral("a\nb"); }, EduKind::Test,
            "Please check the title for illegal characters..." },
        { "trailing blank", [](Publish &p) { p.name += u' '; }, EduKind::Test,
            "Please remove all spaces after the name..." },
        { "no items", [](Publish &p) { p.itemCount = 0; }, EduKind::Test, "You didn't add any questions..." },
        { "no preface", [](Publish &p) { p.preface.clear(); }, EduKind::Test,
            "Please write the preface or rules..." },
        { "start after end", [](Publish &p) { p.start = p.end.addDays(1); }, EduKind::Test,
            "Please check the time interval..." },
        { "end past, start earlier",
            [](Publish &p) {
                // The start is before the end, yet the row is refused because the end lies before
                // kToday.
                p.start = kToday.addDays(-30);
                p.end = kToday.addDays(-1);
            },
            EduKind::Test, "Please check the time interval..." },
        { "ends today", [](Publish &p) { p.end = kToday; }, EduKind::Test, "" },
        { "no subject", [](Publish &p) { p.subject.clear(); }, EduKind::Contest,
            "You didn't select a subject..." },
        { "no class", [](Publish &p) { p.className.clear(); }, EduKind::Course,
            "You didn't select a class..." },
        { "credits", [](Publish &p) { p.credits = QStringLiteral("1.5"); }, EduKind::Test,
            "Use only numbers in the credits field..." },
        { "points 2.5 2.5 4",
            [](Publish &p) {
                p.points = { 250, 250, 400 };
            },
            EduKind::Test, "All the points from the questions must sum up to 10..." },
        { "points 2.5 2.5 5",
            [](Publish &p) {
                p.points = { 250, 250, 500 };
            },
            EduKind::Test, "" },
        { "points 0.1 8.2 1.7",
            [](Publish &p) {
                p.points = { 10, 820, 170 };
            },
            EduKind::Test, "" },
        { "contest has no points", [](Publish &p) { p.points = {}; }, EduKind::Contest, "" },
        { "poll: no subject, class, credits",
            [](Publish &p) {
                p.subject.clear();
                p.className.clear();
                p.credits.clear();
            },
            EduKind::Poll, "" },
        { "catalogue likewise",
            [](Publish &p) {
                p.subject.clear();
                p.points = {};
            },
            EduKind::Catalogue, "" },
    };
    // Each row starts from a fresh goodPublish and is checked against kToday rather than the
    // clock.
    for (const auto &c : publishes) {
        Publish p = goodPublish();
        c.change(p);
        EXPECT_EQ(message(AuthoringChecks::publish(p, c.mode, kToday)), QString::fromLatin1(c.expected))
            << c.what;
    }
}

// The code ends in the mode: "ntst" for a test and "nts2" to "nts5" for the others. registerChange
// does the same with "eds" and inserts the entry number. The name goes last as typed, which is why
// the publish checks keep "|" out of it.
TEST(AuthoringRequest, TextsAsTheServerReadsThem)
{
    const QString u = QStringLiteral("teacher");
    const QString pw = QStringLiteral("pw");
    const QString name = QStringLiteral("Cell biology");
    const struct {
        Command command;
        const char *text;
    } cases[] = {
        { AuthoringRequest::registerNew(EduKind::Test, u, pw, name), "ntstteacher|pw|Cell biology" },
        { AuthoringRequest::registerNew(EduKind::Poll, u, pw, name), "nts2teacher|pw|Cell biology" },
        { AuthoringRequest::registerNew(EduKind::Contest, u, pw, name), "nts3teacher|pw|Cell biology" },
        { AuthoringRequest::registerNew(EduKind::Course, u, pw, name), "nts4teacher|pw|Cell biology" },
        { AuthoringRequest::registerNew(EduKind::Catalogue, u, pw, name), "nts5teacher|pw|Cell biology" },
        { AuthoringRequest::registerChange(EduKind::Test, u, pw, QStringLiteral("17"), name),
            "edstteacher|pw|17|Cell biology" },
        { AuthoringRequest::registerChange(EduKind::Poll, u, pw, QStringLiteral("17"), name),
            "eds2teacher|pw|17|Cell biology" },
        { AuthoringRequest::registerChange(EduKind::Catalogue, u, pw, QStringLiteral("17"), name),
            "eds5teacher|pw|17|Cell biology" },
        { EduRequest::mayModify(u, pw, { QStringLiteral("17"), name }), "mdstteacher|pw|17|Cell biology" },
        { AuthoringRequest::clearStats(u, pw, QStringLiteral("17"), name), "clrsteacher|pw|17|Cell biology" },
        { AuthoringRequest::validation(u, pw), "chvlteacher|pw" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.command.text(), QString::fromLatin1(c.text));

    using R = AuthoringRequest::Registration;
    // The first argument says whether the request itself succeeded. Only then are the exact
    // answers "ok" and "exists" mapped; anything else, including an empty answer, is Failed.
    EXPECT_EQ(AuthoringRequest::readRegistration(true, QStringLiteral("ok")), R::Ok);
    EXPECT_EQ(AuthoringRequest::readRegistration(true, QStringLiteral("exists")), R::NameTaken);
    // Answers are compared whole.
    EXPECT_EQ(AuthoringRequest::readRegistration(true, QStringLiteral("ok.")), R::Failed);
    EXPECT_EQ(AuthoringRequest::readRegistration(true, QString()), R::Failed);
    EXPECT_EQ(AuthoringRequest::readRegistration(false, QStringLiteral("ok")), R::Failed);
}

// A course plan sends the local test.ini as "<name>.ini", then the preface after a 1000 ms pause,
// then each item's media and page file, each followed by 1000 ms. A Test plan drops the page
// texts, so the same items give 3 steps: ini, preface and cell.jpg.
TEST(UploadPlan, FilesInOrderWithTheirPauses)
{
    TempDir dir;
    // The second item has no media, so it contributes only its page file.
    const QVector<UploadPlan::Item> items { { QStringLiteral("cell.jpg"), QStringLiteral("12.txt") },
        { QString(), QStringLiteral("7.txt") } };
    const UploadPlan course = UploadPlan::make(dir.path(), QStringLiteral("Cells"), EduKind::Course, items);
    QStringList steps;
    // Each step prints as its path relative to the folder, its remote name, and its pauses before
    // and after in milliseconds.
    for (const UploadPlan::Step &s : course.steps())
        steps.append(QStringLiteral("%1>%2 %3/%4")
                         .arg(s.localFile.mid(dir.path().size()), s.remoteName)
                         .arg(s.pauseBeforeMs)
                         .arg(s.pauseAfterMs));
    EXPECT_EQ(steps,
        QStringList({ "test.ini>Cells.ini 0/0", "Cells_preface.txt>Cells_preface.txt 1000/0",
            "cell.jpg>cell.jpg 0/1000", "12.txt>12.txt 0/1000", "7.txt>7.txt 0/1000" }));
    // Tests send media only: their questions have no page texts.
    EXPECT_EQ(UploadPlan::make(dir.path(), QStringLiteral("T"), EduKind::Test, items).steps().size(), 3);

    // missingFile reports the first absent file in plan order. For the entry file it gives the
    // remote name, so Cells.ini is named here rather than test.ini.
    EXPECT_EQ(course.missingFile(), QStringLiteral("Cells.ini"));
    for (const char *f : { "test.ini", "Cells_preface.txt", "cell.jpg", "12.txt" })
        dir.write(QString::fromLatin1(f), "x");
    // With the first four files written, the last page file is the one still missing.
    EXPECT_EQ(course.missingFile(), QStringLiteral("7.txt"));
    dir.write(QStringLiteral("7.txt"), "x");
    EXPECT_EQ(course.missingFile(), QString());

    // A name from a changed entry's file that would lead elsewhere is never sent.
    dir.write(QStringLiteral("../outside.jpg"), "x");
    // A media name with ".." is left out of the steps, leaving only ini and preface. It is still
    // reported by missingFile even though the file was written.
    const UploadPlan unsafe = UploadPlan::make(
        dir.path(), QStringLiteral("T"), EduKind::Test, { { QStringLiteral("../outside.jpg"), {} } });
    EXPECT_EQ(unsafe.missingFile(), QStringLiteral("../outside.jpg"));
    EXPECT_EQ(unsafe.steps().size(), 2);
    // test.ini already exists in the folder, so ".hidden.ini" is reported because of the leading
    // dot, not because a file is absent.
    EXPECT_EQ(UploadPlan::make(dir.path(), QStringLiteral(".hidden"), EduKind::Test, {}).missingFile(),
        QStringLiteral(".hidden.ini"));
}

// What the editors compose reads back through the entry file as it was typed.
TEST(AuthoringDraft, ComposedItemsReadBack)
{
    TempDir dir;
    // The draft works in a folder of its own; startNew begins an empty entry there.
    AuthoringDraft draft(dir.path() + QStringLiteral("temp/"));
    draft.startNew();
    dir.write(QStringLiteral("picture.jpg"), "JPEG");
    QString error;
    // The picture is copied into the draft and its bare name is returned for the question. A
    // missing source returns an empty name and fills error.
    const QString media = draft.copyMedia(dir.file(QStringLiteral("picture.jpg")), &error);
    ASSERT_EQ(media, QStringLiteral("picture.jpg")) << error.toStdString();
    EXPECT_EQ(draft.copyMedia(dir.file(QStringLiteral("gone.jpg")), &error), QString());
    EXPECT_EQ(error, QStringLiteral("The selected file doesn't exist..."));

    // Brackets, =, ], |, quotes, a line break and a comma decimal must all read back as typed from
    // the entry file.
    Question tricky = goodQuestion();
    tricky.question = QStringLiteral("[Which] | one\nis right?");
    tricky.answers
        = { QStringLiteral("a=b"), QStringLiteral("]"), QStringLiteral("c|d"), QStringLiteral("\"e\"") };
    tricky.points = QStringLiteral("0,1");
    tricky.mediaFile = media;
    Question second = goodQuestion();
    second.points = QStringLiteral("8.2");
    Question third = goodQuestion();
    third.question = QStringLiteral("General");
    third.points = QStringLiteral("1.7");
    // putQuestion with -1 appends, and each question must pass the Test checks. 0,1 + 8.2 + 1.7
    // gives the 1000 hundredths checked next.
    for (const Question &q : { tricky, second, third })
        ASSERT_FALSE(draft.putQuestion(-1, q, EduKind::Test).refused());
    EXPECT_EQ(draft.pointsTotal(), 1000);
    // Moving item 2 to position 0 puts "General" first, which is why the read-back indexes below
    // are shifted by one.
    ASSERT_TRUE(draft.move(2, 0));
    draft.item().startDate = kToday;
    draft.item().endDate = kToday.addMonths(12);
    draft.item().subject = QStringLiteral("Math");
    draft.item().className = QStringLiteral("OTHER");
    draft.item().credits = QStringLiteral("3");
    ASSERT_TRUE(draft.save(&error));

    // The draft's saved file is read back through EduItem, as a published entry would be.
    const std::optional<EduItem> read = EduItem::load(draft.itemFile(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->entries.size(), 3);
    EXPECT_EQ(read->entries[0].text, QStringLiteral("General"));
    EXPECT_EQ(read->entries[1].text, tricky.question);
    EXPECT_EQ(read->entries[1].answers, tricky.answers);
    EXPECT_EQ(read->entries[1].points, QStringLiteral("0.1")); // "." whatever the locale
    EXPECT_EQ(read->entries[1].rightAnswer, 1);
    EXPECT_EQ(read->entries[1].mediaFile, QStringLiteral("picture.jpg"));
    EXPECT_EQ(read->entries[2].points, QStringLiteral("8.2"));
    EXPECT_EQ(read->startDate, kToday);
    EXPECT_EQ(read->endDate, kToday.addMonths(12));
    EXPECT_EQ(read->subject, QStringLiteral("Math"));
    EXPECT_EQ(read->className, QStringLiteral("OTHER"));
    EXPECT_EQ(read->credits, QStringLiteral("3"));

    // Pages: each text in a file of its own, never one another page uses.
    AuthoringDraft course(dir.path() + QStringLiteral("course/"));
    course.startNew();
    int next = 0;
    const int numbers[] = { 5, 5, 5, 9 };
    // The number source yields 5, 5, 5, 9 in turn. The second page skips the repeated 5s, which
    // its file would share with the first page, and lands on 9.txt.
    course.randomPageNumber = [&] { return numbers[next++ % 4]; };
    // Catalogue pages need credits, so the empty field is refused.
    EXPECT_TRUE(course.putPage(-1, { "Cells", "Line one\nLine two", "", "" }, EduKind::Catalogue).refused());
    ASSERT_FALSE(
        course.putPage(-1, { "Cells", "Line one\nLine two", "", "4" }, EduKind::Catalogue).refused());
    ASSERT_FALSE(course.putPage(-1, { "Tissues", "Body", "", "2" }, EduKind::Catalogue).refused());
    EXPECT_EQ(course.item().entries[0].slide, QStringLiteral("5.txt"));
    EXPECT_EQ(course.item().entries[1].slide, QStringLiteral("9.txt"));
    // "Line one\nLine two" is 17 characters. Written with a CRLF line end the file is 18 bytes.
    EXPECT_EQ(QFile(course.folder() + QStringLiteral("5.txt")).size(), 18); // CRLF line ends
    // page() reads the file back, with the line break restored, together with the credits.
    const Page back = course.page(0);
    EXPECT_EQ(back.text, QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(back.credits, QStringLiteral("4"));
}

namespace {

// The central server's side: answers by command code, requests kept as the
// server reads them.
class EduServer : public HttpTransport {
public:
    // Every request text, percent-decoded, in the order sent.
    QStringList requests;
    // Answers are keyed by four-letter code. A nullopt or an absent code makes get() fail like a
    // transport error.
    QMap<QString, std::optional<QString>> answers;

    HttpResult get(const QByteArray &url) override
    {
        requests.append(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1))));
        const std::optional<QString> answer = answers.value(requests.last().left(4));
        if (!answer)
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, answer->toUtf8(), {} };
    }
};

// The FTP server's folders in memory.
struct FtpStore {
    QMap<QString, QByteArray> files; // "folder/name" -> bytes
    // Remote paths of uploads that passed the failure checks, in order.
    QStringList uploads;
    QString failing; // a name whose upload fails
    // When false, every upload fails with a connection error before any file is read.
    bool reachable = true;
    // Counted in FakeFtp's constructor, so it tells how many FTP sessions the controller opened.
    int connections = 0;
};

// Transfers go to and from a shared FtpStore the test keeps. A refusal sets Result::error and
// leaves ok untouched.
class FakeFtp : public FtpTransfer {
public:
    explicit FakeFtp(FtpStore &store) : m_store(store) { ++m_store.connections; }
    // Checks reachability first, then matches the failing name against the last path part only,
    // then stores the bytes under the joined path. ok reflects only whether the local file opened.
    Result upload(const QString &localFile, const QStringList &remotePath, const Progress &) override
    {
        Result r;
        if (!m_store.reachable) {
            r.error = QStringLiteral("could not connect to the FTP server at 127.0.0.1:18022");
            return r;
        }
        if (remotePath.last() == m_store.failing) {
            r.error = QStringLiteral("the FTP server refused to store \"%1\"").arg(remotePath.last());
            return r;
        }
        QFile f(localFile);
        r.ok = f.open(QIODevice::ReadOnly);
        m_store.files[remotePath.join(u'/')] = f.readAll();
        m_store.uploads.append(remotePath.join(u'/'));
        return r;
    }
    // A path missing from the store is an error. For a stored file, ok needs both the open and a
    // full write.
    Result download(const QStringList &remotePath, const QString &localFile, const Progress &) override
    {
        Result r;
        const auto it = m_store.files.constFind(remotePath.join(u'/'));
        if (it == m_store.files.constEnd()) {
            r.error = QStringLiteral("no file");
            return r;
        }
        QFile f(localFile);
        r.ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(*it) == it->size();
        return r;
    }
    void cancel() override { }

private:
    FtpStore &m_store;
};

// Records the window opening and closing, messages and yes/no questions as plain strings in
// events. The form is kept in entry so tests can fill it or read what the controller set.
class FakeView : public AuthoringView {
public:
    QStringList events;
    Form entry;
    QStringList items;
    // The answer every askYesNo returns.
    bool yes = true;
    std::function<void()> whileOpen; // what the author does while the window is shown

    // whileOpen runs inside openAuthoring, so the author's actions happen before newEntry or
    // modifyEntry returns.
    void openAuthoring(EduKind mode) override
    {
        events.append(QStringLiteral("open ") + EduMode::name(mode));
        if (whileOpen)
            whileOpen();
    }
    void closeAuthoring() override { events.append(QStringLiteral("close")); }
    Form form() const override { return entry; }
    void clearName() override { entry.name.clear(); }
    void setEntry(const Form &form) override { entry = form; }
    // Keeps the item texts and ignores the selected index.
    void setItems(const QStringList &texts, int) override { items = texts; }
    void setPointsTotal(const QString &) override { }
    void setBusy(bool) override { }
    void showMessage(const QString &text) override { events.append(text); }
    bool askYesNo(const QString &text) override
    {
        events.append(text);
        return yes;
    }
    void openEditor(EduKind, int) override { }
};

class AuthoringControllerTest : public ::testing::Test {
protected:
    // Signs in a fixed user and makes each listed code answer "ok", so only rows that override a
    // code see a refusal. The controller is then built from these fakes.
    void SetUp() override
    {
        session.user = QStringLiteral("teacher");
        session.password = QStringLiteral("pw");
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:18080");
        for (const char *code : { "ntst", "nts3", "edst", "mdst", "clrs" })
            server.answers[QString::fromLatin1(code)] = QStringLiteral("ok");
        AuthoringController::Parts parts { session, channel, view, dir.path() };
        // Each FTP session gets a new FakeFtp over the same store, so files and counts carry
        // across sessions.
        parts.makeFtp = [this](const FtpTransfer::Options &) { return std::make_unique<FakeFtp>(ftp); };
        // A 1 ms pause keeps the plan's waits from slowing the tests.
        parts.pauseMs = 1;
        parts.today = [] { return kToday; };
        controller = std::make_unique<AuthoringController>(parts);
    }

    // The author writes two questions and fills the window.
    void compose()
    {
        // The questions go straight into the controller's draft. Name, subject and the other
        // fields go into the view's form, and 2.5 + 7.5 makes the 10 points a test needs.
        AuthoringDraft &draft = controller->draft();
        dir.write(QStringLiteral("temp/map.jpg"), "JPEG");
        Question one = goodQuestion();
        one.points = QStringLiteral("2.5");
        one.mediaFile = QStringLiteral("map.jpg");
        Question two = goodQuestion();
        two.question = QStringLiteral("And 3+3?");
        two.points = QStringLiteral("7.5");
        ASSERT_FALSE(draft.putQuestion(-1, one, EduKind::Test).refused());
        ASSERT_FALSE(draft.putQuestion(-1, two, EduKind::Test).refused());
        view.entry.name = QStringLiteral("Sums");
        view.entry.subject = QStringLiteral("Math");
        view.entry.className = QStringLiteral("1st");
        view.entry.preface = QStringLiteral("Be quick.");
        view.entry.credits = QStringLiteral("0");
        view.entry.start = kToday;
        view.entry.end = kToday.addMonths(12);
    }

    // Declared in dependency order: channel is built over server, and controller, made in SetUp,
    // refers to session, channel, view and dir, so it is destroyed before them.
    TempDir dir;
    SessionState session;
    EduServer server;
    CommandChannel channel { server };
    FtpStore ftp;
    FakeView view;
    std::unique_ptr<AuthoringController> controller;
};

} // namespace

// The expected flow is one registration with the name, then the ini, preface and media uploaded in
// that order into the user's folder over a single FTP connection, then the success message and
// close. A test has no page texts, so only map.jpg follows the preface.
TEST_F(AuthoringControllerTest, PublishesANewTestIntoTheAuthorsFolder)
{
    view.whileOpen = [this] {
        compose();
        controller->publish();
    };
    controller->newEntry(EduKind::Test);
    EXPECT_EQ(server.requests, QStringList({ "ntstteacher|pw|Sums" }));
    EXPECT_EQ(
        ftp.uploads, QStringList({ "teacher/Sums.ini", "teacher/Sums_preface.txt", "teacher/map.jpg" }));
    EXPECT_EQ(ftp.connections, 1);
    EXPECT_EQ(view.events, QStringList({ "open test", "Publishing was successfull!", "close" }));
    // The uploaded entry file is parsed back, to show the form's fields were written into it as
    // well as the draft's questions.
    const std::optional<EduItem> published
        = EduItem::fromBytes(ftp.files.value(QStringLiteral("teacher/Sums.ini")));
    ASSERT_TRUE(published);
    EXPECT_EQ(published->entries.size(), 2);
    EXPECT_EQ(published->subject, QStringLiteral("Math"));
    EXPECT_EQ(published->className, QStringLiteral("1st"));
    EXPECT_EQ(published->credits, QStringLiteral("0"));
    EXPECT_EQ(published->endDate, kToday.addMonths(12));
    EXPECT_EQ(ftp.files.value(QStringLiteral("teacher/Sums_preface.txt")), QByteArray("Be quick."));
}

// A file that does not reach the server is named, and the entry is never
// reported as published; neither is it when the FTP server cannot be reached.
TEST_F(AuthoringControllerTest, AFailedUploadIsNeverASuccess)
{
    // In one case a file is refused by name. In the other the server cannot be reached, and the
    // first file in the plan, Sums.ini, is the one named. In both the events stop at the message,
    // with no success and no close.
    const struct {
        QString failing;
        bool reachable;
        const char *file;
        const char *error;
    } cases[] = {
        { QStringLiteral("map.jpg"), true, "map.jpg", "the FTP server refused to store \"map.jpg\"" },
        { QString(), false, "Sums.ini", "could not connect to the FTP server at 127.0.0.1:18022" },
    };
    for (const auto &c : cases) {
        // Assigned in place rather than replaced, so the reference each FakeFtp holds stays valid.
        ftp = FtpStore();
        ftp.failing = c.failing;
        ftp.reachable = c.reachable;
        view.events.clear();
        view.whileOpen = [this] {
            compose();
            controller->publish();
        };
        controller->newEntry(EduKind::Test);
        EXPECT_EQ(view.events,
            QStringList({ "open test",
                QStringLiteral("The file could not be uploaded...\n\n%1\n%2")
                    .arg(QString::fromLatin1(c.file), QString::fromLatin1(c.error)) }));
    }
}

TEST_F(AuthoringControllerTest, RefusalsOfTheServer)
{
    // "exists" asks for another name, worded by mode. Any other answer, or none at all, is a
    // communication error. The window is never closed, since the events end at the message.
    const struct {
        EduKind mode;
        std::optional<QString> answer;
        const char *message;
    } cases[] = {
        { EduKind::Test, QStringLiteral("exists"), "Please choose a different name for your test..." },
        { EduKind::Contest, QStringLiteral("exists"), "Please choose a different name for your contest..." },
        { EduKind::Test, QStringLiteral("denied"), "communication error..." },
        { EduKind::Test, std::nullopt, "communication error..." },
    };
    for (const auto &c : cases) {
        const EduKind mode = c.mode;
        // Only this row's mode code is overridden; the other answers persist from earlier rows and
        // from SetUp.
        server.answers[mode == EduKind::Test ? QStringLiteral("ntst") : QStringLiteral("nts3")] = c.answer;
        view.events.clear();
        view.whileOpen = [this] {
            compose();
            controller->publish();
        };
        controller->newEntry(mode);
        EXPECT_EQ(view.events,
            QStringList({ QStringLiteral("open ") + EduMode::name(mode), QString::fromLatin1(c.message) }));
        // uploads is never reset in this loop, so this check covers all rows together.
        EXPECT_TRUE(ftp.uploads.isEmpty());
    }
}

// A catalogue item is written only by a validated account.
TEST_F(AuthoringControllerTest, CatalogueNeedsAValidatedAccount)
{
    // Only the exact answer "active" opens the window, recorded as "open magazin". "inactive" or a
    // failed request shows the validation message and nothing opens.
    const struct {
        std::optional<QString> answer;
        const char *shown;
    } cases[] = {
        { QStringLiteral("active"), "open magazin" },
        { QStringLiteral("inactive"),
            "Your account must be validated by your account supervisor before you can access this "
            "feature..." },
        { std::nullopt,
            "Your account must be validated by your account supervisor before you can access this "
            "feature..." },
    };
    for (const auto &c : cases) {
        server.answers[QStringLiteral("chvl")] = c.answer;
        view.events.clear();
        controller->newEntry(EduKind::Catalogue);
        EXPECT_EQ(view.events, QStringList({ QString::fromLatin1(c.shown) }));
    }
    // The validation request carries only the user and password.
    EXPECT_EQ(server.requests.first(), QStringLiteral("chvlteacher|pw"));
}

// "Modify": the entry and its files come from its folder, the window is
// filled, and publishing re-registers it, sends it back there and clears
// its statistics when asked.
TEST_F(AuthoringControllerTest, ModifiesAnEntryInItsOwnFolder)
{
    // Folder 17 holds the stored entry: two questions, the second naming media two folders up, a
    // CRLF preface and the real media file.
    EduItem item;
    EduEntry q;
    q.text = QStringLiteral("Where?");
    q.answers = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") };
    q.rightAnswer = 2;
    q.points = QStringLiteral("10");
    q.mediaFile = QStringLiteral("map.jpg");
    EduEntry unsafe = q;
    unsafe.text = QStringLiteral("Outside?");
    unsafe.mediaFile = QStringLiteral("../../escape.jpg");
    unsafe.points = QStringLiteral("0");
    item.entries = { q, unsafe };
    // No end date is stored, and the window is expected to show kToday plus twelve months in its
    // place.
    item.startDate = kToday.addDays(-3);
    item.credits = QStringLiteral("4");
    ftp.files[QStringLiteral("17/Geo.ini")] = item.toBytes();
    ftp.files[QStringLiteral("17/Geo_preface.txt")] = "Rules\r\nhere";
    ftp.files[QStringLiteral("17/map.jpg")] = "JPEG";
    // Placed where the media name points, so the absence of escape.jpg from dir below shows that
    // the name was not followed.
    ftp.files[QStringLiteral("../../escape.jpg")] = "never";

    // Inside the window the form comes from the downloaded entry with the preface's CRLF shown as
    // a line break, and map.jpg sits in temp/. The author then drops the second question, fills
    // subject and class, and publishes.
    view.whileOpen = [this] {
        EXPECT_EQ(view.items, QStringList({ "Where?", "Outside?" }));
        EXPECT_EQ(view.entry.name, QStringLiteral("Geo"));
        EXPECT_EQ(view.entry.preface, QStringLiteral("Rules\nhere"));
        EXPECT_EQ(view.entry.credits, QStringLiteral("4"));
        EXPECT_EQ(view.entry.start, kToday.addDays(-3));
        EXPECT_EQ(view.entry.end, kToday.addMonths(12));
        EXPECT_TRUE(view.entry.subject.isEmpty());
        EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("temp/map.jpg"))));
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("escape.jpg"))));
        controller->removeItem(1);
        view.entry.subject = QStringLiteral("Geograhpy");
        view.entry.className = QStringLiteral("OTHER");
        controller->publish();
    };
    controller->modifyEntry(EduKind::Test, { QStringLiteral("17"), QStringLiteral("Geo") });
    // editing() is false once the window has closed.
    EXPECT_FALSE(controller->editing());
    // The permission request comes first, then the change registration under number 17, then the
    // statistics clear after the yes answer. Uploads go to folder 17 rather than the user's
    // folder.
    EXPECT_EQ(server.requests,
        QStringList({ "mdstteacher|pw|17|Geo", "edstteacher|pw|17|Geo", "clrsteacher|pw|17|Geo" }));
    EXPECT_EQ(ftp.uploads, QStringList({ "17/Geo.ini", "17/Geo_preface.txt", "17/map.jpg" }));
    EXPECT_EQ(view.events,
        QStringList({ "open test", "Do you want to clear the stats from Info?", "Publishing was successfull!",
            "close" }));

    // With the permission refused, nothing opens and only the refusal is shown.
    server.answers[QStringLiteral("mdst")] = QStringLiteral("no");
    view.events.clear();
    controller->modifyEntry(EduKind::Test, { QStringLiteral("17"), QStringLiteral("Geo") });
    EXPECT_EQ(view.events, QStringList({ "You don't have the right to modify this entry..." }));
}
