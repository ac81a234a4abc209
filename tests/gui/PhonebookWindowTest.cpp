/*
 * Tests the phonebook windows against files written to a temporary folder: call history lines, the
 * phonebook list and details files, vCard imports, and invitations sent through a fake HTTP
 * server. BoxAnswerer closes each message box from inside its own loop and keeps its text and
 * whether it was plain text. That lets tests check both the messages and that user text never
 * turns into markup. PhonebookFixture writes the two phonebook files and then shows the window, so
 * each test starts from the entries it gave.
 */
#include "phone/PhonebookWindow.h"

#include "account/InvitationWindow.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

#include "phone/CallHistory.h"
#include "phone/CallHistoryWindow.h"
#include "phone/Phonebook.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Answers every message box that becomes the active modal window and keeps
// its text and text format, from a posted call inside the box's own loop.
class BoxAnswerer {
public:
    // Defaults to OK; if the box lacks that button, its first button is clicked instead.
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_answer(answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Only message boxes, and each one once.
            if (!box || box == m_last)
                return;
            m_last = box;
            QMetaObject::invokeMethod(
                box,
                [this, box] {
                    texts.append(box->text());
                    // True only when the box is set to plain text, not rich or auto-detected text.
                    plain.append(box->textFormat() == Qt::PlainText);
                    QAbstractButton *button = box->button(m_answer);
                    (button ? button : box->buttons().front())->click();
                },
                Qt::QueuedConnection);
        });
        m_timer.start(5);
    }

    QStringList texts;
    QList<bool> plain;

private:
    QMessageBox::StandardButton m_answer;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};

struct PhonebookFixture {
    // The members are built before this body writes the files, so the entries reach the window
    // after the Phonebook is constructed, no later than showWindow.
    explicit PhonebookFixture(const QByteArray &list, const QByteArray &details)
    {
        dir.write(QStringLiteral("phonebook.lst"), list);
        dir.write(QStringLiteral("phonebook.ini"), details);
        window.showWindow();
    }
    TempDir dir;
    Phonebook book { dir.file(QStringLiteral("phonebook.lst")), dir.file(QStringLiteral("phonebook.ini")) };
    PhonebookWindow window { book };
};

} // namespace

TEST(CallHistoryWindow, UseNumberTakesTheNumberOnlyFromALineThatHasOne)
{
    const struct {
        const char *line;
        const char *number; // nullptr: the window stays open and nothing is chosen
    } rows[] = {
        { "12/24/26 8:05:09 PM - 0040721000000 - 02:05", "0040721000000" },
        { "a line without the separator", nullptr },
    };
    for (const auto &r : rows) {
        TempDir dir;
        // In the first row the number sits between the two " - " separators.
        dir.write(QStringLiteral("history.txt"), QByteArray(r.line) + "\r\n");
        CallHistory history(dir.file(QStringLiteral("history.txt")));
        history.load();
        CallHistoryWindow window(history);
        QSignalSpy chosen(&window, &CallHistoryWindow::numberChosen);
        window.showWindow();
        window.list()->setCurrentRow(0);
        window.useNumberButton()->click();
        // A line with a number closes the window and emits that number once; a line without one
        // leaves it open and emits nothing.
        EXPECT_EQ(window.isVisible(), r.number == nullptr) << r.line;
        ASSERT_EQ(chosen.size(), r.number ? 1 : 0) << r.line;
        if (r.number) {
            EXPECT_EQ(chosen.front().front().toString(), QString::fromLatin1(r.number));
        }
    }
}

TEST(PhonebookWindow, SearchUsesTheTextBeforeTheKeyJustPressed)
{
    PhonebookFixture f("Bogdan\r\nAna\r\n", "[Bogdan]\r\nmobile=0040722000000\r\n");
    ASSERT_EQ(f.window.nameList()->currentRow(), 0); // the remembered first entry, "Ana"
    QTest::keyClick(f.window.searchBox(), Qt::Key_O);
    EXPECT_EQ(f.window.nameList()->currentRow(), 0); // an empty text finds nothing
    // This press searches with "O", the text typed before it, which finds Bogdan and shows its
    // mobile number.
    QTest::keyClick(f.window.searchBox(), Qt::Key_G);
    EXPECT_EQ(f.window.nameList()->currentItem()->text(), QStringLiteral("Bogdan"));
    EXPECT_EQ(f.window.mobileBox()->text(), QStringLiteral("0040722000000"));
}

TEST(PhonebookWindow, PlaceCallRemindsOfTheCountryCodeAndCallsAllTheSame)
{
    // The mobile number lacks the 0040 prefix that the landline has.
    PhonebookFixture f("Ana\r\n", "[Ana]\r\nmobile=722000000\r\nlandline=0040213000000\r\n");
    QSignalSpy chosen(&f.window, &PhonebookWindow::numberChosen);
    BoxAnswerer boxes;
    // The mobile number is taken: one reminder box names the expected format, and the number is
    // still emitted as stored and the window closes.
    f.window.placeCall(true);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral("00407xxxxxxxx")));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().toString(), QStringLiteral("722000000"));
    EXPECT_FALSE(f.window.isVisible());
}

TEST(PhonebookWindow, ARenameOntoAnotherContactIsRefusedWithAMessage)
{
    PhonebookFixture f(
        "Ana\r\nIon\r\n", "[Ana]\r\nmobile=0040724000000\r\n[Ion]\r\nmobile=0040723000000\r\n");
    const QByteArray before = f.dir.read(QStringLiteral("phonebook.ini"));
    // Renaming Ion to "ana" clashes with Ana despite the different case.
    f.window.nameList()->setCurrentRow(1);
    f.window.nameBox()->setText(QStringLiteral("ana"));
    BoxAnswerer boxes;
    f.window.saveButton()->click();
    EXPECT_EQ(boxes.texts, QStringList({ QStringLiteral("There is already a contact with this name...") }));
    // The details file is unchanged byte for byte and both entries remain.
    EXPECT_EQ(f.dir.read(QStringLiteral("phonebook.ini")), before);
    EXPECT_EQ(f.window.nameList()->count(), 2);
}

TEST(PhonebookWindow, ImportReportsInPlainTextAndABrokenFileChangesNothing)
{
    PhonebookFixture f("Ana\r\n", "[Ana]\r\nmobile=0040724000000\r\n");
    // A card with no END line adds nothing to the list.
    f.dir.write(QStringLiteral("broken.vcf"), "BEGIN:VCARD\r\nFN:Radu\r\nTEL;CELL:0040726000000\r\n");
    // Two complete cards, one with a name made of tags and brackets.
    f.dir.write(QStringLiteral("cards.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:<b>[Boss]</b>\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Radu\r\nEND:VCARD\r\n");
    BoxAnswerer boxes;
    f.window.importFile(f.dir.file(QStringLiteral("broken.vcf")));
    EXPECT_EQ(f.dir.read(QStringLiteral("phonebook.lst")), QByteArray("Ana\r\n"));
    EXPECT_EQ(f.window.nameList()->count(), 1);

    f.window.importFile(f.dir.file(QStringLiteral("cards.vcf")));
    // Only Radu is appended; the second message quotes the tagged name literally.
    EXPECT_EQ(f.dir.read(QStringLiteral("phonebook.lst")), QByteArray("Ana\r\nRadu\r\n"));
    EXPECT_EQ(f.window.nameList()->count(), 2);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("<b>[Boss]</b>")));
    // Both messages are plain text, so the tags stay letters.
    EXPECT_EQ(boxes.plain, QList<bool>({ true, true }));
}

namespace {
// The server of the Invitation window: one answer, every request written down.
class InvitationServer : public HttpTransport {
public:
    QStringList requests;
    QString answer = QStringLiteral("ok");
    HttpResult get(const QByteArray &url) override
    {
        requests.append(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1))));
        return { true, 200, answer.toUtf8(), {} };
    }
};
} // namespace

TEST(InvitationWindow, TheContactsInvitationFromThePhonebookKeepsTheMessageUntilTheServerTakesIt)
{
    // A contact name with tags, in both files.
    PhonebookFixture f("<b>Ana</b>\r\n", "[<b>Ana</b>]\r\nmobile=0040722000000\r\nemail=ana@example.org\r\n");
    InvitationServer server;
    CommandChannel channel(server);
    SessionState session;
    session.user = QStringLiteral("demo");
    session.password = QStringLiteral("pw");
    session.serverBaseAddress = QStringLiteral("http://127.0.0.1:9");
    InvitationWindow invitation(session, channel);
    QObject::connect(&f.window, &PhonebookWindow::invitationRequested, &invitation,
        [&](const QString &kind, const QString &name, const QString &mobile, const QString &email) {
            invitation.prepare(kind, name, mobile, email);
            invitation.show();
        });

    // true uses the contact's mobile number and false its e-mail address, as the heading and the
    // recipient line show.
    f.window.invite(true);
    ASSERT_TRUE(invitation.isVisible());
    // The name is the user's text: shown as it is, never as markup.
    EXPECT_EQ(invitation.heading()->text(), QStringLiteral("0040722000000 (<b>Ana</b>)"));
    EXPECT_EQ(invitation.heading()->textFormat(), Qt::PlainText);
    // 61 characters are refused for the mobile invitation below but sent by e-mail later.
    invitation.messageBox()->setPlainText(QString(61, u'x'));
    EXPECT_EQ(invitation.counter()->text(), QStringLiteral("Character counter: 61"));
    {
        BoxAnswerer boxes;
        // Refused before sending: the final request list holds no entry for it.
        invitation.sendButton()->click();
        // The server's refusal becomes the box text with its first letter in capitals.
        server.answer = QStringLiteral("you already sent an invitation to this recipient...");
        invitation.messageBox()->setPlainText(QStringLiteral("Come and watch"));
        invitation.sendButton()->click();
        EXPECT_EQ(boxes.texts,
            (QStringList {
                "You exceeded the number of characters for this message. Please shorten your message...",
                "You already sent an invitation to this recipient..." }));
    }
    // After the refusal the window stays open and keeps the message.
    EXPECT_TRUE(invitation.isVisible());
    EXPECT_EQ(invitation.messageBox()->toPlainText(), QStringLiteral("Come and watch"));

    f.window.invite(false);
    EXPECT_EQ(invitation.recipientLine()->text(), QStringLiteral("ana@example.org (<b>Ana</b>)"));
    invitation.messageBox()->setPlainText(QString(61, u'x'));
    server.answer = QStringLiteral("ok");
    {
        BoxAnswerer boxes;
        invitation.sendButton()->click();
        EXPECT_EQ(boxes.texts,
            QStringList { "Your invitation has been sent! Thank you for helping us promote Kestrel TV!" });
        EXPECT_EQ(boxes.plain, QList<bool> { true });
    }
    // A successful send closes the window.
    EXPECT_FALSE(invitation.isVisible());
    // Each request is a command word joined to the user, then password, recipient and message,
    // separated by '|'.
    EXPECT_EQ(server.requests,
        (QStringList { "invsdemo|pw|0040722000000|Come and watch",
            "invedemo|pw|ana@example.org|" + QString(61, u'x') }));
}
