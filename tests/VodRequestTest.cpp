/*
 * Tests how VodRequest reads the server's answers, how it writes requests, and the order in which
 * VodController sends requests and drives the windows. Both fakes append to one shared event list,
 * so each test compares the exact sequence of requests sent and windows asked. FakeServer picks
 * its answer by the first four characters of the decoded command and fails for any code it has no
 * answer for. FakeSurface reports a fixed bandwidth, a network name that can be set, and set
 * answers to confirmations and parental prompts. The session's current channel changes only when
 * something plays.
 */
#include "vod/VodRequest.h"

#include "account/ParentalControl.h"
#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionState.h"
#include "vod/VodController.h"
#include "vod/VodSurface.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

using Kind = VodRequest::Answer::Kind;

// The expectations show the kind chosen by content. An "@" followed by a whole non-negative number
// is Buy with that price. "@insufficient credits..." has its own kind. A complete mms address with
// host and path is Play, with any trailing CRLF removed. "access denied..." is AccessDenied. Any
// other text is a Refusal that repeats the text. A malformed price, an empty answer or any failed
// request becomes the fixed unavailable text, even when that request carried a valid address.
TEST(VodRequest, AnswersAreReadByWhatTheyHoldNotByTheirFirstCharacter)
{
    // The answer a failed request becomes, written out: the text is the server's own wording.
    constexpr const char *kUnavailable = "The content is temporarely unavailable...";
    struct Case {
        bool ok;
        const char *answer;
        Kind kind;
        const char *value; // the address, the price or the text shown
    } cases[] = {
        { true, "@25", Kind::Buy, "25" },
        { true, "@0", Kind::Buy, "0" },
        { true, "@insufficient credits...", Kind::InsufficientCredits, "" },
        { true, "mms://127.0.0.1:8081/vod/the-long-road.asf", Kind::Play,
            "mms://127.0.0.1:8081/vod/the-long-road.asf" },
        { true, "mms://127.0.0.1:8081/vod/night-train.asf\r\n", Kind::Play,
            "mms://127.0.0.1:8081/vod/night-train.asf" },
        { true, "access denied...", Kind::AccessDenied, "" },
        { true, "Incorrect password...", Kind::Refusal, "Incorrect password..." },
        { true, "channel not available for the moment...", Kind::Refusal,
            "channel not available for the moment..." },
        // An "m" that starts a sentence is no address.
        { true, "maintenance in progress...", Kind::Refusal, "maintenance in progress..." },
        { true, "m", Kind::Refusal, "m" },
        { true, "mms://", Kind::Refusal, "mms://" },
        { true, "mms:///etc/passwd", Kind::Refusal, "mms:///etc/passwd" },
        // A price is a whole number or nothing to buy.
        { true, "@", Kind::Refusal, kUnavailable },
        { true, "@abc", Kind::Refusal, kUnavailable },
        { true, "@-5", Kind::Refusal, kUnavailable },
        { true, "@ 25", Kind::Refusal, kUnavailable },
        { true, "", Kind::Refusal, kUnavailable },
        { true, "\r\n", Kind::Refusal, kUnavailable },
        { false, "", Kind::Refusal, kUnavailable },
        { false, "mms://host/vod/a.asf", Kind::Refusal, kUnavailable },
    };
    for (const Case &c : cases) {
        // The trace labels each failure with the raw answer, which a loop over a table would
        // otherwise not report.
        SCOPED_TRACE(c.answer);
        const VodRequest::Answer a = VodRequest::interpret(c.ok, QString::fromLatin1(c.answer));
        EXPECT_EQ(a.kind, c.kind);
        // This compares address for Play, price for Buy and text for every other kind. So
        // InsufficientCredits and AccessDenied must leave their text empty.
        const QString value = c.kind == Kind::Play ? a.address : c.kind == Kind::Buy ? a.price : a.text;
        EXPECT_EQ(value, QString::fromLatin1(c.value));
    }
}

// The purchase request joins user and password with "|", then the channel, title and bandwidth
// with "^", with spaces written as "~": "Sport One" is sent as "Sport~One". The title-information
// requests use "|" throughout and keep spaces.
TEST(VodRequest, SpacesTravelAsTildesInThePriceRequestButNotInTheTitleInformation)
{
    EXPECT_EQ(VodRequest::build(false, QStringLiteral("demo"), QStringLiteral("pw"),
                  QStringLiteral("Sport One"), QStringLiteral("The Long Road"), QStringLiteral("512"))
                  .text(),
        QStringLiteral("vodedemo|pw^Sport~One^The~Long~Road^512"));
    // The first argument chooses the code: false gives "vode", the first asking, and true gives
    // "voda", the confirmed purchase. The rest of the layout is the same.
    EXPECT_EQ(VodRequest::build(true, QStringLiteral("demo"), QStringLiteral("pw"), QStringLiteral("none"),
                  QStringLiteral("Night Train"), QStringLiteral("1024"))
                  .text(),
        QStringLiteral("vodademo|pw^none^Night~Train^1024"));
    EXPECT_EQ(
        VodRequest::titleInfo(QStringLiteral("pupil"), QStringLiteral("pw"), QStringLiteral("Algebra Basics"))
            .text(),
        QStringLiteral("advipupil|pw|Algebra Basics"));
    EXPECT_EQ(VodRequest::rating(QStringLiteral("pupil"), QStringLiteral("pw"),
                  QStringLiteral("Algebra Basics"), QStringLiteral("4"))
                  .text(),
        QStringLiteral("advrpupil|pw|Algebra Basics|4"));
}

// The answer splits on "^" into views, grade and a rated flag. For example, "3^^0" gives 3 views,
// an empty grade shown as "n/a", and flag 0, so a grade is offered. A trailing CRLF is dropped, so
// "7^2.0^1\r\n" reads as grade "2.0" with flag 1. A failed or empty answer offers nothing.
TEST(VodRequest, TheEducationStripShowsViewsAndRatingAndOffersAGradeOnlyBeforeOne)
{
    struct Case {
        bool ok;
        const char *answer;
        const char *text;
        bool offersRating;
    } cases[] = {
        { true, "12^4.5^0", "Views: 12; Rated: 4.5", true },
        { true, "12^4.5^1", "Views: 12; Rated: 4.5", false },
        { true, "3^^0", "Views: 3; Rated: n/a", true }, // no grade yet
        { true, "7^2.0^1\r\n", "Views: 7; Rated: 2.0", false },
        { false, "", "Views: ; Rated: n/a", false }, // a failed request leaves the values empty
        { true, "", "Views: ; Rated: n/a", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const VodRequest::TitleInfo info = VodRequest::readTitleInfo(c.ok, QString::fromLatin1(c.answer));
        EXPECT_EQ(VodRequest::barText(info, QStringLiteral("Views"), QStringLiteral("Rated")),
            QString::fromLatin1(c.text));
        EXPECT_EQ(VodRequest::offersRating(info), c.offersRating);
    }
    // An "_edu" part counts whatever its case, even when more text follows it. A bare "edu" or a
    // "-edu" suffix does not count.
    for (const char *edu : { "velmar_edu", "Sindor_EDU_x" })
        EXPECT_TRUE(VodRequest::isEduNetwork(QString::fromLatin1(edu))) << edu;
    for (const char *other : { "velmar", "edu", "velmar-edu" })
        EXPECT_FALSE(VodRequest::isEduNetwork(QString::fromLatin1(other))) << other;
}

namespace {

// Answers by command code and records every request in the order sent.
class FakeServer : public HttpTransport {
public:
    // A missing code makes get return not-ok with status 0 and the message "refused", which the
    // controller treats as a failed request.
    QMap<QString, QString> answers; // code -> answer; a code without one fails
    QStringList *events = nullptr;

    HttpResult get(const QByteArray &url) override
    {
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        events->append(QStringLiteral("send ") + path);
        // The first four characters are the command code, for example "vode" out of
        // "vodedemo|pw^...".
        const auto found = answers.constFind(path.left(4));
        if (found == answers.constEnd())
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, found->toUtf8(), {} };
    }
};

// Records what the controller asks of the windows, in one list with the requests.
class FakeSurface : public VodSurface {
public:
    QStringList *events = nullptr;
    // The default name has no "_edu" part, so no title strip is requested unless a test changes
    // it.
    QString network = QStringLiteral("velmar");
    bool yes = true;
    bool parentalAnswer = false;
    // When set, a refusal is shown both on the strip and as a 20000 ms balloon, as the refusal
    // table expects.
    bool external = false;

    QString bandwidth() const override { return QStringLiteral("512"); }
    QString networkName() const override { return network; }
    bool externalPlayer() const override { return external; }
    bool confirm(const QString &question) override
    {
        events->append(QStringLiteral("ask ") + question);
        return yes;
    }
    void showInfo(const QString &text) override { events->append(QStringLiteral("info ") + text); }
    void showRefusal(const QString &text, int seconds) override
    {
        events->append(QStringLiteral("strip %1 %2").arg(text).arg(seconds));
    }
    void showBalloon(const QString &text, int ms) override
    {
        events->append(QStringLiteral("balloon %1 %2").arg(text).arg(ms));
    }
    void logout() override { events->append(QStringLiteral("logout")); }
    bool askParental() override
    {
        events->append(QStringLiteral("parental"));
        return parentalAnswer;
    }
    void playContent(const QString &address, const QString &title) override
    {
        events->append(QStringLiteral("play %1 (%2)").arg(address, title));
    }
    void refreshCredits() override { events->append(QStringLiteral("credits")); }
    // This formats the strip with the same barText as the unit test and adds " +rate" when a grade
    // is offered, so the expected lines show whether the grade control appears.
    void showTitleBar(const VodRequest::TitleInfo &info) override
    {
        events->append(QStringLiteral("strip ")
            + VodRequest::barText(info, QStringLiteral("Views"), QStringLiteral("Rated"))
            + (VodRequest::offersRating(info) ? QStringLiteral(" +rate") : QString()));
    }
    void hideTitleBar() override { events->append(QStringLiteral("no strip")); }
};

class VodControllerTest : public ::testing::Test {
protected:
    // Both fakes write into the fixture's single list, which keeps server and window events in
    // true order. The user, password and starting channel "News" are the values the expected
    // requests contain.
    void SetUp() override
    {
        server.events = &events;
        surface.events = &events;
        session.user = QStringLiteral("demo");
        session.password = QStringLiteral("pw");
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:9");
        session.currentChannel = QStringLiteral("News");
    }

    // Members are built in declaration order. The event list, fakes and session must come before
    // channel and vod, which are built from references to them.
    QStringList events;
    FakeServer server;
    FakeSurface surface;
    SessionState session;
    ParentalControl parental;
    CommandChannel channel { server };
    // The pause callback records its length instead of sleeping, so the 1000 ms wait before the
    // credit refresh shows up as an event.
    VodController vod { { session, channel, parental, surface,
        [this](int ms) { events.append(QStringLiteral("pause %1").arg(ms)); } } };
};

} // namespace

// With a price of 25 the flow is: ask, confirm, send the purchase, play, hide the strip (not an
// education network), pause 1000 ms, then refresh credits.
TEST_F(VodControllerTest, APricedTitleIsConfirmedBoughtPlayedAndTheBalanceRefreshed)
{
    server.answers = { { QStringLiteral("vode"), QStringLiteral("@25") },
        { QStringLiteral("voda"), QStringLiteral("mms://127.0.0.1:8081/vod/the-long-road.asf") } };
    vod.request(QStringLiteral("The Long Road"), false);
    EXPECT_EQ(events,
        (QStringList {
            "send vodedemo|pw^News^The~Long~Road^512",
            "ask 25 credits are required to view this material. Continue?",
            "send vodademo|pw^News^The~Long~Road^512",
            "play mms://127.0.0.1:8081/vod/the-long-road.asf (The Long Road)",
            "no strip",
            "pause 1000",
            "credits",
        }));
    // Playing stores the title as the current channel. That is why the next request sends
    // "The~Long~Road" in the channel field too.
    EXPECT_EQ(session.currentChannel, QStringLiteral("The Long Road"));

    events.clear();
    // A declined confirmation stops right after the question: no purchase request, no play, no
    // credit refresh.
    surface.yes = false;
    vod.request(QStringLiteral("The Long Road"), false);
    EXPECT_EQ(events,
        (QStringList { "send vodedemo|pw^The~Long~Road^The~Long~Road^512",
            "ask 25 credits are required to view this material. Continue?" }));
}

// Each case lists the events after the first request. Insufficient credits shows an info box.
// Access denied logs out, then shows a 10000 ms balloon. A refusal goes to the strip for 4
// seconds, plus a balloon with the external player. A second price in answer to the purchase is
// read as unavailable, yet the pause and credit refresh still follow.
TEST_F(VodControllerTest, RefusalsFailuresAndAPurchaseAnsweredWithAPriceAgain)
{
    struct Case {
        const char *vode; // nullptr: the request fails
        const char *voda;
        bool external;
        QStringList after; // the events after the first request
    } cases[] = {
        { "@insufficient credits...", nullptr, false,
            { "info You don't have sufficient credits to view this material. Please charge your "
              "account..." } },
        { "access denied...", nullptr, false,
            { "logout",
                "balloon You have been disconnected because someone else is using your account on another "
                "computer... 10000" } },
        { "channel not available for the moment...", nullptr, false,
            { "strip channel not available for the moment... 4" } },
        { "channel not available for the moment...", nullptr, true,
            { "strip channel not available for the moment... 4",
                "balloon channel not available for the moment... 20000" } },
        { nullptr, nullptr, false, { "strip The content is temporarely unavailable... 4" } },
        { "@", nullptr, false, { "strip The content is temporarely unavailable... 4" } },
        { "m", nullptr, false, { "strip m 4" } },
        { "@5", "@5", false,
            { "ask 5 credits are required to view this material. Continue?",
                "send vodademo|pw^News^Night~Train^512", "strip The content is temporarely unavailable... 4",
                "pause 1000", "credits" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vode ? c.vode : "(failed)");
        events.clear();
        // Answers are cleared on each pass so a "voda" answer from an earlier case cannot reach a
        // case that sets none.
        server.answers.clear();
        if (c.vode)
            server.answers[QStringLiteral("vode")] = QString::fromLatin1(c.vode);
        if (c.voda)
            server.answers[QStringLiteral("voda")] = QString::fromLatin1(c.voda);
        surface.external = c.external;
        vod.request(QStringLiteral("Night Train"), false);
        // Skipping the first event drops the "send vode..." line, which is the same in every case.
        EXPECT_EQ(events.mid(1), c.after);
        EXPECT_EQ(session.currentChannel, QStringLiteral("News")) << "nothing played";
    }
}

// The parental prompt comes after the server's first answer. Refusing the code ends the request.
// Accepting it plays the address that answer gave, with no second request. With parental control
// off, no prompt is shown.
TEST_F(VodControllerTest, AnAdultTitleAsksForTheParentalCodeWhileParentalControlIsActive)
{
    server.answers
        = { { QStringLiteral("vode"), QStringLiteral("mms://127.0.0.1:8081/vod/velvet-room.asf") } };
    parental.setActive(true);
    vod.request(QStringLiteral("Velvet Room"), true);
    EXPECT_EQ(events.mid(1), QStringList { "parental" });

    events.clear();
    surface.parentalAnswer = true;
    vod.request(QStringLiteral("Velvet Room"), true);
    EXPECT_EQ(events.mid(1),
        (QStringList {
            "parental", "play mms://127.0.0.1:8081/vod/velvet-room.asf (Velvet Room)", "no strip" }));

    events.clear();
    parental.setActive(false);
    vod.request(QStringLiteral("Velvet Room"), true);
    EXPECT_FALSE(events.contains(QStringLiteral("parental")));
}

// On an education network, the title information is requested after the address arrives and before
// playing. The strip then shows views, "n/a" and a grade offer, since the answer "12^^0" has no
// grade and flag 0.
TEST_F(VodControllerTest, OnAnEducationNetworkTheStripRatesTheTitleItWasShownFor)
{
    surface.network = QStringLiteral("velmar_edu");
    server.answers
        = { { QStringLiteral("vode"), QStringLiteral("mms://127.0.0.1:8081/vod/algebra-basics.asf") },
              { QStringLiteral("advi"), QStringLiteral("12^^0") } };
    vod.request(QStringLiteral("Algebra Basics"), false);
    EXPECT_EQ(events,
        (QStringList { "send vodedemo|pw^News^Algebra~Basics^512", "send advidemo|pw|Algebra Basics",
            "play mms://127.0.0.1:8081/vod/algebra-basics.asf (Algebra Basics)",
            "strip Views: 12; Rated: n/a +rate" }));

    events.clear();
    // An empty grade sends nothing and only asks for a grade.
    vod.rate(QString());
    EXPECT_EQ(events, QStringList { "info Please select a grade..." });

    // Something else plays meanwhile; the grade still names the strip's title.
    session.currentChannel = QStringLiteral("Sport");
    events.clear();
    server.answers[QStringLiteral("advi")] = QStringLiteral("12^4.0^1");
    // The grade names the strip's title, not the session's current channel. After the rating, the
    // information is fetched again, and flag 1 removes the grade offer.
    vod.rate(QStringLiteral("4"));
    EXPECT_EQ(events,
        (QStringList { "send advrdemo|pw|Algebra Basics|4", "send advidemo|pw|Algebra Basics",
            "strip Views: 12; Rated: 4.0" }));
}
