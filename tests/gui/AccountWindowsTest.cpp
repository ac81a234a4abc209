/*
 * Drives the account windows through their visible controls against fake HTTP transports, then
 * checks which command paths reached the server and which signals and message boxes followed. Each
 * fixture test gets a session for user ann and a CommandChannel over a RecordingServer, which logs
 * decoded request paths and returns one canned answer. A timer accepts any message box that shows
 * and keeps its text. Controls are found by their label's buddy or by button text, so the tests
 * rely on the exact label and button strings. The subscriptions test builds its own
 * SubscriptionServer and channel, which answer by command prefix.
 */
#include "account/PasswordAdminWindow.h"
#include "account/ProfileAnswer.h"
#include "account/RegistrationWindow.h"
#include "account/SignupWindow.h"
#include "account/SubscriptionsController.h"
#include "account/SubscriptionsWindow.h"
#include "app/NetworkTables.h"
#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Fake transport that answers every request with the same bytes, so each test sets answer before
// the action that sends a command.
struct RecordingServer : HttpTransport {
    QByteArray answer;
    QStringList paths;
    HttpResult get(const QByteArray &url) override
    {
        paths.append(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1))));
        // Success with status 200, the canned body and an empty error text.
        return { true, 200, answer, {} };
    }
};

// The control that the label reading `text` names.
template<typename T> T *labelled(QWidget *window, const QString &text)
{
    // The first label whose text matches exactly wins; the result is null if that label has no
    // buddy or its buddy is not a T.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == text)
            return qobject_cast<T *>(label->buddy());
    }
    return nullptr;
}

QPushButton *button(QWidget *window, const QString &text)
{
    // Exact text match, so a button whose text holds an accelerator ampersand would not be found.
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

class AccountWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server address comes from the shared network tables, so requests go to that
        // network's base address.
        session.serverBaseAddress = networks.GetServer(QStringLiteral("velmar"));
        session.user = QStringLiteral("ann");
        session.password = QStringLiteral("old");
        // A message box opened while a button is clicked would hold the test inside its own event
        // loop; this slot still runs there, records the text and accepts the box, so the click
        // returns.
        QObject::connect(&boxCloser, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    messages.append(box->text());
                    box->accept();
                }
            }
        });
        boxCloser.start(20);
    }

    SessionState session;
    NetworkTables networks;
    RecordingServer server;
    // Declared after server, so the transport exists before the channel is built on it.
    CommandChannel channel { server };
    QStringList messages;
    QTimer boxCloser;
};

} // namespace

// Every answer is shown to the user, but only the second, shorter success text also asks for
// logout and hides the window; both success texts report the new password.
TEST_F(AccountWindowsTest, OnlyTheTranslatedShortSuccessTextEndsTheSession)
{
    const struct {
        const char *answer;
        bool changed, logout;
    } rows[] = {
        { "The password was successfully changed!", true, false },
        { "Password was successfully changed!", true, true },
        { "The previous password is incorrect...", false, false },
        { "something else", false, false },
    };
    for (const auto &row : rows) {
        PasswordAdminWindow window(session, channel);
        window.show();
        QSignalSpy changed(&window, &PasswordAdminWindow::passwordChanged);
        QSignalSpy logout(&window, &PasswordAdminWindow::logoutRequested);
        server.answer = row.answer;
        // Paths and messages are cleared for each row, so each expectation sees only that row's
        // request and box.
        server.paths.clear();
        messages.clear();
        labelled<QLineEdit>(&window, QStringLiteral("Previous password:"))->setText(QStringLiteral("old"));
        labelled<QLineEdit>(&window, QStringLiteral("New password:"))->setText(QStringLiteral("new"));
        labelled<QLineEdit>(&window, QStringLiteral("Repeat new password:"))->setText(QStringLiteral("new"));
        button(&window, QStringLiteral("Change"))->click();
        // One request whose path is the command code followed by the session user, old and new
        // password, the passwords separated by underscores.
        EXPECT_EQ(server.paths, QStringList { QStringLiteral("chpaann_old_new") }) << row.answer;
        EXPECT_EQ(changed.size(), row.changed ? 1 : 0) << row.answer;
        if (row.changed)
            EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("new"));
        EXPECT_EQ(logout.size(), row.logout ? 1 : 0) << row.answer;
        // The window stays visible unless a logout was requested.
        EXPECT_EQ(window.isVisible(), !row.logout) << row.answer;
        EXPECT_EQ(messages, QStringList { QString::fromLatin1(row.answer) }) << "shown whatever it says";
    }
}

// "new" and "neW" differ only in case; the comparison treats them as different, so no request goes
// out and only the mismatch message shows.
TEST_F(AccountWindowsTest, DifferingNewPasswordsSendNothing)
{
    PasswordAdminWindow window(session, channel);
    window.show();
    labelled<QLineEdit>(&window, QStringLiteral("Previous password:"))->setText(QStringLiteral("old"));
    labelled<QLineEdit>(&window, QStringLiteral("New password:"))->setText(QStringLiteral("new"));
    labelled<QLineEdit>(&window, QStringLiteral("Repeat new password:"))->setText(QStringLiteral("neW"));
    button(&window, QStringLiteral("Change"))->click();
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Passwords do not match...") });
}

// The profile's fields are separated by '^'; the lowercase country, county and gender still select
// the capitalised entries in the combo boxes.
TEST_F(AccountWindowsTest, AProfileFillsTheRegistrationFormInEditMode)
{
    RegistrationWindow window(session, networks, channel);
    window.prepareEdit(QStringLiteral("ann"),
        ProfileAnswer(QStringLiteral("ann@example.com^0722^romania^cluj^Dej^3_13_1990^FEMALE^"
                                     "graduated college^500 - 999 EUR^a friend"),
            ProfileAnswer::OrdinaryFieldCount));
    EXPECT_FALSE(window.newMode());
    EXPECT_EQ(labelled<QLineEdit>(&window, QStringLiteral("E-Mail Address"))->text(),
        QStringLiteral("ann@example.com"));
    EXPECT_EQ(
        labelled<QComboBox>(&window, QStringLiteral("Country"))->currentText(), QStringLiteral("Romania"));
    EXPECT_EQ(labelled<QComboBox>(&window, QStringLiteral("County"))->currentText(), QStringLiteral("Cluj"));
    EXPECT_EQ(
        labelled<QComboBox>(&window, QStringLiteral("Gender"))->currentText(), QStringLiteral("Female"));
    // Dates are day_month_year (see the signup test), so "3_13_1990" names month 13, is invalid
    // and leaves the editor at today.
    EXPECT_EQ(labelled<QDateEdit>(&window, QStringLiteral("Date of Birth"))->date(), QDate::currentDate())
        << "a date that is no date leaves today";
    // In edit mode the referral field is disabled.
    EXPECT_FALSE(
        labelled<QLineEdit>(&window, QStringLiteral("Where did you found out about us?"))->isEnabled());

    // Edit mode insists on a real birth date; the profile's was not one.
    window.show();
    labelled<QLineEdit>(&window, QStringLiteral("Password"))->setText(QStringLiteral("old"));
    // Ticks the first check box in the window so that only the birth date still blocks sending.
    qobject_cast<QCheckBox *>(window.findChildren<QCheckBox *>().value(0))->setChecked(true);
    button(&window, QStringLiteral("Send"))->click();
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Please select the date of birth...") });
}

TEST_F(AccountWindowsTest, AnEducationProfileFillsTheSignupForm)
{
    // Two school names, one per CRLF line; the first keeps its trailing space, and the School Name
    // check below expects that space.
    server.answer = "Colegiul National George Cosbuc \r\nLiceul Nr. 1\r\n";
    SignupWindow window(session, networks, channel);
    window.prepareEdit(QStringLiteral("ion"),
        ProfileAnswer(QStringLiteral("ion@example.com^Popescu^Ion^Romania^Cluj^15_9_2010^Masculin^Dej^"
                                     "Teacher^Colegiul National George Cosbuc^9 B^-1^false^"
                                     "CLUB Antreprenoriat Scolar"),
            ProfileAnswer::EducationFieldCount));
    // Filling the county requests that county's schools, path "scho" plus the county name, before
    // the school is selected.
    EXPECT_EQ(server.paths, QStringList { QStringLiteral("schoCluj") }) << "the county's schools are loaded";
    EXPECT_EQ(labelled<QComboBox>(&window, QStringLiteral("School Name"))->currentText(),
        QStringLiteral("Colegiul National George Cosbuc "));
    EXPECT_EQ(labelled<QComboBox>(&window, QStringLiteral("Organization"))->currentText(),
        QStringLiteral("CLUB Antreprenoriat Scolar"));
    // The class "9 B" in the profile selects "9".
    EXPECT_EQ(labelled<QComboBox>(&window, QStringLiteral("Class"))->currentText(), QStringLiteral("9"));
    EXPECT_EQ(labelled<QDateEdit>(&window, QStringLiteral("Date of Birth"))->date(), QDate(2010, 9, 15));
}

namespace {
// Answers each command by the longest code it begins with.
struct SubscriptionServer : HttpTransport {
    // Keys are scanned in QMap's sorted order and the first key that prefixes the path answers; a
    // path that matches no key gets a failed result with the error "refused".
    QMap<QString, QByteArray> answers;
    QStringList paths;
    HttpResult get(const QByteArray &url) override
    {
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        paths.append(path);
        for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
            if (path.startsWith(it.key()))
                return { true, 200, it.value(), {} };
        }
        return { false, 0, {}, QStringLiteral("refused") };
    }
};
} // namespace

// Subscription answer: balance 50 and two packages. A six-month period gives value 60, discount 4
// and total 56; 56 less the balance of 50 leaves 6 to buy.
TEST_F(AccountWindowsTest, SubscriptionsPricesASelectionAndOpensOnePaymentPage)
{
    SubscriptionServer subs;
    subs.answers = {
        { QStringLiteral("subs"), "50^0^2^Sport|A,B|10|1|2|4|8|2|r1^Movies|C|20|0|5|10|20|3|r2^" },
        { QStringLiteral("paymsms"), "3 EUR^5|5 EUR^10|" },
        // two options of one name: the chosen one's page opens, once
        { QStringLiteral("paympaypal"), "5 EUR^10^HB2|5 EUR^10^HB3|10 EUR^25^BAD&cmd=x|" },
        { QStringLiteral("paymgecad"), "" },
    };
    CommandChannel subsChannel { subs };
    // The controller is built from the session and subsChannel plus stub callbacks.
    SubscriptionsController controller({ session, subsChannel, [] { return QStringLiteral("velmar"); },
        [] { return QString(); }, [](int) {}, true });
    SubscriptionsWindow window(controller);
    // Only the first payment page has a base address; the second is empty.
    window.setPaymentPages({ QStringLiteral("https://paypal.payments.example.com"), QString() });
    QSignalSpy opened(&window, &SubscriptionsWindow::openPaymentPage);
    // setUp must succeed, since it loads the packages and payment options the rest of the test
    // reads.
    ASSERT_TRUE(window.setUp());

    auto *available = window.findChild<QListWidget *>(QStringLiteral("availablePackages"));
    auto *chosen = window.findChild<QListWidget *>(QStringLiteral("chosenPackages"));
    EXPECT_EQ(available->count(), 2);
    EXPECT_EQ(window.findChild<QListWidget *>(QStringLiteral("currentSubscriptions"))->item(0)->text(),
        QStringLiteral("no active subscriptions..."));
    available->setCurrentRow(0);
    button(&window, QStringLiteral(">"))->click();
    // The same package is already chosen, so the second click leaves the count at 1.
    button(&window, QStringLiteral(">"))->click(); // a second time adds nothing
    EXPECT_EQ(chosen->count(), 1);
    window.findChild<QComboBox *>(QStringLiteral("period"))->setCurrentIndex(2); // 6 months
    auto text = [&](const char *name) { return window.findChild<QLineEdit *>(QLatin1String(name))->text(); };
    EXPECT_EQ(text("value"), QStringLiteral("60"));
    EXPECT_EQ(text("discount"), QStringLiteral("4"));
    EXPECT_EQ(text("total"), QStringLiteral("56"));
    // The balance of 50 lacks 6: the first amount worth at least 6 is chosen on each page.
    EXPECT_EQ(text("smsRequired"), QStringLiteral("6"));
    EXPECT_EQ(
        window.findChild<QComboBox *>(QStringLiteral("smsAmount"))->currentText(), QStringLiteral("5 EUR"));
    // "5 EUR" buys 10, the first sms amount not below 6; 10 − 6 leaves 4 remaining.
    EXPECT_EQ(text("smsPurchase"), QStringLiteral("10"));
    EXPECT_EQ(text("smsRemaining"), QStringLiteral("4"));
    EXPECT_EQ(text("paypalPurchase"), QStringLiteral("10"));

    // The first two paypal options share the name "5 EUR"; the selected one's identifier, HB2, is
    // the one used, and the page opens once.
    window.findChild<QPushButton *>(QStringLiteral("paypalAction"))->click();
    ASSERT_EQ(opened.size(), 1);
    // The address is the configured base plus the hosted-button query, with the session user as
    // the username value.
    EXPECT_EQ(opened.at(0).at(0).toUrl().toEncoded(),
        QByteArray("https://paypal.payments.example.com/cgi-bin/webscr?hosted_button_id=HB2"
                   "&on0=Your%20Kestrel%20TV%20username&os0=ann&cmd=_s-xclick"));
    // An identifier that would change the address is refused with a message.
    window.findChild<QComboBox *>(QStringLiteral("paypalAmount"))->setCurrentIndex(2);
    window.findChild<QPushButton *>(QStringLiteral("paypalAction"))->click();
    EXPECT_EQ(opened.size(), 1);
    // The box is accepted by the polling timer, so its text arrives asynchronously; QTRY_COMPARE
    // keeps processing events until it does.
    QTRY_COMPARE(messages.size(), 1);
    EXPECT_EQ(messages.value(0),
        QStringLiteral("This payment option is not available at the moment. Please try again later..."));
}

TEST_F(AccountWindowsTest, AStudentAccountIsSentWithItsFirstPasswordAndLeavesTheLoginAlone)
{
    server.answer = "ok";
    // Marks the session as opened from subscriptions before the window is built.
    session.openedFromSubscriptions = true;
    RegistrationWindow window(session, networks, channel);
    QSignalSpy saved(&window, &RegistrationWindow::accountSaved);
    window.prepareStudent(
        QStringLiteral("pupil7"), QStringLiteral("pupil7@school.sindor.example"), QStringLiteral("1357"));
    window.show(); // showing the window empties the password boxes of anything else
    button(&window, QStringLiteral("Send"))->click();
    ASSERT_EQ(server.paths.size(), 1);
    // The new-account command carries user, email and the given first password joined by '^'; only
    // that prefix is checked.
    EXPECT_TRUE(server.paths[0].startsWith(QStringLiteral("newuapupil7^pupil7@school.sindor.example^1357^")))
        << server.paths[0].toStdString();
    // Sending a student account does not emit accountSaved.
    EXPECT_TRUE(saved.isEmpty());
}
