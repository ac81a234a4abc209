/*
 * Tests the comment feature in two layers: the static CommentThread helpers that split a server
 * answer into display lines and decide which entries may be reported, and CommentController driven
 * against an in-memory CommentServer and a FakeCommentView. Each controller test goes through the
 * real CommandChannel, so requests are checked as the decoded text the server received: the
 * command code first, then fields split by '|'. The fixture wires the controller's logout,
 * trayBalloon and countChanged callbacks to a counter and lists, which the tests read after each
 * call.
 */
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "vod/CommentController.h"
#include "vod/CommentThread.h"
#include "vod/CommentView.h"

#include <QUrl>

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(CommentThread, AnswerLines)
{
    // Each case pairs a raw server answer with the lines lines() must return. The what text goes
    // to SCOPED_TRACE, so a failure names its case.
    const struct {
        const char *what;
        QString answer;
        QStringList lines;
    } cases[] = {
        { "every comment ends with CR LF", QStringLiteral("ana: hello\r\nbob: hi\r\n"),
            { QStringLiteral("ana: hello"), QStringLiteral("bob: hi") } },
        { "the newest comment without a final break is kept", QStringLiteral("ana: hello\r\nbob: hi"),
            { QStringLiteral("ana: hello"), QStringLiteral("bob: hi") } },
        { "a single comment without a break", QStringLiteral("ana: hello"),
            { QStringLiteral("ana: hello") } },
        { "the placeholder of an empty thread", CommentThread::kPlaceholder + QStringLiteral("\r\n"),
            { CommentThread::kPlaceholder } },
        { "bare LF and bare CR breaks", QStringLiteral("a: 1\nb: 2\rc: 3\n"),
            { QStringLiteral("a: 1"), QStringLiteral("b: 2"), QStringLiteral("c: 3") } },
        { "an empty line inside the thread stays", QStringLiteral("a: 1\r\n\r\nb: 2\r\n"),
            { QStringLiteral("a: 1"), QString(), QStringLiteral("b: 2") } },
        { "an empty answer is an empty thread", QString(), {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CommentThread::lines(c.answer), c.lines);
    }
}

TEST(CommentThread, WhichEntriesMayBeReported)
{
    // Null and blank entries and the bare placeholder texts are refused. The same placeholder text
    // behind a "name: " prefix counts as a real comment, so the check looks at the whole entry,
    // not at a part of it.
    const struct {
        QString entry;
        bool reportable;
    } cases[] = {
        { QStringLiteral("bob: you are all wrong"), true },
        { QString(), false },
        { QStringLiteral(" "), false },
        { QStringLiteral("You can be the first one to comment on this material!"), false },
        { QStringLiteral("Poti fi primul care comenteaza acest material!"), false },
        { QStringLiteral("ana: You can be the first one to comment on this material!"), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        EXPECT_EQ(CommentThread::isReportable(c.entry), c.reportable);
    }
}

// A server that keeps a thread per subject, stores what /cmta and /cmtr send
// as it arrives, and refuses a comment when told to.
class CommentServer : public HttpTransport {
public:
    HttpResult get(const QByteArray &url) override
    {
        const QString text = QUrl::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1));
        requests.append(text);
        // With down set, every command fails at the transport level (ok false, status 0), which
        // the controller must treat as "change nothing".
        if (down)
            return { false, 0, {}, QStringLiteral("refused") };
        // Drops the four-letter command code; field 2 of "user|pw|subject|..." is the subject.
        const QString fields = text.mid(4);
        const QString subject = fields.section(u'|', 2, 2);
        if (text.startsWith(u"cmnt"))
            return answer(thread[subject]);
        if (text.startsWith(u"cmta")) {
            if (refuse)
                return answer(QStringLiteral("access denied..."));
            // Everything after the third '|' is the comment text as it was sent, still encoded, so
            // the stored line reads "demo: OI1YV6C" in the send test. The author name is fixed to
            // the fixture's user.
            thread[subject] += QStringLiteral("demo: ") + fields.section(u'|', 3) + QStringLiteral("\r\n");
            return answer(QStringLiteral("ok"));
        }
        if (text.startsWith(u"cmtc"))
            return answer(QString::number(thread[subject].count(u'\n')));
        if (text.startsWith(u"cmtr"))
            return answer(QStringLiteral("ok"));
        return answer(QStringLiteral("unknown"));
    }

    // A successful HTTP 200 whose body is the UTF-8 text.
    static HttpResult answer(const QString &text) { return { true, 200, text.toUtf8(), {} }; }

    QStringList requests;
    // Keyed by subject. operator[] creates an empty thread on first read, so an unknown subject
    // answers with an empty body.
    std::map<QString, QString> thread;
    bool down = false;
    // When set, cmta answers with the refusal text instead of storing the comment.
    bool refuse = false;
};

class FakeCommentView : public CommentView {
public:
    // A new subject clears the lines, so any lines seen afterwards come from a later setThread.
    void showSubject(const QString &subject) override
    {
        caption = subject;
        shown = true;
        lines.clear();
    }
    void setThread(const QStringList &l) override { lines = l; }
    // Records how many lines were shown at the moment of scrolling, so a test can tell that the
    // scroll came after the new thread was set.
    void scrollThreadToEnd() override { scrolledAt = lines.size(); }
    void clearSendingLine() override { ++cleared; }
    void collapse() override { ++collapsed; }
    void closeView() override { shown = false; }
    void showInformation(const QString &englishText) override { information.append(englishText); }

    QString caption;
    bool shown = false;
    QStringList lines;
    qsizetype scrolledAt = -1;
    int cleared = 0;
    int collapsed = 0;
    QStringList information;
};

class CommentControllerTest : public ::testing::Test {
protected:
    // Credentials and callbacks are set before any test step. The base address is never dialled,
    // because the transport is the fake server.
    void SetUp() override
    {
        session.user = QStringLiteral("demo");
        session.password = QStringLiteral("pw");
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:9");
        controller.logout = [this] { ++logouts; };
        controller.trayBalloon = [this](const QString &text) { balloons.append(text); };
        controller.countChanged
            = [this](const QString &subject, const QString &count) { counts.append(subject + u'=' + count); };
    }

    // Returns every logged request whose text begins with the given code, in sending order.
    QStringList sent(const char *code) const
    {
        QStringList found;
        for (const QString &r : server.requests)
            if (r.startsWith(QLatin1String(code)))
                found.append(r);
        return found;
    }

    SessionState session;
    CommentServer server;
    // Members are built in declaration order: server exists before the channel that refers to it,
    // and session, channel and view exist before the controller.
    CommandChannel channel { server };
    FakeCommentView view;
    CommentController controller { session, channel, view };
    int logouts = 0;
    QStringList balloons;
    QStringList counts;
};

TEST_F(CommentControllerTest, NothingOpensBeforeATitleWasPlayed)
{
    // Both a null title and the literal "none" must leave the window closed and send nothing.
    for (const QString &title : { QString(), QStringLiteral("none") }) {
        controller.openForTitle(title);
        EXPECT_FALSE(view.shown);
        EXPECT_TRUE(server.requests.isEmpty());
    }
}

TEST_F(CommentControllerTest, ASentCommentTravelsEncodedAndShowsAtTheEndOfTheThread)
{
    server.thread[QStringLiteral("Kestrel News")] = QStringLiteral("ana: first\r\n");
    controller.openForTitle(QStringLiteral("Kestrel News"));
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.caption, QStringLiteral("Kestrel News"));
    EXPECT_EQ(view.lines, QStringList { QStringLiteral("ana: first") });
    // Opening starts the periodic refresh that closed() stops.
    EXPECT_TRUE(controller.refreshing());
    // The subject goes as it is, spaces and all.
    EXPECT_EQ(sent("cmnt"), QStringList { QStringLiteral("cmntdemo|pw|Kestrel News") });

    controller.send(QStringLiteral("a b|c"));
    // "a b|c" = 61 20 62 7C 63 -> 011000 010010 000001 100010 011111 000110 0011(00)
    EXPECT_EQ(sent("cmta"), QStringList { QStringLiteral("cmtademo|pw|Kestrel News|OI1YV6C") });
    // The sending line is cleared only after the server accepted the comment.
    EXPECT_EQ(view.cleared, 1);
    EXPECT_EQ(view.lines, (QStringList { QStringLiteral("ana: first"), QStringLiteral("demo: OI1YV6C") }));
    EXPECT_EQ(view.scrolledAt, 2);
    // "Now watching" follows: the count of the changed thread is asked again.
    EXPECT_EQ(counts.last(), QStringLiteral("Kestrel News=2"));
    EXPECT_EQ(logouts, 0);
}

TEST_F(CommentControllerTest, ARefusedCommentClosesTheWindowAndEndsTheSession)
{
    // show opens the window directly for a subject, without the title check of openForTitle.
    controller.show(QStringLiteral("Kestrel News"));
    server.refuse = true;
    controller.send(QStringLiteral("you stupid"));
    EXPECT_FALSE(view.shown);
    // A refusal stops refreshing, logs out once and shows one balloon. The sending line keeps what
    // was typed, since cleared stays 0.
    EXPECT_FALSE(controller.refreshing());
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(
        balloons, QStringList { QStringLiteral("Please use proper language when placing a new comment...") });
    EXPECT_EQ(view.cleared, 0);
}

TEST_F(CommentControllerTest, AFailedRequestChangesNothing)
{
    server.thread[QStringLiteral("Deep Blue")] = QStringLiteral("ana: first\r\n");
    controller.show(QStringLiteral("Deep Blue"));
    // From here every request fails. send, refresh and report must each leave the view, the logout
    // count and the information list as they were.
    server.down = true;
    controller.send(QStringLiteral("hello"));
    controller.refresh();
    controller.report(true, QStringLiteral("ana: first"));
    EXPECT_EQ(view.cleared, 0);
    EXPECT_EQ(view.lines, QStringList { QStringLiteral("ana: first") });
    EXPECT_EQ(view.collapsed, 0);
    EXPECT_TRUE(view.information.isEmpty());
    EXPECT_EQ(logouts, 0);
}

TEST_F(CommentControllerTest, OnlyARealSelectedEntryIsReported)
{
    controller.show(QStringLiteral("Deep Blue"));
    // report(false, ...) means no entry is selected. That call, the placeholder and a blank entry
    // all send no cmtr.
    controller.report(false, QStringLiteral("ana: rude words"));
    controller.report(true, CommentThread::kPlaceholder);
    controller.report(true, QStringLiteral(" "));
    EXPECT_TRUE(sent("cmtr").isEmpty());
    EXPECT_TRUE(view.information.isEmpty());

    controller.report(true, QStringLiteral("s"));
    // The reported entry travels encoded after the subject, like a sent comment. Success collapses
    // the view once and shows one thank-you text.
    EXPECT_EQ(sent("cmtr"), QStringList { QStringLiteral("cmtrdemo|pw|Deep Blue|Sm") });
    EXPECT_EQ(view.collapsed, 1);
    EXPECT_EQ(view.information, QStringList { QStringLiteral("Your report has been submitted. Thank you!") });
}

TEST_F(CommentControllerTest, TheThreadIsRefreshedOnlyWhileTheWindowIsOpen)
{
    controller.show(QStringLiteral("Deep Blue"));
    EXPECT_TRUE(controller.refreshing());
    controller.closed();
    EXPECT_FALSE(controller.refreshing());
    // An answer that arrives for a closed window is not put into it.
    server.thread[QStringLiteral("Deep Blue")] = QStringLiteral("ana: late\r\n");
    // refresh() is called by hand here, as a timer would call it. The seeded late thread must not
    // reach the view, whose lines are still empty from the empty first answer.
    controller.refresh();
    EXPECT_TRUE(view.lines.isEmpty());
}

} // namespace
