/*
 * Exercises the authoring window's drag reordering and the question editor's hand-off to an
 * AuthoringDraft. The drag test moves rows through the list's model and reads the moved signal's
 * source and final index. The editor test schedules its typing with a zero-delay timer before
 * calling edit, so the typing runs once the editor's own event loop is running, then checks what
 * the draft stored for a test question and a poll question.
 */
#include "edu/AuthoringWindow.h"

#include "edu/AuthoringDraft.h"
#include "edu/QuestionEditorWindow.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

// Dragging an item over another reports where it went, so that the draft
// numbers the items in the new order.
TEST(AuthoringWindow, DraggingAnItemReportsItsMove)
{
    AuthoringWindow window;
    window.setItems({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, 0);
    QSignalSpy moved(&window, &AuthoringWindow::moved);
    const struct {
        int from;
        // Final index: dropping row 0 before row 3 of three leaves it at 2; before row 2 it ends
        // at 1.
        int dropRow; // the row the drop lands before
        int to;
    } cases[] = { { 0, 3, 2 }, { 2, 0, 0 }, { 0, 2, 1 } };
    for (const auto &c : cases) {
        moved.clear();
        ASSERT_TRUE(window.itemList()->model()->moveRow(QModelIndex(), c.from, QModelIndex(), c.dropRow));
        // The signal may arrive later, so the spy waits up to a second.
        ASSERT_TRUE(moved.wait(1000));
        EXPECT_EQ(moved.first().at(0).toInt(), c.from);
        EXPECT_EQ(moved.first().at(1).toInt(), c.to);
    }
}

// The question editor hands what was typed to the draft; a poll shows
// neither right answer nor points, a test both.
TEST(QuestionEditorWindow, WritesTheTypedQuestion)
{
    TempDir dir;
    AuthoringDraft draft(dir.path());
    draft.startNew();
    QuestionEditorWindow editor(draft);
    const auto fill = [&editor](bool test) {
        // Queued before edit() so the fields are filled and Add is clicked once the editor is
        // running.
        QTimer::singleShot(0, &editor, [&editor, test] {
            EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("points"))->isVisible(), test);
            EXPECT_EQ(editor.findChild<QComboBox *>(QStringLiteral("rightAnswer"))->isVisible(), test);
            editor.findChild<QPlainTextEdit *>(QStringLiteral("question"))
                ->setPlainText(QStringLiteral("2+2?"));
            for (int i = 1; i <= 4; ++i)
                editor.findChild<QLineEdit *>(QStringLiteral("answer%1").arg(i))
                    ->setText(QString::number(i + 2));
            editor.findChild<QComboBox *>(QStringLiteral("rightAnswer"))->setCurrentIndex(1);
            editor.findChild<QLineEdit *>(QStringLiteral("points"))->setText(QStringLiteral("2,5"));
            for (QPushButton *b : editor.findChildren<QPushButton *>()) {
                if (b->text() == u"Add")
                    b->click();
            }
        });
    };
    // Each fill is scheduled just before the edit it belongs to, so the test entry is added first
    // and the poll entry second.
    fill(true);
    editor.edit(EduKind::Test, -1);
    fill(false);
    editor.edit(EduKind::Poll, -1);
    ASSERT_EQ(draft.count(), 2);
    // The comma in "2,5" is stored as "2.5".
    EXPECT_EQ(draft.item().entries[0].points, QStringLiteral("2.5"));
    EXPECT_EQ(draft.item().entries[0].rightAnswer, 1);
    // For the poll, the typed points and right answer are not kept: empty points and -1.
    EXPECT_EQ(draft.item().entries[1].points, QString());
    EXPECT_EQ(draft.item().entries[1].rightAnswer, -1);
    // The fourth answer field got 4 + 2.
    EXPECT_EQ(draft.item().entries[1].answers[3], QStringLiteral("6"));
}
