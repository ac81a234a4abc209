/*
 * Edits one question of a test, poll or contest in a modal dialog. edit fills the question, four
 * answers, media file, right answer and points from the draft's question at an index, or a blank
 * one for -1. It hides what the mode does not use, then blocks in exec. apply reads the fields
 * back, turning hidden ones into -1 or empty, and passes them to putQuestion. The dialog closes
 * only when the draft does not refuse.
 */
#include "QuestionEditorWindow.h"

#include "AuthoringDraft.h"
#include "MediaEditorControls.h"
#include "app/Catalogue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QuestionEditorWindow::QuestionEditorWindow(AuthoringDraft &draft, QWidget *parent)
    : QDialog(parent),
      m_draft(draft),
      m_questionLabel(new QLabel),
      m_question(new QPlainTextEdit),
      m_controls(new MediaEditorControls(
          draft, this, { { "Pictures", "*.jpg" }, { "Videos", "*.avi *.wmv *.asf" } })),
      m_rightLabel(new QLabel),
      m_right(new QComboBox),
      m_pointsLabel(new QLabel),
      m_points(new QLineEdit)
{
    setObjectName(QStringLiteral("questionEditor"));
    setModal(true);
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setTabChangesFocus(true);
    m_question->setFixedHeight(80);
    m_questionLabel->setBuddy(m_question);
    m_right->setObjectName(QStringLiteral("rightAnswer"));
    // The items "1" to "4" sit at indices 0 to 3, so the combo index is the right answer's
    // position in the answers array.
    m_right->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4") });
    // Index -1 leaves the combo blank until a right answer is picked.
    m_right->setCurrentIndex(-1);
    m_rightLabel->setBuddy(m_right);
    m_points->setObjectName(QStringLiteral("points"));
    m_pointsLabel->setBuddy(m_points);

    auto *form = new QGridLayout;
    int row = 0;
    form->addWidget(m_questionLabel, row, 0, Qt::AlignTop);
    form->addWidget(m_question, row++, 1, 1, 3);
    // Answer i goes on row i+1 with object name "answer" plus i+1, so the media row lands on row
    // 5, the right answer on 6 and the points on 7.
    for (int i = 0; i < 4; ++i) {
        m_answerLabels[i] = new QLabel;
        m_answers[i] = new QLineEdit;
        m_answers[i]->setObjectName(QStringLiteral("answer%1").arg(i + 1));
        m_answerLabels[i]->setBuddy(m_answers[i]);
        form->addWidget(m_answerLabels[i], row, 0);
        form->addWidget(m_answers[i], row++, 1, 1, 3);
    }
    m_controls->addMediaRow(form, row++);
    form->addWidget(m_rightLabel, row, 0);
    form->addWidget(m_right, row++, 1);
    form->addWidget(m_pointsLabel, row, 0);
    form->addWidget(m_points, row++, 1);
    m_controls->finishLayout(form);

    connect(m_controls->applyButton(), &QPushButton::clicked, this, &QuestionEditorWindow::apply);
    ChangeLanguage();
}

void QuestionEditorWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Question")));
    m_questionLabel->setText(GetLang(QStringLiteral("Question")));
    m_question->setAccessibleName(GetLang(QStringLiteral("Question")));
    for (int i = 0; i < 4; ++i)
        m_answerLabels[i]->setText(GetLang(QStringLiteral("Answer")) + QStringLiteral(" %1").arg(i + 1));
    m_rightLabel->setText(GetLang(QStringLiteral("Right Answer")));
    m_pointsLabel->setText(GetLang(QStringLiteral("Points")));
    m_controls->ChangeLanguage(m_index < 0);
}

void QuestionEditorWindow::edit(EduKind mode, int index)
{
    m_mode = mode;
    m_index = index;
    const AuthoringChecks::Question q = m_draft.question(index);
    m_question->setPlainText(q.question);
    for (int i = 0; i < 4; ++i)
        m_answers[i]->setText(q.answers[i]);
    m_controls->media()->setText(q.mediaFile);
    // A new question starts with no right answer and empty points, whatever the blank question
    // from the draft holds.
    m_right->setCurrentIndex(index < 0 ? -1 : q.rightAnswer);
    m_points->setText(index < 0 ? QString() : q.points);
    // Polls have neither right answers nor points; contests no points.
    const bool right = mode == EduKind::Test || mode == EduKind::Contest;
    m_rightLabel->setVisible(right);
    m_right->setVisible(right);
    m_pointsLabel->setVisible(mode == EduKind::Test);
    m_points->setVisible(mode == EduKind::Test);
    ChangeLanguage();
    exec();
}

void QuestionEditorWindow::apply()
{
    AuthoringChecks::Question q;
    q.question = m_question->toPlainText();
    for (int i = 0; i < 4; ++i)
        q.answers[i] = m_answers[i]->text();
    q.mediaFile = m_controls->media()->text();
    // apply runs only while exec shows the dialog, so visibility reflects the mode set in edit. A
    // hidden field always gives -1 or empty, whatever it still shows.
    q.rightAnswer = m_right->isVisible() ? m_right->currentIndex() : -1;
    q.points = m_points->isVisible() ? m_points->text() : QString();
    QString error;
    const AuthoringChecks::Refusal refusal = m_draft.putQuestion(m_index, q, m_mode, &error);
    // On a refusal, the message is shown and the dialog stays open for correction.
    if (!m_controls->refused(refusal, error))
        accept();
}
