/*
 * Drives EduController through its lists and windows for tests, polls, contests, courses and the
 * catalogue, with every collaborator faked. EduServer answers each four-letter command code from a
 * table and logs the decoded requests. FakeFtp serves entry files from an in-memory map keyed
 * "identifier/name", and the fake views record what the controller shows and return what the test
 * sets. openLine repeats what the EDU page does: openList with a kind, then open() on the single
 * selected line. The tests then step with next(), nextPage() or buy() and read the recorded
 * requests and messages.
 */
#include "edu/EduController.h"

#include "edu/EduListView.h"
#include "edu/EduPageView.h"
#include "edu/EduTakeView.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QUrl>

#include <gtest/gtest.h>
#include <mutex>

namespace {

// The central server's education commands, answered by code as the server words them.
class EduServer : public HttpTransport {
public:
    HttpResult get(const QByteArray &url) override
    {
        const QString text = QUrl::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1));
        requests.append(text);
        const QString code = text.left(4);
        // A code listed in down fails at the transport level. Any other code gets its table
        // answer, or an empty body if the code is not in the table.
        if (down.contains(code))
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, answers.value(code).toUtf8(), {} };
    }
    QStringList sent(const QString &code) const
    {
        QStringList r;
        for (const QString &t : requests) {
            if (t.startsWith(code))
                r.append(t);
        }
        return r;
    }
    // "grep" is points^reputation^status and "stst" gives the list lines. tgcr gives the credits a
    // test costs, and tgc2 "0" or "1" tells whether a poll may still be taken.
    QMap<QString, QString> answers { { "grep", "12.5^3^active" },
        { "stst", "17: Capitals\r\n18: Rivers\r\n" }, { "tgcr", "0" }, { "tgc2", "1" }, { "tgc3", "0" },
        { "tgc4", "0" }, { "tchr", "ok" }, { "crds", "40,News," }, { "tdne", "ok" }, { "tdn2", "ok" },
        { "tdn3", "ok" }, { "tdn4", "ok" }, { "tdn5", "ok" }, { "bytm", "ok" }, { "mdst", "ok" },
        { "dtst", "ok" } };
    QStringList down;
    QStringList requests;
};

// The FTP server's side of the seam: the entries' folders in memory.
struct FtpFolders {
    // Serializes access from every FakeFtp the factory creates, since they all share one
    // FtpFolders.
    std::mutex lock;
    QMap<QString, QByteArray> files; // "identifier/name"
    // Every key a download asked for, found or not, so a test can prove that a name was never
    // requested.
    QStringList fetched;
};
class FakeFtp : public FtpTransfer {
public:
    explicit FakeFtp(FtpFolders &folders) : m_folders(folders) { }
    Result upload(const QString &, const QStringList &, const Progress &) override { return {}; }
    Result download(const QStringList &remote, const QString &local, const Progress &) override
    {
        std::lock_guard<std::mutex> guard(m_folders.lock);
        // The remote path parts joined with '/' form the key, for example {"17", "paris.jpg"}
        // gives "17/paris.jpg".
        const QString key = remote.join(u'/');
        m_folders.fetched.append(key);
        Result r;
        // A missing key fails with an FTP-style 550 error and writes no local file.
        if (!m_folders.files.contains(key)) {
            r.error = QStringLiteral("550 no such file");
            return r;
        }
        QFile f(local);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(m_folders.files.value(key));
        r.ok = true;
        return r;
    }
    void cancel() override { }

private:
    FtpFolders &m_folders;
};

class FakeList : public EduListView {
public:
    // Keeps only whether the delete button is shown; the kind is ignored.
    void openList(EduKind, bool deleteVisible) override { deleteShown = deleteVisible; }
    EduRequest::Filters filters() const override { return current; }
    void setFilters(const EduRequest::Filters &f) override { current = f; }
    void setLines(const QStringList &l) override { lines = l; }
    // A row of -1 means nothing is selected. An out-of-range row gives an empty string through
    // value().
    std::optional<Selection> selection() const override
    {
        if (row < 0)
            return std::nullopt;
        return Selection { row, lines.value(row) };
    }
    void inform(const QString &text) override { messages.append(text); }
    EduRequest::Filters current;
    QStringList lines;
    int row = -1;
    bool deleteShown = false;
    QStringList messages;
};

class FakePage : public EduPageView {
public:
    void setStanding(const QString &p, const QString &r, const QString &s) override { shown = { p, r, s }; }
    QStringList shown;
};

class FakeTake : public EduTakeView {
public:
    void openTake(const QString &c) override
    {
        caption = c;
        open = true;
    }
    bool isTakeOpen() const override { return open; }
    void closeTake(int ms) override
    {
        closedAfter = ms;
        open = false;
    }
    void inform(const QString &text) override { messages.append(text); }
    // Records each question and answers with yes, which a test may set to false to decline.
    bool ask(const QString &text) override
    {
        questions.append(text);
        return yes;
    }
    void showPreface(const QString &s, const QString &e, const QString &t) override { preface = { s, e, t }; }
    void setMedia(Media k, const QString &f) override
    {
        media = k;
        mediaFile = f;
    }
    void stopMedia() override { }
    void showQuestion(const QString &s, const QString &q, const std::array<QString, 4> &) override
    {
        status = s;
        question = q;
    }
    int chosenAnswer() const override { return choice; }
    // The page title also goes into question, so tests read both page and question titles from one
    // field.
    void showPage(const QString &t, const QString &b, bool, const QString &p) override
    {
        question = t;
        body = b;
        price = p;
    }
    QString pieces() const override { return piecesText; }
    void setTotal(const QString &t) override { total = t; }

    QString caption, status, question, body, price, total, mediaFile;
    // One piece by default, so a page total starts from a single piece.
    QString piecesText = QStringLiteral("1");
    Media media = Media::None;
    QStringList messages, questions, preface;
    bool open = false;
    bool yes = true;
    // Stays -1 until the window is closed, then holds the delay passed; 0 means an immediate
    // close.
    int closedAfter = -1;
    // Stays -1 until a test picks an answer index from 0 to 3.
    int choice = -1;
};

class EduControllerTest : public ::testing::Test {
protected:
    EduControllerTest()
    {
        session.user = QStringLiteral("ana");
        session.password = QStringLiteral("pw");
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:18080");
        // Today is pinned inside kCapitals' startdate-to-enddate range, so that test counts as
        // open.
        edu.today = [] { return QDate(2026, 12, 13); };
    }

    // Stores the ini as "identifier/title.ini". The preface is stored as
    // "identifier/title_preface.txt" only when it is given; these are the names the controller
    // fetches.
    void putTest(const QString &identifier, const QString &title, const QByteArray &ini,
        const QByteArray &preface = {})
    {
        ftp.files.insert(identifier + u'/' + title + QStringLiteral(".ini"), ini);
        if (!preface.isEmpty())
            ftp.files.insert(identifier + u'/' + title + QStringLiteral("_preface.txt"), preface);
    }
    void openLine(EduKind kind, const QString &line)
    {
        // The line and row are set before and again after openList, so open() finds that selection
        // whatever openList did to the list.
        list.lines = { line };
        list.row = 0;
        // The mode as the EDU page's buttons set it.
        edu.openList(kind);
        list.lines = { line };
        list.row = 0;
        edu.open();
    }

    TempDir work;
    SessionState session;
    EduServer server;
    CommandChannel channel { server };
    FtpFolders ftp;
    FakeList list;
    FakePage page;
    FakeTake questions;
    FakeTake pages;
    // Each FTP need gets a fresh FakeFtp over the same folders; the options are ignored.
    EduController edu { { session, channel, page, list, questions, pages, work.path(),
        [this](const FtpTransfer::Options &) { return std::make_unique<FakeFtp>(ftp); } } };
};

// An INI test of three questions. r1 to r4 are the answers and ra is the zero-based index of the
// right one. points is the question's weight, and mf names an optional media file in the entry's
// folder.
const QByteArray kCapitals
    = "[General]\r\ncount=3\r\n0=Capital of France?\r\n1=Capital of Spain?\r\n"
      "2=Capital of Italy?\r\nstartdate=01122026\r\nenddate=31122026\r\n"
      "[Capital of France?]\r\nr1=Paris\r\nr2=Lyon\r\nr3=Nice\r\nr4=Metz\r\nra=0\r\npoints=2.5\r\n"
      "mf=paris.jpg\r\n"
      "[Capital of Spain?]\r\nr1=Madrid\r\nr2=Sevilla\r\nr3=Bilbao\r\nr4=Vigo\r\nra=0\r\npoints=1\r\n"
      "[Capital of Italy?]\r\nr1=Milano\r\nr2=Napoli\r\nr3=Roma\r\nr4=Torino\r\nra=2\r\n"
      "points=1.5\r\n";

} // namespace

TEST_F(EduControllerTest, StandingListAndDeletion)
{
    // "12.5^3^active" is split on '^' into the points, reputation and status lines.
    edu.refreshStanding();
    EXPECT_EQ(
        page.shown, QStringList({ "Your points: 12.5", "Your reputation: 3", "Validation status: active" }));
    server.down = { "grep" };
    edu.refreshStanding(); // a failure changes nothing
    EXPECT_EQ(page.shown.value(0), QStringLiteral("Your points: 12.5"));

    session.administrator = true;
    // For an administrator the delete button shows. Default filters are all, sent as
    // "ALL|ALL|ALL".
    edu.openList(EduKind::Test);
    EXPECT_TRUE(list.deleteShown);
    edu.download();
    EXPECT_EQ(server.sent("stst"), QStringList({ "ststana|pw|ALL|ALL|ALL" }));
    EXPECT_EQ(list.lines, QStringList({ "17: Capitals", "18: Rivers" }));

    // Deleting while "Class" is "5th" only resets the filters and reloads.
    list.current.className = QStringLiteral("5th");
    list.row = 1;
    // With a filter set, the first remove only resets the filters and downloads the list again.
    // The second remove, with all filters, sends dtst.
    edu.remove();
    EXPECT_TRUE(server.sent("dtst").isEmpty());
    EXPECT_TRUE(list.current.all());
    EXPECT_EQ(server.sent("stst").size(), 2);
    edu.remove();
    EXPECT_EQ(server.sent("dtst"), QStringList({ "dtstana|pw|1" }));
    EXPECT_EQ(list.messages.last(), QStringLiteral("The entry has been deleted..."));

    // An answer with no body text counts as no entries: the list empties and the user is told.
    server.answers["stst"] = QStringLiteral("<HTML><BODY></BODY></HTML>");
    edu.download();
    EXPECT_TRUE(list.lines.isEmpty());
    EXPECT_EQ(list.messages.last(), QStringLiteral("no entry available for the moment..."));
}

TEST_F(EduControllerTest, ATestTakenFromOpeningToGrade)
{
    putTest(QStringLiteral("17"), QStringLiteral("Capitals"), kCapitals, "Answer all three.\r\n");
    ftp.files.insert(QStringLiteral("17/paris.jpg"), "JPEG");
    // A price of 5 credits makes the controller ask first. The fake answers yes, so tchr follows.
    server.answers["tgcr"] = QStringLiteral("5");
    openLine(EduKind::Test, QStringLiteral("17: Capitals"));

    EXPECT_EQ(server.sent("tgcr"), QStringList({ "tgcrana|pw|17|Capitals" }));
    EXPECT_EQ(questions.caption, QStringLiteral("Capitals (17)"));
    // The dates come from the ini's startdate and enddate, written with dots. The preface text is
    // kept as fetched, CR LF included.
    EXPECT_EQ(questions.preface,
        QStringList({ "Start Date: 01.12.2026", "End Date: 31.12.2026", "Answer all three.\r\n" }));
    EXPECT_EQ(questions.questions, QStringList({ "Credits required: 5. Continue?" }));
    EXPECT_EQ(server.sent("tchr"), QStringList({ "tchrana|pw|17|Capitals" }));
    EXPECT_EQ(questions.status, QStringLiteral("Question 1 of 3"));
    EXPECT_EQ(questions.media, EduTakeView::Media::Picture);
    // The picture is fetched into the work folder and passed on by its cleaned path.
    EXPECT_EQ(questions.mediaFile, QDir::cleanPath(work.file(QStringLiteral("paris.jpg"))));

    questions.choice = 0;
    // Choices 0, 3 and 2 meet ra 0, 0 and 2: two right answers, whose points 2.5 and 1.5 add up to
    // the grade 4 sent in tdne.
    edu.next();
    questions.choice = 3;
    edu.next();
    // The second question has no mf, so the media is cleared.
    EXPECT_EQ(questions.media, EduTakeView::Media::None);
    EXPECT_TRUE(server.sent("tdne").isEmpty()); // never before the last question
    questions.choice = 2;
    edu.next();
    EXPECT_EQ(server.sent("tdne"), QStringList({ "tdneana|pw|Capitals|17|4" }));
    EXPECT_EQ(questions.messages.last(),
        QStringLiteral("You have completed the test! You have answered correctly 2 question out of 3. Your "
                       "grade is 4."));
    // A successful finish closes the window at once.
    EXPECT_EQ(questions.closedAfter, 0);
}

TEST_F(EduControllerTest, AFailedFinishIsReportedAndSentAgain)
{
    putTest(QStringLiteral("17"), QStringLiteral("Capitals"), kCapitals);
    ftp.files.insert(QStringLiteral("17/paris.jpg"), "JPEG");
    openLine(EduKind::Test, QStringLiteral("17: Capitals"));
    EXPECT_TRUE(questions.preface.isEmpty()); // no preface: no dates, no charge
    EXPECT_TRUE(server.sent("tchr").isEmpty());
    // Only the finishing request fails. The window stays open, and a further next() sends it again
    // with the same grade.
    server.down = { "tdne" };
    for (int choice : { 0, 3, 2 }) {
        questions.choice = choice;
        edu.next();
    }
    EXPECT_EQ(questions.messages.last(), QStringLiteral("communication error..."));
    EXPECT_TRUE(questions.open);
    server.down.clear();
    edu.next();
    EXPECT_EQ(server.sent("tdne"), QStringList({ "tdneana|pw|Capitals|17|4", "tdneana|pw|Capitals|17|4" }));
    EXPECT_TRUE(questions.messages.last().endsWith(QStringLiteral("Your grade is 4.")));
    EXPECT_FALSE(questions.open);
}

TEST_F(EduControllerTest, FailedFetchesAreReported)
{
    // No test file on the server: the question window says so and closes by its timer.
    openLine(EduKind::Test, QStringLiteral("17: Capitals"));
    EXPECT_EQ(questions.messages,
        QStringList({ "A communication problem occured. Please try again in a few moments..." }));
    // A failed fetch closes the window after kClosingMs rather than at once.
    EXPECT_EQ(questions.closedAfter, EduController::kClosingMs);

    // The page window reports it too, instead of failing on a missing file.
    openLine(EduKind::Course, QStringLiteral("30: Cells"));
    EXPECT_EQ(pages.messages,
        QStringList({ "A communication problem occured. Please try again in a few moments..." }));
    EXPECT_EQ(pages.closedAfter, EduController::kClosingMs);

    // A page whose text file is missing is still shown, and the miss is said.
    putTest(QStringLiteral("30"), QStringLiteral("Cells"),
        "[General]\r\ncount=1\r\n0=Chapter 1\r\n[Chapter 1]\r\nslide=1.txt\r\nmf=cell.jpg\r\n");
    pages.messages.clear();
    openLine(EduKind::Course, QStringLiteral("30: Cells"));
    EXPECT_EQ(pages.question, QStringLiteral("Chapter 1"));
    // Only one message is shown, though both files are missing, and the page still opens.
    EXPECT_EQ(pages.messages.size(), 1);
    EXPECT_EQ(pages.media, EduTakeView::Media::None); // the missing picture narrows the window
    EXPECT_TRUE(pages.open);
}

TEST_F(EduControllerTest, NamesFromTheEntryStayInTheWorkFolder)
{
    // The file that the "../evil.jpg" name would reach from the work folder. It is removed first,
    // so the check cannot see a leftover.
    const QString outside = QDir::cleanPath(work.path() + QStringLiteral("../evil.jpg"));
    QFile::remove(outside);
    putTest(QStringLiteral("17"), QStringLiteral("Capitals"),
        "[General]\r\ncount=1\r\n0=Q\r\n[Q]\r\nr1=a\r\nra=0\r\nmf=../evil.jpg\r\n");
    ftp.files.insert(QStringLiteral("17/../evil.jpg"), "JPEG");
    openLine(EduKind::Test, QStringLiteral("17: Capitals"));
    EXPECT_FALSE(QFile::exists(outside));
    // The name is refused before any download is asked for. The file is neither fetched nor
    // written, and no picture is shown.
    EXPECT_FALSE(ftp.fetched.contains(QStringLiteral("17/../evil.jpg")));
    EXPECT_EQ(questions.media, EduTakeView::Media::None);

    // A title that names another folder is not fetched at all.
    ftp.fetched.clear();
    // A title with ".." is refused before any FTP request and reported like a failed fetch.
    openLine(EduKind::Test, QStringLiteral("17: ../../.bashrc"));
    EXPECT_TRUE(ftp.fetched.isEmpty());
    EXPECT_EQ(questions.messages.last(),
        QStringLiteral("A communication problem occured. Please try again in a few moments..."));
}

TEST_F(EduControllerTest, InfoOpensOnlyWebAddresses)
{
    QList<QUrl> opened;
    edu.openAddress = [&opened](const QUrl &url) { opened.append(url); };
    edu.openList(EduKind::Catalogue);
    // Only the https line is opened; the file: line is passed over.
    for (const char *line : { "40: file:///etc/passwd", "41: https://shop.example.net/atlas" }) {
        list.lines = { QString::fromLatin1(line) };
        list.row = 0;
        edu.info();
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://shop.example.net/atlas"));

    edu.openList(EduKind::Test);
    list.lines = { QStringLiteral("17: Capitals") };
    list.row = 0;
    edu.info();
    // A test's info opens the server's base address followed by "tin5", the identifier, '|' and
    // the title, percent-encoded. It is opened because mdst answers "ok".
    EXPECT_EQ(opened.last().toEncoded(), QByteArray("http://127.0.0.1:18080/tin517%7CCapitals"));
    server.answers["mdst"] = QStringLiteral("no");
    edu.info();
    // With mdst answering "no", nothing more is opened and the list shows a refusal.
    EXPECT_EQ(list.messages.last(), QStringLiteral("You don't have the right to view this entry..."));
}

TEST_F(EduControllerTest, PollsContestsAndTheCatalogue)
{
    // Two questions with no answers or points listed; ra is 1 for the first and 0 for the second.
    const QByteArray two = "[General]\r\ncount=2\r\n0=One\r\n1=Two\r\n[One]\r\nra=1\r\n[Two]\r\nra=0\r\n";
    putTest(QStringLiteral("20"), QStringLiteral("Poll"), two);
    // A tgc2 answer of "0" means the user already took part: the list says so and no window opens.
    server.answers["tgc2"] = QStringLiteral("0");
    openLine(EduKind::Poll, QStringLiteral("20: Poll"));
    EXPECT_EQ(list.messages.last(), QStringLiteral("You have already participated at this poll..."));
    EXPECT_FALSE(questions.open);

    server.answers["tgc2"] = QStringLiteral("1");
    openLine(EduKind::Poll, QStringLiteral("20: Poll"));
    for (int choice : { 1, 0 }) {
        questions.choice = choice;
        edu.next();
    }
    // Each question adds four digits with a 1 at the chosen answer: choice 1 gives 0100 and choice
    // 0 gives 1000.
    EXPECT_EQ(server.sent("tdn2"), QStringList({ "tdn2ana|pw|Poll|20|01001000" }));

    putTest(QStringLiteral("21"), QStringLiteral("Quiz"), two);
    openLine(EduKind::Contest, QStringLiteral("21: Quiz"));
    EXPECT_EQ(server.sent("tgc3"), QStringList({ "tgc3ana|pw|21|Quiz" }));
    for (int choice : { 1, 1 }) {
        questions.choice = choice;
        edu.next();
    }
    // Choices 1 and 1 meet ra 1 and 0, which leaves one right answer, sent as 1.
    EXPECT_EQ(server.sent("tdn3"), QStringList({ "tdn3ana|pw|Quiz|21|1" }));

    putTest(QStringLiteral("40"), QStringLiteral("Books"),
        "[General]\r\ncount=1\r\n0=Atlas %7C big\r\n[Atlas %7C big]\r\ncrds=7\r\n");
    openLine(EduKind::Catalogue, QStringLiteral("40: Books"));
    EXPECT_EQ(pages.question, QStringLiteral("Atlas | big"));
    pages.piecesText = QStringLiteral("3");
    edu.piecesChanged();
    // The total is price times pieces: crds 7 × 3 = 21.
    EXPECT_EQ(pages.total, QStringLiteral("21"));
    edu.buy();
    // The page's text travels as the file has it: its "|" cannot split the request.
    EXPECT_EQ(server.sent("bytm"), QStringList({ "bytmana|pw|Books|40|Atlas %7C big|3" }));
    EXPECT_EQ(pages.messages.last(),
        QStringLiteral(
            "Thank you for shopping with us. You will receive further information on your e-mail address."));
    // The server's refusal text becomes the advice to charge the account.
    server.answers["bytm"] = QStringLiteral("insufficient credits...");
    edu.buy();
    EXPECT_EQ(pages.messages.last(),
        QStringLiteral(
            "You don't have sufficient credits. Please charge your account (Account - Subscriptions)"));
    // With one page, each nextPage sends a tdn5 and thanks the user, and the window stays open.
    edu.nextPage();
    edu.nextPage();
    EXPECT_EQ(server.sent("tdn5").size(), 2);
    EXPECT_EQ(pages.messages.last(), QStringLiteral("Thank you for going through our catalog..."));
    EXPECT_TRUE(pages.open);
}
