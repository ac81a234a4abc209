#include "account/PasswordAdminWindow.h"
#include "account/ProfileAnswer.h"
#include "account/RegistrationWindow.h"
#include "account/SignupWindow.h"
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
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct RecordingServer : HttpTransport {
    QByteArray answer;
    QStringList paths;
    HttpResult get(const QByteArray &url) override
    {
        paths.append(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1))));
        return { true, 200, answer, {} };
    }
};

// The control that the label reading `text` names.
template<typename T> T *labelled(QWidget *window, const QString &text)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == text)
            return qobject_cast<T *>(label->buddy());
    }
    return nullptr;
}

QPushButton *button(QWidget *window, const QString &text)
{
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
        session.serverBaseAddress = networks.GetServer(QStringLiteral("velmar"));
        session.user = QStringLiteral("ann");
        session.password = QStringLiteral("old");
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
    CommandChannel channel { server };
    QStringList messages;
    QTimer boxCloser;
};

} // namespace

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
        server.paths.clear();
        messages.clear();
        labelled<QLineEdit>(&window, QStringLiteral("Previous password:"))->setText(QStringLiteral("old"));
        labelled<QLineEdit>(&window, QStringLiteral("New password:"))->setText(QStringLiteral("new"));
        labelled<QLineEdit>(&window, QStringLiteral("Repeat new password:"))->setText(QStringLiteral("new"));
        button(&window, QStringLiteral("Change"))->click();
        EXPECT_EQ(server.paths, QStringList { QStringLiteral("chpaann_old_new") }) << row.answer;
        EXPECT_EQ(changed.size(), row.changed ? 1 : 0) << row.answer;
        if (row.changed)
            EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("new"));
        EXPECT_EQ(logout.size(), row.logout ? 1 : 0) << row.answer;
        EXPECT_EQ(window.isVisible(), !row.logout) << row.answer;
        EXPECT_EQ(messages, QStringList { QString::fromLatin1(row.answer) }) << "shown whatever it says";
    }
}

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
    EXPECT_EQ(labelled<QDateEdit>(&window, QStringLiteral("Date of Birth"))->date(), QDate::currentDate())
        << "a date that is no date leaves today";
    EXPECT_FALSE(
        labelled<QLineEdit>(&window, QStringLiteral("Where did you found out about us?"))->isEnabled());

    // Edit mode insists on a real birth date; the profile's was not one.
    window.show();
    labelled<QLineEdit>(&window, QStringLiteral("Password"))->setText(QStringLiteral("old"));
    qobject_cast<QCheckBox *>(window.findChildren<QCheckBox *>().value(0))->setChecked(true);
    button(&window, QStringLiteral("Send"))->click();
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Please select the date of birth...") });
}

TEST_F(AccountWindowsTest, AnEducationProfileFillsTheSignupForm)
{
    server.answer = "Colegiul National George Cosbuc \r\nLiceul Nr. 1\r\n";
    SignupWindow window(session, networks, channel);
    window.prepareEdit(QStringLiteral("ion"),
        ProfileAnswer(QStringLiteral("ion@example.com^Popescu^Ion^Romania^Cluj^15_9_2010^Masculin^Dej^"
                                     "Teacher^Colegiul National George Cosbuc^9 B^-1^false^"
                                     "CLUB Antreprenoriat Scolar"),
            ProfileAnswer::EducationFieldCount));
    EXPECT_EQ(server.paths, QStringList { QStringLiteral("schoCluj") }) << "the county's schools are loaded";
    EXPECT_EQ(labelled<QComboBox>(&window, QStringLiteral("School Name"))->currentText(),
        QStringLiteral("Colegiul National George Cosbuc "));
    EXPECT_EQ(labelled<QComboBox>(&window, QStringLiteral("Organization"))->currentText(),
        QStringLiteral("CLUB Antreprenoriat Scolar"));
    EXPECT_EQ(labelled<QComboBox>(&window, QStringLiteral("Class"))->currentText(), QStringLiteral("9"));
    EXPECT_EQ(labelled<QDateEdit>(&window, QStringLiteral("Date of Birth"))->date(), QDate(2010, 9, 15));
}
