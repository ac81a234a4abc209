/*
 * Tests windows whose texts come from Catalogue, against a language file with a single Romanian
 * section that the fixture writes and makes current for each test. The selector drives
 * LoginWindow::ChangeLanguage through its languageChanged signal, and StatusWindow shows a
 * translated line for a set time. Other tests use the keyboard and mouse: Tab reaches the login
 * window's links, and digits typed into the scheduler's hour field set the time. The last tests
 * check that a first-start selector shows a placeholder instead of a choice, and that server-given
 * texts in NewAdWindow are shown as plain text.
 */
#include "app/Catalogue.h"
#include "app/LanguageSelector.h"
#include "app/LoginWindow.h"
#include "app/StatusWindow.h"
#include "recording/SchedulerDialog.h"
#include "vod/NewAdWindow.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file uses CRLF line ends and one [Romanian] section whose keys are the English
        // texts, so "connecting..." is looked up as it is written.
        dir.write(QStringLiteral("kestreltv.lng"),
                  "[Romanian]\r\nLogon=Autentificare\r\nUsername=Utilizator\r\n"
                  "connecting...=se conecteaza...\r\n");
        // Every catalogue lookup in the test goes to this catalogue once it is made current.
        Catalogue::setCurrent(&catalogue);
    }
    // Clears the current catalogue before the fixture's own one is destroyed, so no later code
    // reaches a dead object.
    void TearDown() override { Catalogue::setCurrent(nullptr); }

    TempDir dir;
    // dir is declared first, so the language file's path exists when the catalogue is built.
    Catalogue catalogue{dir.file(QStringLiteral("kestreltv.lng"))};
    SessionState session;
};

// findChildren searches all depths, and only a label's whole text counts as a match.
bool hasLabel(QWidget *window, const QString &text)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

} // namespace

TEST_F(WindowsTest, TheLanguageSelectorChangesTheLoginWindowsTexts)
{
    LoginWindow login{session};
    LanguageSelector selector(catalogue);
    QObject::connect(&selector, &LanguageSelector::languageChanged, &login, &LoginWindow::ChangeLanguage);
    EXPECT_EQ(login.logonButton()->text(), QStringLiteral("Logon"));

    selector.show(); // no language chosen yet: nothing is selected
    EXPECT_EQ(selector.list()->currentIndex(), -1);
    EXPECT_EQ(selector.list()->count(), 4);
    selector.list()->setCurrentText(QStringLiteral("Romanian"));
    // findChild returns the first QPushButton child, so the click depends on OK being created
    // before the other buttons.
    selector.findChild<QPushButton *>()->click(); // OK comes first
    EXPECT_EQ(catalogue.language(), QStringLiteral("Romanian"));
    EXPECT_EQ(login.logonButton()->text(), QStringLiteral("Autentificare"));
    EXPECT_TRUE(hasLabel(&login, QStringLiteral("Utilizator")));
    // The file has no entry for the version text, so it is expected unchanged after the switch.
    EXPECT_TRUE(hasLabel(&login, QStringLiteral("v1.90")));
    EXPECT_FALSE(selector.isVisible());

    selector.show(); // shows the current language
    EXPECT_EQ(selector.list()->currentText(), QStringLiteral("Romanian"));
}

TEST_F(WindowsTest, TheStatusWindowShowsATranslatedLineForAFixedTime)
{
    catalogue.setLanguage(QStringLiteral("Romanian"));
    LoginWindow login{session};
    StatusWindow status(&login);
    QElapsedTimer clock;
    clock.start();
    // showFor returns only after the 200 ms have passed, as the clock check shows, and the window
    // is hidden again by then.
    status.showFor(QStringLiteral("connecting..."), 200);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_EQ(status.text(), QStringLiteral("se conecteaza..."));
    EXPECT_FALSE(status.isVisible());
}

TEST_F(WindowsTest, TheKeyboardReachesAndOpensTheLoginWindowsLinks)
{
    LoginWindow login{session};
    login.show();
    login.fadeInAndReveal();
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    QStringList opened;
    QObject::connect(&login, &LoginWindow::changeNetworkClicked, [&] { opened.append(QStringLiteral("network")); });
    QObject::connect(&login, &LoginWindow::changeLanguageClicked, [&] { opened.append(QStringLiteral("language")); });
    QObject::connect(&login, &LoginWindow::recoverPasswordClicked, [&] { opened.append(QStringLiteral("recover")); });

    // Tab goes round the window once; every link on the way is opened with Enter or Space.
    QStringList reached;
    // Twelve Tabs are enough to go round the window; reached records each link's text, so a link
    // met again is not pressed twice. The key alternates: the first link gets Space (size 1 is
    // odd), the second Return, and the third Space, so both keys are tried.
    for (int i = 0; i < 12; ++i) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (auto *link = qobject_cast<QLabel *>(focus)) {
            const QString name = link->text();
            if (!reached.contains(name)) {
                reached.append(name);
                QTest::keyClick(link, reached.size() % 2 ? Qt::Key_Space : Qt::Key_Return);
            }
        }
        // The Tab goes to the widget that had focus before the link was pressed.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    opened.sort();
    // Sorting makes the check independent of focus order; on failure the message lists the links
    // that were reached.
    EXPECT_EQ(opened, (QStringList { "language", "network", "recover" })) << reached.join(u'|').toStdString();
}

TEST_F(WindowsTest, ATimeTypedIntoTheSchedulersHourFieldIsTheTimeKept)
{
    SchedulerDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto *hour = dialog.findChild<QTimeEdit *>(QStringLiteral("schedulerHour"));
    ASSERT_NE(hour, nullptr);
    // A known starting time, so the result must come from the typed digits.
    hour->setTime(QTime(14, 19));
    auto *field = hour->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    // A click into the hours, as a user does, then the four digits.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    QTest::qWait(20);
    // Keys go to whichever widget the click focused.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0627"));
    EXPECT_EQ(hour->time().toString(QStringLiteral("HH:mm")), QStringLiteral("06:27"));
}

TEST_F(WindowsTest, TheLanguageSelectorOfAFirstStartSaysWhatItWants)
{
    LanguageSelector selector(catalogue);
    selector.show();
    ASSERT_EQ(selector.list()->currentIndex(), -1); // nothing chosen yet
    // The box is not left blank: it says what it wants, without choosing for the user.
    EXPECT_EQ(selector.list()->placeholderText(), QStringLiteral("Choose a language..."));
}

TEST_F(WindowsTest, TheNewAdWindowShowsTheServersPriceAndDateAsLetters)
{
    NewAdWindow window;
    // Both values contain markup, so a rich-text label would turn it into formatting or an image
    // instead of showing the characters.
    window.setPrice(QStringLiteral("<b>20</b>"));
    window.setValidUntil(QStringLiteral("<img src=x>"));
    QStringList shown;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().contains(u'<')) {
            shown.append(label->text());
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    // Exactly two labels, the price and the date, are expected to hold a '<'.
    EXPECT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
}
