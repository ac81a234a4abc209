/*
 * Builds the question window on the question side of EduTakeWindow: a read-only question box, four
 * radio buttons in one exclusive group, a row with the comment button and "Next >>", and a status
 * line below. showQuestion loads a question and clears any previous choice. After nextClicked, the
 * caller reads chosenAnswer to get the checked index. The labels are translated in ChangeLanguage,
 * which also runs once at the end of construction.
 */
#include "EduQuestionWindow.h"

#include "app/Catalogue.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

EduQuestionWindow::EduQuestionWindow(PlayerFactory makePlayer, QWidget *parent)
    : EduTakeWindow(std::move(makePlayer), 556, 1107, parent),
      m_questionLabel(new QLabel),
      m_question(new QPlainTextEdit),
      m_next(new QPushButton),
      m_status(new QLabel)
{
    setObjectName(QStringLiteral("eduQuestionWindow"));
    m_question->setObjectName(QStringLiteral("eduQuestion"));
    m_question->setReadOnly(true);
    m_questionLabel->setBuddy(m_question);
    m_next->setObjectName(QStringLiteral("eduNext"));
    m_next->setDefault(true);
    m_status->setObjectName(QStringLiteral("eduQuestionStatus"));
    m_status->setTextFormat(Qt::PlainText);
    // The group is parented to the window but does not own the buttons; its ids 0..3 match the
    // m_answers indexes.
    auto *group = new QButtonGroup(this);
    auto *layout = new QVBoxLayout(mainSide());
    layout->addWidget(m_questionLabel);
    layout->addWidget(m_question, 1);
    for (int i = 0; i < 4; ++i) {
        m_answers[i] = new QRadioButton;
        m_answers[i]->setObjectName(QStringLiteral("eduAnswer%1").arg(i + 1));
        group->addButton(m_answers[i], i);
        layout->addWidget(m_answers[i]);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(commentButton());
    row->addStretch(1);
    row->addWidget(m_next);
    layout->addLayout(row);
    layout->addWidget(m_status);
    // The fixed width keeps the question side from growing when the media panel widens the window.
    mainSide()->setFixedWidth(520);
    connect(m_next, &QPushButton::clicked, this, &EduQuestionWindow::nextClicked);
    ChangeLanguage();
}

void EduQuestionWindow::ChangeLanguage()
{
    EduTakeWindow::ChangeLanguage();
    m_questionLabel->setText(GetLang(QStringLiteral("Question")));
    m_next->setText(GetLang(QStringLiteral("Next")) + QStringLiteral(" >>"));
}

void EduQuestionWindow::showQuestion(
    const QString &statusLine, const QString &question, const std::array<QString, 4> &answers)
{
    m_status->setText(statusLine);
    m_question->setPlainText(question);
    // None chosen: the group is exclusive, so it lets go of its button for a moment.
    QButtonGroup *group = m_answers[0]->group();
    // With exclusivity on, unchecking the checked button is refused, so the previous question's
    // answer would stay chosen.
    group->setExclusive(false);
    for (int i = 0; i < 4; ++i) {
        m_answers[i]->setChecked(false);
        // An answer is the author's text, not a shortcut: "&" stays a letter.
        m_answers[i]->setText(QString(answers[i]).replace(u'&', QStringLiteral("&&")));
        // Named by position too: an answer such as "4" says nothing on its own.
        const QString position = GetLang(QStringLiteral("Answer")) + u' ' + QString::number(i + 1);
        m_answers[i]->setAccessibleName(
            answers[i].isEmpty() ? position : position + QStringLiteral(": ") + answers[i]);
    }
    group->setExclusive(true);
}

int EduQuestionWindow::chosenAnswer() const
{
    for (int i = 0; i < 4; ++i) {
        if (m_answers[i]->isChecked())
            return i;
    }
    // -1 also covers the time after showQuestion and before any choice is made.
    return -1;
}
