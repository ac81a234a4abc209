#pragma once

#include "EduTakeWindow.h"

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The question window of tests, polls and contests: the question, four
// answers as choice buttons, "Next >>", the position in the status line and
// the question's picture or video beside them.
class EduQuestionWindow : public EduTakeWindow {
    Q_OBJECT
public:
    explicit EduQuestionWindow(PlayerFactory makePlayer, QWidget *parent = nullptr);

    void ChangeLanguage() override;

    void showQuestion(
        const QString &statusLine, const QString &question, const std::array<QString, 4> &answers) override;
    int chosenAnswer() const override;

Q_SIGNALS:
    void nextClicked();

private:
    QLabel *m_questionLabel;
    QPlainTextEdit *m_question;
    std::array<QRadioButton *, 4> m_answers;
    QPushButton *m_next;
    QLabel *m_status;
};
