/*
 * Drives CommentWindow through its public calls and checks what it shows and emits. The thread
 * view and entry list must keep markup as literal characters. The report link widens the window
 * and each new subject collapses it again. Enter sends the typed line, and Report names the chosen
 * entry by its text. The third test finds the Report button once and reuses it across several
 * setThread calls.
 */
#include "vod/CommentWindow.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Comments are typed by other users: markup in them must stay letters.
TEST(CommentWindow, CommentsAreShownAsTheLettersTheyAre)
{
    CommentWindow window;
    // A title carrying tags: the window title must hold them unchanged.
    window.showSubject(QStringLiteral("<b>Deep</b> Blue"));
    const QStringList lines = { QStringLiteral("ana: <b>bold</b> &amp; <a href=\"http://x\">link</a>"),
        QStringLiteral("bob: <img src=\"x.png\">") };
    window.setThread(lines);
    // The plain-text view must equal the input lines joined by newlines, so no entity is decoded
    // and no tag is dropped.
    EXPECT_EQ(window.threadView()->toPlainText(), lines.join(u'\n'));
    // One list entry per thread line, in the same order.
    ASSERT_EQ(window.entryList()->count(), 2);
    EXPECT_EQ(window.entryList()->item(0)->text(), lines[0]);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("<b>Deep</b> Blue"));
}

TEST(CommentWindow, ReportACommentWidensAndCancelCollapses)
{
    CommentWindow window;
    window.showSubject(QStringLiteral("Deep Blue"));
    // Freshly shown, the window is narrow and the entry list is hidden.
    EXPECT_FALSE(window.widened());
    EXPECT_FALSE(window.entryList()->isVisible());
    // The link is found by its object name, so renaming it in the window breaks this test.
    window.findChild<QPushButton *>(QStringLiteral("reportLink"))->click();
    EXPECT_TRUE(window.widened());
    EXPECT_TRUE(window.entryList()->isVisible());
    // Widening sets the width to exactly the class constant.
    EXPECT_EQ(window.width(), CommentWindow::kWidenedWidth);
    // Each showing starts collapsed.
    window.showSubject(QStringLiteral("Night Train"));
    EXPECT_FALSE(window.widened());
    EXPECT_EQ(window.width(), CommentWindow::kCollapsedWidth);
}

TEST(CommentWindow, EnterSendsTheLineAndReportNamesTheChosenEntryAcrossARefresh)
{
    CommentWindow window;
    QSignalSpy sends(&window, &CommentWindow::sendRequested);
    QSignalSpy reports(&window, &CommentWindow::reportRequested);
    window.showSubject(QStringLiteral("Deep Blue"));
    // The pipe in the text must reach the signal as typed.
    QTest::keyClicks(window.sendingLine(), QStringLiteral("a | b"));
    QTest::keyClick(window.sendingLine(), Qt::Key_Return);
    ASSERT_EQ(sends.count(), 1);
    EXPECT_EQ(sends.at(0).at(0).toString(), QStringLiteral("a | b"));

    window.findChild<QPushButton *>(QStringLiteral("reportLink"))->click();
    // The button has no object name here, so it is found by its caption; if several match, the
    // last one wins.
    QPushButton *report = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == u"Report")
            report = button;
    ASSERT_NE(report, nullptr);
    window.setThread({ QStringLiteral("ana: one"), QStringLiteral("bob: two") });
    report->click();
    ASSERT_EQ(reports.count(), 1);
    // With no current row, the first report argument is false.
    EXPECT_FALSE(reports.at(0).at(0).toBool());

    window.entryList()->setCurrentRow(1);
    // The 30 s refresh brings a newer comment; the chosen entry stays chosen.
    window.setThread(
        { QStringLiteral("ana: one"), QStringLiteral("bob: two"), QStringLiteral("cid: three") });
    // After a refresh that appends a line, the report still carries the chosen text as its second
    // argument.
    report->click();
    ASSERT_EQ(reports.count(), 2);
    EXPECT_TRUE(reports.at(1).at(0).toBool());
    EXPECT_EQ(reports.at(1).at(1).toString(), QStringLiteral("bob: two"));
    EXPECT_EQ(window.threadView()->toPlainText(), QStringLiteral("ana: one\nbob: two\ncid: three"));

    // An older comment taken away by the server: the chosen one is still the one reported.
    window.setThread({ QStringLiteral("bob: two"), QStringLiteral("cid: three") });
    // The chosen text has moved from row 1 to row 0, yet the report must still carry it.
    report->click();
    ASSERT_EQ(reports.count(), 3);
    EXPECT_EQ(reports.at(2).at(1).toString(), QStringLiteral("bob: two"));
    // The view shows the shorter thread in full.
    EXPECT_EQ(window.threadView()->toPlainText(), QStringLiteral("bob: two\ncid: three"));
}
