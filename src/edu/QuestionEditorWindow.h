#pragma once

#include "EduMode.h"

#include <QDialog>

class AuthoringDraft;
class MediaEditorControls;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The question editor ("Question") of tests, polls and contests: the
// question, four answers, a media file, the right answer and the points;
// "Add" or "Modify" runs the draft's checks and writes the question.
class QuestionEditorWindow : public QDialog {
    Q_OBJECT
public:
    explicit QuestionEditorWindow(AuthoringDraft &draft, QWidget *parent = nullptr);

    void ChangeLanguage();
    // Shows the editor modally for a new question (index -1) or the question at index.
    void edit(EduKind mode, int index);

private:
    void apply();

    AuthoringDraft &m_draft;
    EduKind m_mode = EduKind::Test;
    int m_index = -1;
    QLabel *m_questionLabel;
    QPlainTextEdit *m_question;
    QLabel *m_answerLabels[4];
    QLineEdit *m_answers[4];
    MediaEditorControls *m_controls;
    QLabel *m_rightLabel;
    QComboBox *m_right;
    QLabel *m_pointsLabel;
    QLineEdit *m_points;
};

using TForm33 = QuestionEditorWindow;
