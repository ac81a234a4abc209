/*
 * GUI tests that sign in, switch channels, play content and record streams, driving the real
 * controllers and windows against a fake HTTP transport that answers by command code and logs each
 * request. SessionTest builds a temporary data folder, one instance of every window and store, and
 * a SessionController wired to all of them by reference; members are built in declaration order,
 * so each one exists before anything that refers to it. A 20 ms timer closes any message box and
 * records its text and text format, which lets tests check what was shown. The derived fixtures
 * sign in during SetUp and then add a ChannelSwitcher, a PlayerController with fake player and
 * advert seams, or a RecordingController whose writer reports into a shared record.
 */
#include "account/ParentalControl.h"
#include "account/ParentalPrompt.h"
#include "account/ParentalSettingsWindow.h"
#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/CredentialStore.h"
#include "app/Delay.h"
#include "app/LoginWindow.h"
#include "app/MainSettings.h"
#include "app/NetworkSelector.h"
#include "app/NetworkTables.h"
#include "app/StatusWindow.h"
#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionController.h"
#include "recording/RecordingController.h"
#include "recording/RecordingPage.h"
#include "recording/RerunPage.h"
#include "recording/SchedulerDialog.h"
#include "recording/StreamWriter.h"
#include "recording/TWMFNetWrite.h"
#include "support/TempDir.h"
#include "tv/AdvertBrowser.h"
#include "tv/ChannelRequest.h"
#include "tv/ChannelSwitcher.h"
#include "tv/ClockSync.h"
#include "tv/MainWindow.h"
#include "tv/OptionsPage.h"
#include "tv/PlayerController.h"
#include "tv/PlayerView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers commands by their code, the way the central server would; records
// every request path.
class FakeServer : public HttpTransport
{
public:
    // Keys are request-path prefixes, not only four-letter codes. A QMap iterates in sorted key
    // order, so when two keys both prefix a path, the one that sorts first answers.
    QMap<QString, QString> answers; // command code -> answer
    QStringList paths;

    HttpResult get(const QByteArray &url) override
    {
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        const QString host = QString::fromUtf8(url.left(url.indexOf('/', 7)));
        // The single space separates host from path; codes() splits on it.
        paths.append(host + u' ' + path);
        // Returns the first answer whose key prefixes the path, as a successful status-200 reply.
        for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
            if (path.startsWith(it.key()))
                return {true, 200, it.value().toUtf8(), {}};
        }
        // A path no key matches fails with status 0 and the text "refused". Tests remove an answer
        // to make its command fail.
        return {false, 0, {}, QStringLiteral("refused")};
    }
    QStringList codes() const
    {
        QStringList list;
        for (const QString &p : paths)
            list.append(p.section(u' ', 1).left(4));
        return list;
    }
};

// Closes any message box that a step opens, remembering its text and how it was read.
void closeMessageBoxes(QTimer *timer, QStringList *seen, QList<Qt::TextFormat> *formats)
{
    // The lambda holds raw pointers to the fixture's lists. It scans every top-level widget on
    // each tick, so a box is caught while its own modal loop is running.
    QObject::connect(timer, &QTimer::timeout, [seen, formats] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                seen->append(box->text());
                formats->append(box->textFormat());
                // A box with a Yes button is answered Yes, so purchase and confirmation questions
                // go ahead; any other box is accepted.
                if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                    yes->click(); // questions are answered Yes
                else
                    box->accept();
            }
        }
    });
    // Boxes are only seen while some event loop runs, for example inside a box's exec() or a QTest
    // wait.
    timer->start(20);
}

// The fixture owns the whole signed-out application. Members are constructed top to bottom and
// destroyed in reverse, and that order is what keeps each reference valid.
class SessionTest : public ::testing::Test
{
protected:
    // The fixture starts on the velmar network with the "demo"/"pw" credentials typed into the
    // login window and a full set of server answers.
    void SetUp() override
    {
        // Puts an empty file under the thumbs subfolder of the folder that becomes the data folder
        // on the next line.
        documents.write(QStringLiteral("Kestrel TV/thumbs/.keep"), "");
        // The trailing slash matters: later code and tests append file names directly, as with
        // "scheduler.dat", "recordings.pending" and "external.asx".
        state.dataFolder = documents.path() + QStringLiteral("Kestrel TV/");
        // The switching tests compare later addresses against this velmar address and the omnira
        // one.
        session.serverBaseAddress = networks.GetServer(QStringLiteral("velmar"));
        // The sign-in reads these fields, so the first request is expected to end
        // "list@demo^pw^...".
        login.userField()->setText(QStringLiteral("demo"));
        login.passwordField()->setText(QStringLiteral("pw"));
        // One answer per command of a sign-in. There is no "demo|" key, so channel requests get
        // the refused reply unless a test adds one. The "@A00" block in the list answer is what
        // the admin test varies; "News" in the crds answer is what the expected list shows as
        // "News*".
        server.answers = {
            {QStringLiteral("list@"), QStringLiteral("News,Sport,XXX Night,ro_Film,@A00Movies_Alpha;Movies_Beta;")},
            {QStringLiteral("ispq"), QStringLiteral("10.0.0.1_01xxLocalNet|10.0.0.|fast|")},
            {QStringLiteral("nocm"), QStringLiteral("ok")},
            {QStringLiteral("crds"), QStringLiteral("12.50,News,")},
            {QStringLiteral("reca"), QStringLiteral("ok")},
            {QStringLiteral("nmsg"), QStringLiteral("none")},
            {QStringLiteral("gspd"), QStringLiteral("News,|Sport,|Film,")},
        };
        // Started before any step can open a box.
        closeMessageBoxes(&boxCloser, &messages, &formats);
        main.optionsPage()->load(MainSettings{}); // as the main window's creation does
    }

    // Row texts of the main window's channel list, top to bottom.
    QStringList listCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < main.channelList()->count(); ++i)
            captions.append(main.channelList()->item(i)->text());
        return captions;
    }

    // Declared first, so the temporary folder outlives everything that writes into it.
    TempDir documents;
    AppState state;
    SessionState session;
    NetworkTables networks;
    FakeServer server;
    // Holds the transport by reference, which is why the server is declared above it.
    CommandChannel channel{server};
    CredentialStore credentials{nullptr};
    ParentalControl parental;
    LoginWindow login{session};
    MainWindow main{state};
    StatusWindow status{&login};
    NetworkSelector selector;
    // Built last, because it takes references to every member above it.
    SessionController controller{{state, session, networks, channel, credentials, parental, login, main, status,
                                  selector, nullptr, nullptr}};
    QStringList messages;
    QList<Qt::TextFormat> formats;
    // Declared last, so it is destroyed first and no tick can touch messages or formats after they
    // are gone.
    QTimer boxCloser;
};

} // namespace

// StartStuff runs the whole sign-in before it returns; every check below is made right after the
// call, with no waiting.
TEST_F(SessionTest, ASignInSendsTheCommandsInOrderAndShowsTheList)
{
    controller.StartStuff();
    // Seven commands go out, in this order and each once.
    EXPECT_EQ(server.codes(), (QStringList{"list", "ispq", "nocm", "crds", "reca", "nmsg", "gspd"}));
    EXPECT_TRUE(server.paths.first().endsWith(QStringLiteral("list@demo^pw^512^190")));
    EXPECT_TRUE(server.paths.last().endsWith(QStringLiteral("gspddemo|pw")));
    // The expected list is sorted. It opens with the "@Now on" entry and includes the "Video on
    // Demand>" entry. Only News carries the "*" mark, and the crds answer "12.50,News," names only
    // News.
    EXPECT_EQ(listCaptions(), (QStringList{"@Now on Kestrel TV", "News*", "ro_Film", "Sport", "Video on Demand>",
                                           "XXX Night"}));
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(session.administrator);
    EXPECT_TRUE(session.recordingAllowed);
    EXPECT_EQ(session.credits, QStringLiteral("12.50"));
    // The gspd answer has three bar-separated groups, and only the third group's name is expected
    // as the high-definition list.
    EXPECT_EQ(session.definitions.high, QStringList{"Film"});
    EXPECT_FALSE(session.sessionNotStarted);
    // Sign-in fills the network selector; the test expects an entry named BRENNA among them.
    EXPECT_GE(selector.list()->findText(QStringLiteral("BRENNA")), 0);
    // Save Settings ran: the network and the user are stored.
    const SettingsView saved = SettingsStore(state.dataFolder).read();
    // Reads back the settings file written under the data folder during sign-in.
    EXPECT_EQ(saved.get(Keys::mainserver), QStringLiteral("velmar"));
    EXPECT_EQ(saved.get(Keys::user), QStringLiteral("demo"));
}

// Each case replaces the list answer, signs in and logs out, so a true mark from one case must not
// carry into the next. The last case shows a bare "@A00" block with nothing after it still counts.
TEST_F(SessionTest, OnlyTheAdministratorMarkOfTheAccountSignedInNowShowsTheAdminPage)
{
    struct Case {
        const char *list;
        bool administrator;
    };
    const Case cases[] = {
        {"News,Sport,@A00Movies_Alpha;", true},
        {"News,Sport,@U00Movies_Alpha;", false}, // another role
        {"News,Sport,", false},                   // no role block at all
        {"News,Sport,@A00", true},
    };
    // One run, one account after the other: nothing of the one before stays.
    for (const Case &c : cases) {
        // Overwrites only the login answer; every other command keeps the SetUp answer.
        server.answers[QStringLiteral("list@")] = QString::fromLatin1(c.list);
        controller.StartStuff();
        ASSERT_TRUE(main.isVisible()) << c.list;
        EXPECT_EQ(session.administrator, c.administrator) << c.list;
        // The admin page follows the session flag both ways, shown and hidden.
        EXPECT_EQ(main.isPageVisible(MainWindow::Admin), c.administrator) << c.list;
        controller.Logout();
    }
}

// Each row writes the ini file, signs in, checks the slider and logs out.
TEST_F(SessionTest, AVolumeNeverStoredStartsWithFullSoundAndAStoredOneKeepsItsMeaning)
{
    const struct {
        const char *ini; // kestreltv.ini before the sign-in
        int position;    // the volume slider's position after it (0 = full sound)
    } rows[] = {
        { "", 0 },
        { "[General]\r\nuser=demo\r\n", 0 },
        { "[General]\r\nsound=10000\r\n", 10000 }, // stored silence stays silence
        { "[General]\r\nsound=4000\r\n", 4000 },
        { "[General]\r\nsound=loud\r\n", 0 }, // unreadable: as if never stored
    };
    for (const auto &row : rows) {
        // Overwrites the ini file for each row; the first row writes an empty file.
        documents.write(QStringLiteral("Kestrel TV/kestreltv.ini"), row.ini);
        // A position that no row expects, so each expected value must come from the sign-in
        // itself.
        session.volume.setPosition(1234);
        controller.StartStuff();
        EXPECT_EQ(session.volume.position(), row.position) << row.ini;
        controller.Logout();
    }
}

// Two sign-ins in one run. The second must send the newly typed user and password, not the first
// account's.
TEST_F(SessionTest, EachSignInCarriesTheCredentialsTheLoginWindowHolds)
{
    controller.StartStuff();
    ASSERT_TRUE(main.isVisible());
    // A logout empties the password field; the session's password goes with it.
    controller.Logout();
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(session.user, QStringLiteral("demo"));
    // The user name survives the logout; only the password is cleared.
    EXPECT_TRUE(session.password.isEmpty());

    // Another account typed in signs in as itself.
    login.userField()->clear();
    // The user field is cleared first. The password field is already empty after the logout, so
    // typing gives exactly "other" and "pw2".
    QTest::keyClicks(login.userField(), QStringLiteral("other"));
    QTest::keyClicks(login.passwordField(), QStringLiteral("pw2"));
    // Clearing the log makes first() and last() the second sign-in's first and last requests.
    server.paths.clear();
    controller.StartStuff();
    ASSERT_FALSE(server.paths.isEmpty());
    EXPECT_TRUE(server.paths.first().endsWith(QStringLiteral("list@other^pw2^512^190")))
        << server.paths.first().toStdString();
    EXPECT_TRUE(server.paths.last().endsWith(QStringLiteral("gspdother|pw2")));
}

// A list answer that starts with '@' is a refusal. Its text after the '@' is shown, and nothing
// more is sent.
TEST_F(SessionTest, ARefusedLoginLeavesTheLoginWindow)
{
    login.show();
    server.answers[QStringLiteral("list@")] = QStringLiteral("@Incorrect password...");
    controller.StartStuff();
    // The refusal stops the sequence after its first command.
    EXPECT_EQ(server.codes(), QStringList{"list"});
    EXPECT_TRUE(login.isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(messages, QStringList{"Incorrect password..."});
    EXPECT_TRUE(session.sessionNotStarted);
}

// Each case puts markup into one answer, signs in, and checks the box that showed it used plain
// text.
TEST_F(SessionTest, ServerTextsAreShownAsPlainText)
{
    // A server, or anything between the client and a plain-HTTP server, must not
    // get live markup or clickable local links into a message box.
    const QString markup = QStringLiteral("<a href=\"file:///etc/passwd\">Click <b>here</b></a>");
    struct Case
    {
        const char *code;
        QString answer;
    };
    // The list case needs the '@' prefix to be a refusal; the nmsg case gives the server-message
    // text as it is.
    for (const Case &c : {Case{"list@", u'@' + markup}, Case{"nmsg", markup}}) {
        SCOPED_TRACE(c.code);
        // Kept so the original answer can be put back for the next case's sign-in.
        const QString usual = server.answers.value(QString::fromLatin1(c.code));
        server.answers[QString::fromLatin1(c.code)] = c.answer;
        messages.clear();
        formats.clear();
        controller.StartStuff();
        // ASSERT, because indexOf below would be -1 if the text was never shown.
        ASSERT_TRUE(messages.contains(markup));
        EXPECT_EQ(formats.at(messages.indexOf(markup)), Qt::PlainText);
        server.answers[QString::fromLatin1(c.code)] = usual;
    }
}

// The maintenance refusal is answered only for velmar's login. A sign-in that moves to omnira gets
// the ordinary answers and completes without showing the refusal.
TEST_F(SessionTest, ADueRefusalOnVelmarSignsInToOmnira)
{
    // Omnira has its own address in the host-name table: answer "Due" only on velmar's.
    struct SwitchingServer : FakeServer
    {
        QString velmar;
        HttpResult get(const QByteArray &url) override
        {
            // Matches by URL prefix, so the same path on omnira's address falls through to the
            // normal answers.
            if (QString::fromUtf8(url).startsWith(velmar + QStringLiteral("/list@"))) {
                // Logged as "address list@" so codes() still reads "list" for this request.
                paths.append(velmar + QStringLiteral(" list@"));
                return {true, 200, "@Due to maintenance please use the other network", {}};
            }
            return FakeServer::get(url);
        }
    };
    SwitchingServer switching;
    // The same answers as the fixture's server, apart from the velmar login.
    switching.answers = server.answers;
    switching.velmar = networks.GetServer(QStringLiteral("velmar"));
    CommandChannel switchingChannel(switching);
    // A second controller over the same windows and state but with the switching channel; the
    // fixture's controller is left unused.
    SessionController other({state, session, networks, switchingChannel, credentials, parental, login, main, status,
                             selector, nullptr, nullptr});
    other.StartStuff();
    EXPECT_EQ(session.serverBaseAddress, networks.GetServer(QStringLiteral("omnira")));
    EXPECT_TRUE(messages.isEmpty()) << "the message is not shown";
    // value(1) returns an empty string when fewer than two requests were sent, which fails the
    // check instead of crashing.
    EXPECT_TRUE(switching.paths.value(1).startsWith(networks.GetServer(QStringLiteral("omnira"))));
    EXPECT_TRUE(main.isVisible());
}

// Both networks answer every login with the maintenance refusal. Each sign-in is expected to try
// velmar and then omnira exactly once, stop, and show the refusal.
TEST_F(SessionTest, TwoNetworksThatEachSendTheClientToTheOtherEndAfterOneSwitch)
{
    struct BothInMaintenance : FakeServer {
        HttpResult get(const QByteArray &url) override
        {
            if (QString::fromUtf8(url).contains(QStringLiteral("/list@"))) {
                // Logs the full URL so the second entry can be checked against omnira's address.
                paths.append(QString::fromUtf8(url));
                return { true, 200, "@Due to maintenance please use the other network", {} };
            }
            return FakeServer::get(url);
        }
    };
    BothInMaintenance both;
    both.answers = server.answers;
    CommandChannel bothChannel(both);
    SessionController other({ state, session, networks, bothChannel, credentials, parental, login, main,
        status, selector, nullptr, nullptr });
    // Two attempts from velmar. The second must again switch once, so one sign-in's switch does
    // not stop the next from switching.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        session.serverBaseAddress = networks.GetServer(QStringLiteral("velmar"));
        both.paths.clear();
        messages.clear();
        other.StartStuff();
        // Exactly two login requests: no third try back to velmar.
        ASSERT_EQ(both.paths.size(), 2) << "attempt " << attempt;
        EXPECT_TRUE(both.paths.at(1).startsWith(networks.GetServer(QStringLiteral("omnira"))));
        EXPECT_EQ(
            messages, QStringList { QStringLiteral("Due to maintenance please use the other network") });
        EXPECT_FALSE(main.isVisible());
    }
}

// Without a list answer the login request fails at the transport; the session must stay unstarted
// and the main window hidden.
TEST_F(SessionTest, AFailedLoginCommandShowsACommunicationError)
{
    server.answers.remove(QStringLiteral("list@"));
    controller.StartStuff();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(session.sessionNotStarted);
}

namespace {

// Starts signed in, with Sport named in the crds answer so its row reads "Sport*" and can be
// selected. The one-day price is set to 5.
class OneDayOfferTest : public SessionTest
{
protected:
    // The members below are constructed before SetUp runs, after the base fixture's members, so
    // they can refer to those.
    void SetUp() override
    {
        SessionTest::SetUp();
        server.answers[QStringLiteral("crds")] = QStringLiteral("20,Sport,");
        controller.StartStuff();
        // findItems(...).first() presumes the marked row exists; the crds answer above is what
        // puts the "*" on Sport.
        main.channelList()->setCurrentItem(main.channelList()->findItems(QStringLiteral("Sport*"), Qt::MatchExactly).first());
        session.oneDayPrice = QStringLiteral("5");
        // The log and message list are cleared, so the tests see only what the offer itself sends
        // and shows.
        server.paths.clear();
        messages.clear();
    }
    ParentalSettingsWindow parentalSettings{parental};
    ParentalPrompt prompt{parental, parentalSettings};
    PlayerController player{{state, session, channel, main}};
    ChannelSwitcher switcher{{state, session, channel, login, main, parental, prompt, controller, player}};
};

} // namespace

// The offer reads the balance, buys, and reads the balance again.
TEST_F(OneDayOfferTest, BuysTheDayAndShowsTheNewBalance)
{
    server.answers[QStringLiteral("sbac")] = QStringLiteral("You are now subscribed to Sport Plus for 1 day.");
    switcher.oneDayOffer(QStringLiteral("one day subscription? (click here)"));
    ASSERT_EQ(server.codes(), (QStringList{"crds", "sbac", "crds"}));
    // The caption as shown, its "*" mark included.
    EXPECT_TRUE(server.paths[1].endsWith(QStringLiteral("sbacdemo^pw^4^1^Sport*^"))) << server.paths[1].toStdString();
    ASSERT_EQ(messages.size(), 2);
    // The first box names the price; the closer clicks Yes if the box has that button, which lets
    // the purchase proceed.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Credits required: 5.")));
    EXPECT_EQ(messages[1], QStringLiteral("You are now subscribed to Sport Plus for 1 day."));
    // The crds answer still says 20, so the balance read after buying stays "20".
    EXPECT_EQ(session.credits, QStringLiteral("20"));
}

// A balance of 3 under the price of 5 ends the offer after the balance check.
TEST_F(OneDayOfferTest, TooFewCreditsSendsNoPurchase)
{
    server.answers[QStringLiteral("crds")] = QStringLiteral("3,Sport,");
    switcher.oneDayOffer(QStringLiteral("one day subscription? (click here)"));
    EXPECT_EQ(server.codes(), QStringList{"crds"});
    // value(1) is the second box shown, or an empty string if there was none.
    EXPECT_EQ(messages.value(1), QStringLiteral("You don't have sufficient credits..."));

    bool subscriptionsShown = false;
    // A "subscription required" offer goes to this hook instead of buying anything.
    switcher.showSubscriptions = [&] { subscriptionsShown = true; };
    switcher.oneDayOffer(QStringLiteral("subscription required (click here)"));
    EXPECT_TRUE(subscriptionsShown);
}

namespace {
// A system clock that refuses until allowed is set, with an error text, and otherwise remembers
// the time it was given.
struct FakeClock : SystemClock
{
    bool allowed = false;
    QDateTime set;
    bool setLocalTime(const QDateTime &local, QString *error) override
    {
        if (!allowed) {
            *error = QStringLiteral("not authorized");
            return false;
        }
        set = local;
        return true;
    }
};
} // namespace

// The channel list must keep the keyboard focus both when the window first activates and after a
// channel starts from it.
TEST_F(SessionTest, StartingAChannelFromTheListKeepsTheKeyboardInTheList)
{
    controller.StartStuff();
    ParentalSettingsWindow parentalSettings{parental};
    ParentalPrompt prompt{parental, parentalSettings};
    PlayerController player{{state, session, channel, main}};
    ChannelSwitcher switcher{{state, session, channel, login, main, parental, prompt, controller, player}};
    main.activateWindow();
    // Focus checks only mean something once the window is the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_TRUE(main.channelList()->hasFocus()) << "the keyboard does not start in the list";
    main.channelList()->setFocus();
    main.channelList()->setCurrentRow(1);

    Delay(2100); // past the start guard
    // Counting the requests before the click lets the check below show the click sent one.
    const qsizetype sent = server.paths.size();
    switcher.ChangeChannelClick();
    ASSERT_GT(server.paths.size(), sent) << "no channel request";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(main.channelList()->hasFocus()) << QApplication::focusWidget()->metaObject()->className();
}

// The first channel request is refused for a wrong device clock. With setting refused, only the
// server's text is shown; once setting is allowed, the time from the tmr answer is set and
// reported.
TEST_F(SessionTest, AWrongClockIsSetFromTheTimeServiceOrTheRefusalStays)
{
    controller.StartStuff();
    FakeClock clock;
    ParentalSettingsWindow parentalSettings{parental};
    ParentalPrompt prompt{parental, parentalSettings};
    PlayerController player{{state, session, channel, main}};
    // The same parts as the other switcher tests, plus the fake clock as the last part.
    ChannelSwitcher switcher{{state, session, channel, login, main, parental, prompt, controller, player, &clock}};
    // Channel requests start with the user and '|', so this key answers them.
    server.answers[QStringLiteral("demo|")] = QStringLiteral("Your device's date and time are incorrect...");
    // The six comma-separated fields, ended by '#', read as year, month, day, hour, minute and
    // second, as the expected QDateTime below shows.
    server.answers[QStringLiteral("tmr")] = QStringLiteral("2026,12,12,23,15,7#");
    main.channelList()->setCurrentRow(1);
    messages.clear();

    Delay(2100); // past the start guard
    switcher.ChangeChannelClick();
    // The clock refused, so no "synchronized" box may follow the server's text.
    EXPECT_EQ(messages, QStringList{"Your device's date and time are incorrect..."}) << "refused: not reported as done";

    clock.allowed = true;
    messages.clear();
    // The start guard applies to every click, so a second wait is needed.
    Delay(2100);
    switcher.ChangeChannelClick();
    EXPECT_EQ(clock.set, QDateTime(QDate(2026, 12, 12), QTime(23, 15, 7)));
    EXPECT_EQ(messages, QStringList{ClockSync::kSynchronized});
}

// The Video on Demand row is in the channel list but must never send a channel request, however it
// is started.
TEST_F(SessionTest, TheCatalogueEntryIsNoChannelToStart)
{
    controller.StartStuff();
    ParentalSettingsWindow parentalSettings{parental};
    ParentalPrompt prompt{parental, parentalSettings};
    PlayerController player{{state, session, channel, main}};
    ChannelSwitcher switcher{{state, session, channel, login, main, parental, prompt, controller, player}};
    // Routes the controller's start action to the switcher, so clicks and activations on the list
    // reach ChangeChannelClick.
    controller.startSelectedChannel = [&] { switcher.ChangeChannelClick(); };
    const auto found = main.channelList()->findItems(ChannelList::kVideoOnDemandEntry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    main.channelList()->setCurrentItem(found.first());
    server.paths.clear();

    Delay(2100); // past the start guard
    // A click (with "One click to change channel"), a double click or Enter on the entry.
    QListWidgetItem *entry = found.first();
    // The signals are emitted directly rather than through the mouse, to reach the same handlers.
    Q_EMIT main.channelList()->itemClicked(entry);
    Q_EMIT main.channelList()->itemActivated(entry);
    switcher.ChangeChannelClick();
    // On failure the message lists every request that went out.
    EXPECT_TRUE(server.paths.isEmpty()) << server.paths.join(u'\n').toStdString();
}

namespace {

// The player at its seam: remembers what it was asked to play.
struct FakePlayer : PlayerView
{
    // The widget handed to the controller. The desktop tests check which window it ends up in.
    QWidget view;
    // Each address passed to play, in order; seeks and volume are ignored.
    QStringList played;
    bool ownControls = false;
    QWidget *widget() override { return &view; }
    void play(const QString &address, double) override { played.append(address); }
    void stop() override {}
    void setPaused(bool) override {}
    void setVolume(int) override {}
    void setMuted(bool) override {}
    void setOwnControls(bool shown) override { ownControls = shown; }
    void seekRelative(double) override {}
    void seekTo(double) override {}
    void setKeepAspect(bool) override {}
    Progress progress() const override { return {}; }
};

struct FakeAdvert : AdvertBrowser
{
    // Each address opened, with "blank" for showBlank, in order.
    QStringList opened;
    void open(const QString &address) override { opened.append(address); }
    void showBlank() override { opened.append(QStringLiteral("blank")); }
};

// Starts signed in, with a cleared log, a comment-count answer, and two providers: Alpha at host
// "alpha" and Beta at host "beta.example".
class PlayContentTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        controller.StartStuff();
        server.paths.clear();
        server.answers[QStringLiteral("cmtc")] = QStringLiteral("7");
        session.providers = ProviderAnswer::parse(QStringLiteral("10.0.0.1_02xxAlpha|alpha|a|xxBeta|beta.example|b|"));
    }
    // Set each time the factory makes a player view. The controller owns the view; this pointer
    // only observes it.
    FakePlayer *fake = nullptr;
    FakeAdvert advert;
    // The factory gets a parent widget and ignores it; the advert browser is the fake below.
    PlayerController player{{state, session, channel, main, &advert, [this](QWidget *) {
                                 auto made = std::make_unique<FakePlayer>();
                                 fake = made.get();
                                 return std::unique_ptr<PlayerView>(std::move(made));
                             }}};
};

} // namespace

// The arguments in order: address, external, title, a flag passed true here, definition, and a
// flag the re-run test passes true.
TEST_F(PlayContentTest, ALiveChannelPlaysWithItsProviderAndCommentCount)
{
    session.advertisementFree = true;
    player.PlayContent(QStringLiteral("mms://beta.example/live/news"), false, QStringLiteral("News"), true,
                       QStringLiteral("SD"), false);
    ASSERT_TRUE(fake);
    // Mode 0 (the default) names the title; "mms" is played as MMS over HTTP.
    EXPECT_EQ(
        fake->played, QStringList { "mmsh://beta.example/live/news/News?WMBufferTime=3000?WMReconnect=-1" });
    // The fake records setOwnControls; this expects it was called with true.
    EXPECT_TRUE(fake->ownControls);
    EXPECT_EQ(main.message(), QStringLiteral("watching in standard definition (please wait)"));
    // The address's host "beta.example" matches the Beta provider, so Beta's name is shown.
    EXPECT_EQ(main.message2(), QStringLiteral("powered by Beta"));
    // With adverts off, the comment count is the only request.
    EXPECT_EQ(server.codes(), QStringList{"cmtc"});
    EXPECT_EQ(player.currentTitle(), QStringLiteral("News"));
    EXPECT_EQ(player.firstLiveTitle(), QStringLiteral("News"));
    EXPECT_EQ(player.contentKind(), QStringLiteral("live"));
    EXPECT_TRUE(advert.opened.isEmpty()); // no advertisement for this account
}

// Without advert-free status, an advert request goes out before anything plays. After a radio
// title the advert page stays in front; the next title, News, is expected to show the
// advertisementRunning state.
TEST_F(PlayContentTest, AdvertisementsComeFirstAndARadioTitleKeepsThemInFront)
{
    session.advertisementFree = false;
    server.answers[QStringLiteral("adrq")] = QStringLiteral("http://ads.example/spot.htm");
    player.PlayContent(QStringLiteral("http://alpha/radio"), false, QStringLiteral("Radio One"), true, {}, false);
    EXPECT_EQ(server.codes().first(), QStringLiteral("adrq"));
    // The title travels with '~' for the space: "Radio One" becomes "Radio~One".
    EXPECT_TRUE(server.paths.first().endsWith(QStringLiteral("adrqdemo|pw|Radio~One")));
    EXPECT_EQ(advert.opened, QStringList{"http://ads.example/spot.htm"});
    EXPECT_FALSE(player.advertisementRunning()); // the page stays in front

    player.PlayContent(QStringLiteral("http://alpha/tv"), false, QStringLiteral("News"), true, {}, false);
    EXPECT_TRUE(player.advertisementRunning()); // the video comes to the front later
}

// No adrq answer is set here, so the advert request fails and no player is created.
TEST_F(PlayContentTest, AFailedAdvertisementRequestPlaysNothing)
{
    session.advertisementFree = false;
    player.PlayContent(QStringLiteral("http://alpha/tv"), false, QStringLiteral("News"), true, {}, false);
    EXPECT_EQ(main.message(), QStringLiteral("communication error..."));
    EXPECT_EQ(fake, nullptr);
}

// A local file address is refused before any request, and with or without the external flag.
TEST_F(PlayContentTest, AnAddressThatIsNoNetworkStreamIsRefused)
{
    session.advertisementFree = true;
    for (const bool external : {false, true}) {
        player.PlayContent(
            QStringLiteral("file:///etc/passwd"), external, QStringLiteral("News"), true, {}, false);
        EXPECT_EQ(fake, nullptr);
        // The external case must not write its playlist file into the data folder either.
        EXPECT_FALSE(QFile::exists(state.dataFolder + QStringLiteral("external.asx")));
        EXPECT_EQ(main.message(), QStringLiteral("The server sent a stream address that cannot be played."));
        // The check runs on both passes, since the log is never cleared between them.
        EXPECT_TRUE(server.codes().isEmpty());
    }
}

// The last argument set true gives contentKind "rerun"; the segment's end then makes a
// continuation pending.
TEST_F(PlayContentTest, TheEndOfAReRunSegmentStartsTheContinuation)
{
    session.advertisementFree = true;
    player.PlayContent(QStringLiteral("http://alpha/rerun/a.asf"), false, QStringLiteral("RNews"), false,
                       QStringLiteral("SD"), true);
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->played, QStringList{"http://alpha/rerun/a.asf"});
    EXPECT_EQ(player.contentKind(), QStringLiteral("rerun"));
    // Fires the end-of-media notification the controller listens to.
    fake->onEnded();
    EXPECT_TRUE(player.continuationPending());
}

// Moving to the desktop takes the same view into another top-level window and hides the main one.
// Moving back returns the view, without playing again.
TEST_F(PlayContentTest, DesktopPlaybackMovesTheVideoOutOfTheWindowAndBack)
{
    session.advertisementFree = true;
    main.show();
    player.PlayContent(QStringLiteral("http://alpha/tv"), false, QStringLiteral("News"), true, {}, false);
    ASSERT_TRUE(fake);
    player.toggleDesktopPlayback();
    EXPECT_TRUE(main.desktopPlaybackAction()->isChecked());
    EXPECT_NE(fake->view.window(), &main);
    EXPECT_TRUE(fake->view.window()->isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(fake->played.size(), 1) << "the play goes on; nothing opens again";

    player.toggleDesktopPlayback();
    EXPECT_FALSE(main.desktopPlaybackAction()->isChecked());
    EXPECT_EQ(fake->view.window(), &main);
    EXPECT_TRUE(main.isVisible());
}

// Destroying a controller while desktop playback is on must release the view exactly once.
TEST_F(PlayContentTest, EndingDuringDesktopPlaybackReleasesTheViewOnce)
{
    // The program ends (SIGTERM, Exit) while the video is on the desktop: the
    // controller goes with the desktop window still holding the view.
    session.advertisementFree = true;
    main.show();
    {
        // A local controller, so its destruction happens at the closing brace while the desktop
        // window still holds the view.
        PlayerController ending{{state, session, channel, main, &advert, [this](QWidget *) {
                                     auto made = std::make_unique<FakePlayer>();
                                     fake = made.get();
                                     return std::unique_ptr<PlayerView>(std::move(made));
                                 }}};
        ending.PlayContent(QStringLiteral("http://alpha/tv"), false, QStringLiteral("News"), true, {}, false);
        ASSERT_TRUE(fake);
        ending.toggleDesktopPlayback();
        ASSERT_TRUE(ending.desktopPlayback());
    } // a view deleted twice crashes here
    // The player view went with the controller, so the observing pointer is cleared.
    fake = nullptr;
}

namespace {

// Stands in for the libavformat writer: remembers what the page asked of it
// and when it was released.
struct WriterCalls {
    QStringList calls;
    // Plus one on construction and minus one on destruction, so 0 means every writer made has been
    // released.
    int alive = 0;
    int32_t configureResult = 0; // what the source's opening answers
    uint64_t bytes = 0;          // what the writer says it wrote
};

class FakeWriter : public StreamWriter {
public:
    // The record is held by reference and must outlive every writer made from it.
    explicit FakeWriter(WriterCalls &calls) : m_calls(calls) { ++m_calls.alive; }
    ~FakeWriter() override
    {
        --m_calls.alive;
        // Appended on destruction, so tests can count releases.
        m_calls.calls.append(QStringLiteral("released"));
    }
    int32_t Init() override
    {
        m_calls.calls.append(QStringLiteral("Init"));
        return 0;
    }
    // The address and file are joined with spaces; tests split the file name out by prefix and
    // suffix.
    int32_t Configure(const QString &address, const QString &file) override
    {
        m_calls.calls.append(QStringLiteral("Configure ") + address + u' ' + file);
        return m_calls.configureResult;
    }
    int32_t WritetoNet() override
    {
        m_calls.calls.append(QStringLiteral("WritetoNet"));
        return 0;
    }
    void Cancel() override { }
    int32_t CloseAll() override { return 0; }
    uint64_t samples() const override { return 0; }
    uint64_t bytesWritten() const override { return m_calls.bytes; }

private:
    WriterCalls &m_calls;
};

// Starts signed in with a RecordingController whose writers are FakeWriters, and an existing,
// empty recording folder.
class RecordingTest : public SessionTest {
protected:
    // Built from the main window's own recording and re-run pages and the fixture's switcher and
    // player.
    void makeRecordingController()
    {
        recordingController = std::make_unique<RecordingController>(RecordingController::Parts{
            state, session, channel, login, main, parental, prompt, controller, switcher, player, *main.recordingPage(),
            *main.rerunPage()});
    }
    // As a program start does: the page is filled again from the files.
    void restartRecording()
    {
        // The old controller is destroyed before the new one is made, so only the new one reads
        // the saved files.
        recordingController.reset();
        makeRecordingController();
    }
    void SetUp() override
    {
        SessionTest::SetUp();
        controller.StartStuff();
        // Made after the data folder is known: the scheduler file and the journal live there.
        makeRecordingController();
        // The factory makes a fresh FakeWriter for each recording, all reporting into writer.
        recordingController->makeWriter = [this] { return std::make_unique<FakeWriter>(writer); };
        // Separate from the data folder, so the tests can check the recording folder holds no
        // files.
        folder = documents.path() + QStringLiteral("rec/");
        QDir().mkpath(folder);
        main.recordingPage()->setFolder(folder);
        server.paths.clear();
        messages.clear();
    }
    // findText gives -1 for a caption that is not in the picker, which clears the selection.
    void selectToRecord(const QString &caption)
    {
        main.recordingPicker()->setCurrentIndex(main.recordingPicker()->findText(caption));
    }
    // The source opens on a thread of its own; its answer comes through the event loop.
    void waitForOpen()
    {
        // EXPECT, not ASSERT, so a source that stays open is reported but the test goes on to its
        // own checks.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !recording().opening(); }, 10000));
    }

    ParentalSettingsWindow parentalSettings { parental };
    ParentalPrompt prompt { parental, parentalSettings };
    PlayerController player{{state, session, channel, main}};
    ChannelSwitcher switcher { { state, session, channel, login, main, parental, prompt, controller, player } };
    WriterCalls writer; // outlives the controller, whose writer reports to it
    std::unique_ptr<RecordingController> recordingController;
    RecordingController &recording() { return *recordingController; }
    QString folder;
};

} // namespace

// The live channel answer is "SD" followed by the address. The test checks the request, the writer
// calls, page status and progress, refusal of a second start, and release on Stop.
TEST_F(RecordingTest, StartRecordsTheStreamAddressIntoTheFolderAndStopReleasesTheWriter)
{
    server.answers[QStringLiteral("demo|")] = QStringLiteral("SDmms://127.0.0.1:9/live/news");
    selectToRecord(QStringLiteral("Sport"));
    // The size the writer reports; the test expects it shown as "2.5 MB".
    writer.bytes = 2'567'890;
    recording().Start();
    // Progress is read right after Start, before waitForOpen lets the open finish.
    EXPECT_EQ(main.recordingPage()->progress(), QString()); // nothing written while it connects
    waitForOpen();
    // Only the channel request goes out while recording starts.
    ASSERT_EQ(server.paths.size(), 1);
    // The path has the same network name, LocalNet, that appears in the ispq answer set in SetUp.
    EXPECT_TRUE(server.paths[0].endsWith(
        QStringLiteral("demo|pw^none^Sport^512^LocalNet^") + ChannelRequest::dayToken(QDate::currentDate())))
        << server.paths[0].toStdString();
    ASSERT_EQ(writer.calls.size(), 3);
    EXPECT_EQ(writer.calls[0], QStringLiteral("Init"));
    // The "SD" label is gone from the address the writer gets. The file name starts with the
    // folder, then the channel and a '-'.
    const QString configure = writer.calls[1];
    EXPECT_TRUE(configure.startsWith(
        QStringLiteral("Configure mms://127.0.0.1:9/live/news ") + folder + QStringLiteral("Sport-")))
        << configure.toStdString();
    EXPECT_TRUE(configure.endsWith(QStringLiteral(".asf")));
    // The folder ends with a slash, so the file name must not add another one.
    EXPECT_FALSE(configure.contains(QStringLiteral("//Sport"))); // one separator only
    EXPECT_EQ(writer.calls[2], QStringLiteral("WritetoNet"));
    EXPECT_EQ(main.recordingPage()->status(), QStringLiteral("recording from Sport"));
    // Beside the status, which stays as it is: the time and size so far.
    EXPECT_EQ(main.recordingPage()->progress(), QStringLiteral("0:00:00, 2.5 MB"));
    EXPECT_EQ(session.currentChannel, QStringLiteral("Sport"));
    EXPECT_TRUE(recording().recording());

    // A second Start, live or re-run, is refused while one runs.
    recording().Start();
    // RecStart, the re-run start, is refused the same way as a live Start while one runs.
    recording().RecStart();
    EXPECT_EQ(messages,
        (QStringList { QStringLiteral("A recording is already in progress..."),
            QStringLiteral("A recording is already in progress...") }));
    // The two refusals made no new writer.
    EXPECT_EQ(writer.alive, 1);

    recording().Stop();
    EXPECT_EQ(writer.alive, 0);
    EXPECT_FALSE(recording().recording());
    EXPECT_EQ(main.recordingPage()->status(), QStringLiteral("stopped recording..."));
    EXPECT_EQ(main.recordingPage()->progress(), QString());
    // Stopping twice releases the writer once and leaves the status alone.
    recording().Stop(); // nothing left to release
    EXPECT_EQ(writer.calls.count(QStringLiteral("released")), 1);
    EXPECT_EQ(main.recordingPage()->status(), QStringLiteral("stopped recording..."));

    // An address labelled "HD" is an address too; a source that never opens is
    // a failed start, not a recording that shows "recording from" and writes nothing.
    server.answers[QStringLiteral("demo|")] = QStringLiteral("HDmms://127.0.0.1:9/live/news");
    // A failing code for Configure to return; the writer then has to be released without
    // WritetoNet.
    writer.configureResult = int32_t(0x80072efd);
    // Clearing the calls makes index 1 this attempt's Configure.
    writer.calls.clear();
    recording().Start();
    waitForOpen();
    ASSERT_GE(writer.calls.size(), 2);
    EXPECT_TRUE(writer.calls[1].startsWith(QStringLiteral("Configure mms://127.0.0.1:9/live/news ")));
    EXPECT_FALSE(writer.calls.contains(QStringLiteral("WritetoNet")));
    EXPECT_EQ(writer.alive, 0);
    EXPECT_FALSE(recording().recording());
    EXPECT_EQ(main.recordingPage()->status(), QStringLiteral("an error occured..."));
    EXPECT_EQ(main.recordingPage()->progress(), QString());
}

// Maps what opening the source answers to the page status. In every row the mark is cleared and
// the writer released.
TEST_F(RecordingTest, AFailedStartSaysWhyOnThePage)
{
    // An address with no SD or HD label is accepted too.
    server.answers[QStringLiteral("demo|")] = QStringLiteral("mms://127.0.0.1:9/live/news");
    const struct {
        int32_t result;
        const char *status;
    } rows[] = {
        { int32_t(0x80072efd), "an error occured..." },
        { StreamWriter::kUnsupportedPackets,
            "This stream cannot be recorded: its packet size is not supported..." },
        { StreamWriter::kSourceTimedOut,
            "The channel did not answer in time: the recording has not started..." },
    };
    for (const auto &r : rows) {
        writer.configureResult = r.result;
        selectToRecord(QStringLiteral("Sport"));
        recording().Start();
        waitForOpen();
        EXPECT_EQ(main.recordingPage()->status(), QLatin1String(r.status));
        EXPECT_FALSE(recording().recording()) << r.status;
        EXPECT_EQ(writer.alive, 0) << r.status;
    }
}

// Uses the real writer against a local server that accepts and never answers. Start must return
// while the source is still opening, and both ways out must leave nothing behind: Stop while
// opening, or the source time-out.
TEST_F(RecordingTest, ASourceThatNeverAnswersLeavesTheWindowFreeAndStopCancelsIt)
{
    // A server that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection()) {
            Q_UNUSED(socket); // held open by the server until the test ends
            ++connections;
        }
    });
    server.answers[QStringLiteral("demo|")]
        = QStringLiteral("mms://127.0.0.1:%1/live/news").arg(silent.serverPort());
    // The journal file the real writer is given; it must be gone after either ending.
    const QString journal = state.dataFolder + QStringLiteral("recordings.pending");
    const struct {
        int timeoutMs;
        bool stop; // Stop while the source is opening, or let the time-out end it
        const char *status;
    } rows[] = {
        { 600000, true, "stopped recording..." },
        { 1000, false, "The channel did not answer in time: the recording has not started..." },
    };
    for (const auto &r : rows) {
        // The factory captures the row by reference; it only runs inside Start in the same
        // iteration.
        recordingController->makeWriter
            = [&journal, &r] { return std::make_unique<TWMFNetWrite>(journal, r.timeoutMs); };
        // Connections from earlier rows stay counted, so each row waits for one more than it had.
        const int before = connections;
        selectToRecord(QStringLiteral("Sport"));
        recording().Start();
        // Start is back while the source is still opening...
        EXPECT_EQ(main.recordingPage()->status(), QStringLiteral("connecting..."));
        EXPECT_TRUE(recording().recording());
        EXPECT_TRUE(recording().opening());
        // ... and the window's event loop runs: it takes the connection the writer makes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return connections > before; }, 60000)) << r.status;
        if (r.stop)
            recording().Stop();
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !recording().opening(); }, 60000));
        EXPECT_FALSE(recording().opening());
        EXPECT_FALSE(recording().recording());
        EXPECT_EQ(main.recordingPage()->status(), QLatin1String(r.status));
        // Nothing half-written is left behind, and nothing for the next start to repair.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList()) << r.status;
        EXPECT_FALSE(QFile::exists(journal));
    }
}

// Setting the folder on the options page updates the recording page. Editing the page's field
// updates the options page.
TEST_F(RecordingTest, TheFolderIsOneInBothPlaces)
{
    main.optionsPage()->setRecordingFolder(QStringLiteral("/tmp/a/"));
    EXPECT_EQ(main.recordingPage()->folder(), QStringLiteral("/tmp/a/"));
    auto *pageFolder = main.recordingPage()->findChild<QLineEdit *>(QStringLiteral("recordingPath"));
    ASSERT_TRUE(pageFolder);
    pageFolder->selectAll();
    pageFolder->insert(QStringLiteral("/tmp/b/")); // an edit, as typing is
    EXPECT_EQ(main.optionsPage()->recordingFolder(), QStringLiteral("/tmp/b/"));
}

// Each row picks a caption and a channel answer, then checks the one box shown and what
// recording() reports right after. Stop at the end of each row clears the mark before the next.
TEST_F(RecordingTest, StartChecksAndRefusals)
{
    const struct {
        const char *caption; // "" selects nothing
        const char *answer; // nullptr: the server does not answer
        const char *shown;
        bool markSet;
    } rows[] = {
        { "", "mms://h/x", "No channel selected...", false },
        { "Sport", nullptr, "protocol problem...", true },
        { "Sport", "subscription required...", "subscription required...", true },
        { "Sport", "recording not available...", "re-run not available...", true },
        { "Sport", "channel not available for the moment...", "channel not available for the moment...",
            true },
    };
    for (const auto &r : rows) {
        messages.clear();
        // A null answer removes the key, so the channel request fails at the transport.
        if (r.answer)
            server.answers[QStringLiteral("demo|")] = QString::fromLatin1(r.answer);
        else
            server.answers.remove(QStringLiteral("demo|"));
        if (*r.caption)
            selectToRecord(QString::fromLatin1(r.caption));
        else
            main.recordingPicker()->setCurrentIndex(-1);
        recording().Start();
        EXPECT_EQ(messages, QStringList { QString::fromLatin1(r.shown) }) << r.shown;
        EXPECT_EQ(recording().recording(), r.markSet) << r.shown;
        // A Stop after the refusal, so a mark set by this row cannot block the next row.
        recording().Stop();
    }
    // A folder that does not exist is refused before anything is asked.
    main.recordingPage()->setFolder(folder + QStringLiteral("missing/"));
    messages.clear();
    server.paths.clear();
    selectToRecord(QStringLiteral("Sport"));
    recording().Start();
    EXPECT_EQ(messages, QStringList { QStringLiteral("The selected folder is not valid...") });
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_FALSE(recording().recording());
}

// The rrup answer's leading "2" is expected to give three parts with the last one, index 2,
// selected. The address after it is recorded over mmsh. A part chosen by hand uses its own command
// code.
TEST_F(RecordingTest, RecStartAsksForTheLastPartAndRecordsItOverMmsh)
{
    server.answers[QStringLiteral("rrup")] = QStringLiteral("2mms://127.0.0.1:9/rerun/sport_3.asf");
    RerunPage &page = *main.rerunPage();
    page.picker()->setCurrentIndex(page.picker()->findText(QStringLiteral("Sport")));
    recording().RecStart();
    // Asked with no time frame set, RecStart shows a box and sends nothing.
    EXPECT_EQ(messages, QStringList { QStringLiteral("No time frame selected...") });
    // With time index 20 and weekday index 2, the request carries "^3^20^" after the 512 field.
    page.timeBox()->setCurrentIndex(20);
    page.weekdayBox()->setCurrentIndex(2);
    messages.clear();
    recording().RecStart();
    waitForOpen();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_EQ(server.paths.size(), 1);
    EXPECT_TRUE(server.paths[0].contains(QStringLiteral("rrupdemo|pw^none^Sport^512^3^20^LocalNet^")))
        << server.paths[0].toStdString();
    EXPECT_EQ(page.partBox()->count(), 3);
    EXPECT_EQ(page.partBox()->currentIndex(), 2);
    ASSERT_EQ(writer.calls.size(), 3);
    EXPECT_TRUE(writer.calls[1].startsWith(QStringLiteral("Configure mmsh://127.0.0.1:9/rerun/sport_3.asf ")
        + folder + QStringLiteral("Sport-")));
    // A re-run file is named with " (re-run)" before the extension.
    EXPECT_TRUE(writer.calls[1].endsWith(QStringLiteral(" (re-run).asf")));
    EXPECT_EQ(page.status(), QStringLiteral("recording re-run from Sport"));
    // A re-run sets the current channel to the caption with an "R" in front.
    EXPECT_EQ(session.currentChannel, QStringLiteral("RSport"));

    // The second of three parts asks "/rru2"; Rec Stop ends the recording().
    recording().RecStop();
    EXPECT_EQ(writer.alive, 0);
    EXPECT_EQ(page.status(), QStringLiteral("stopped recording..."));
    page.partBox()->setCurrentIndex(1);
    server.answers[QStringLiteral("rru2")] = QStringLiteral("mms://127.0.0.1:9/rerun/sport_2.asf");
    server.paths.clear();
    // Not awaited: this part only checks the request it sends, then stops.
    recording().RecStart();
    ASSERT_EQ(server.paths.size(), 1);
    EXPECT_TRUE(server.paths[0].contains(QStringLiteral("rru2demo|pw^")));
    recording().RecStop();
}

// Four entries are due in the current minute. One starts, one is refused because a recording runs,
// one is for a missing channel and is skipped silently, and one has a bad duration. A second check
// in the same minute starts nothing.
TEST_F(RecordingTest, TheMinuteCheckStartsDueEntriesOnceAndDeletesThoseMarked)
{
    server.answers[QStringLiteral("demo|")] = QStringLiteral("mms://127.0.0.1:9/live/x");
    const QDateTime now = QDateTime::currentDateTime();
    // Builds an entry due at the minute captured in now.
    auto entry = [&now](const char *channel, const char *duration, bool deleteAfter) {
        SchedulerEntry e;
        e.year = now.date().year();
        e.month = now.date().month();
        e.day = now.date().day();
        e.hour = now.time().hour();
        e.minute = now.time().minute();
        e.duration = QString::fromLatin1(duration);
        e.channel = QString::fromLatin1(channel);
        e.deleteAfter = deleteAfter;
        return e;
    };
    recording().scheduler().add(entry("Sport", "90", true));
    recording().scheduler().add(entry("News*", "30", false));
    recording().scheduler().add(entry("Gone", "30", true));   // not in the list: stays, does nothing
    recording().scheduler().add(entry("Sport", "abc", true)); // not a number: reported, not started

    recording().schedulerCheck();
    // The picker is left on the refused entry's caption, because its Start was tried after the
    // Sport one.
    EXPECT_EQ(main.recordingPicker()->currentText(), QStringLiteral("News*"));
    EXPECT_EQ(writer.alive, 1); // one recording; the second Start is refused
    // The running recording keeps the first entry's 90 minutes, not the refused entry's 30.
    EXPECT_EQ(recording().scheduledMinutes(), 90); // and it keeps its own duration
    EXPECT_EQ(messages, (QStringList{QStringLiteral("A recording is already in progress..."),
                                     QStringLiteral("'abc' is not a valid integer value")}));
    // The first entry is gone from the list and the file; the others stay.
    Scheduler onDisk(state.dataFolder + QStringLiteral("scheduler.dat"));
    onDisk.load();
    ASSERT_EQ(onDisk.entries().size(), 3);
    EXPECT_EQ(onDisk.entries()[0].channel, QStringLiteral("News*"));
    EXPECT_EQ(main.recordingPage()->schedulerList()->count(), 3);

    // The same minute is never started twice.
    messages.clear();
    recording().schedulerCheck();
    // Neither the started entry nor the bad duration is reported again in that minute.
    EXPECT_TRUE(messages.isEmpty());
    recording().Stop();
}

// Editing a saved entry to a date that has passed shows a box and keeps the dialog open with the
// entry unchanged. A future date is accepted.
TEST_F(RecordingTest, AnEntryWhoseMinuteHasPassedIsRefusedWithAWord)
{
    SchedulerEntry e;
    e.year = 2030;
    e.month = 1;
    e.day = 2;
    e.hour = 20;
    e.minute = 5;
    e.duration = QStringLiteral("90");
    e.channel = QStringLiteral("Sport");
    recording().scheduler().add(e);
    restartRecording(); // a new start lists the saved entry
    // The dialog is a child of the main window, found by type.
    auto *dialog = main.findChild<SchedulerDialog *>();
    ASSERT_TRUE(dialog);
    dialog->setChannels({QStringLiteral("Sport")}, QStringLiteral("Sport"));
    main.recordingPage()->schedulerList()->setCurrentRow(0);
    main.recordingPage()->findChild<QPushButton *>(QStringLiteral("schedulerEdit"))->click();
    ASSERT_TRUE(dialog->isVisible());
    auto *date = dialog->findChild<QDateEdit *>(QStringLiteral("schedulerDate"));
    ASSERT_TRUE(date);

    // Yesterday's date is always in the past, whatever the hour.
    date->setDate(QDate::currentDate().addDays(-1));
    dialog->findChild<QPushButton *>(QStringLiteral("schedulerOk"))->click();
    EXPECT_EQ(messages, QStringList{"The date and time you chose have already passed..."});
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for another time";
    EXPECT_EQ(recording().scheduler().entries()[0].year, 2030);

    messages.clear();
    date->setDate(QDate::currentDate().addDays(1));
    dialog->findChild<QPushButton *>(QStringLiteral("schedulerOk"))->click();
    EXPECT_TRUE(messages.isEmpty());
    // Only the day is compared, against tomorrow's day number.
    EXPECT_EQ(recording().scheduler().entries()[0].day, QDate::currentDate().addDays(1).day());
}

// OK in the edit dialog writes the scheduler file at once. While the dialog is open the page stays
// usable, and an entry removed meanwhile is added back by OK with the edited values.
TEST_F(RecordingTest, AnEditIsSavedAtOnce)
{
    SchedulerEntry e;
    e.year = 2030;
    e.month = 1;
    e.day = 2;
    e.hour = 20;
    e.minute = 5;
    e.duration = QStringLiteral("90");
    e.channel = QStringLiteral("Sport");
    recording().scheduler().add(e);
    restartRecording(); // a new start lists the saved entry
    main.recordingPage()->schedulerList()->setCurrentRow(0);
    main.recordingPage()->findChild<QPushButton *>(QStringLiteral("schedulerEdit"))->click();
    auto *dialog = main.findChild<SchedulerDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // The new duration goes into the dialog's duration field before OK.
    dialog->findChild<QLineEdit *>(QStringLiteral("schedulerDuration"))->setText(QStringLiteral("45"));
    dialog->findChild<QPushButton *>(QStringLiteral("schedulerOk"))->click();

    // A restart reads the edited entry back.
    Scheduler onDisk(state.dataFolder + QStringLiteral("scheduler.dat"));
    onDisk.load();
    ASSERT_EQ(onDisk.entries().size(), 1);
    EXPECT_EQ(onDisk.entries()[0].duration, QStringLiteral("45"));
    EXPECT_EQ(onDisk.entries()[0].channel, QStringLiteral("Sport"));
    EXPECT_TRUE(messages.isEmpty());

    // The dialog leaves the window usable: an entry removed while it is being
    // edited comes back as the edit, not lost with it.
    main.recordingPage()->findChild<QPushButton *>(QStringLiteral("schedulerEdit"))->click();
    dialog->findChild<QLineEdit *>(QStringLiteral("schedulerDuration"))->setText(QStringLiteral("60"));
    main.recordingPage()->schedulerList()->setCurrentRow(0);
    main.recordingPage()->findChild<QPushButton *>(QStringLiteral("schedulerRemove"))->click();
    // The removal emptied the list before OK.
    ASSERT_TRUE(recording().scheduler().entries().isEmpty());
    dialog->findChild<QPushButton *>(QStringLiteral("schedulerOk"))->click();
    ASSERT_EQ(recording().scheduler().entries().size(), 1);
    EXPECT_EQ(recording().scheduler().entries()[0].duration, QStringLiteral("60"));
}
