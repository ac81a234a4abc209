#pragma once

#include "EduMode.h"

#include <QDialog>

class AuthoringDraft;
class MediaEditorControls;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// The page editor ("Slide") of courses and catalogues: the title (the item
// in a catalogue), the page text, a media file and, for catalogues, the
// price; "Add" or "Modify" runs the draft's checks and writes the page.
class PageEditorWindow : public QDialog {
    Q_OBJECT
public:
    explicit PageEditorWindow(AuthoringDraft &draft, QWidget *parent = nullptr);

    void ChangeLanguage();
    void edit(EduKind mode, int index);

private:
    void apply();

    AuthoringDraft &m_draft;
    EduKind m_mode = EduKind::Course;
    int m_index = -1;
    QLabel *m_titleLabel;
    QLineEdit *m_title;
    QLabel *m_textLabel;
    QPlainTextEdit *m_text;
    MediaEditorControls *m_controls;
    QLabel *m_creditsLabel;
    QSpinBox *m_credits;
};

using TForm39 = PageEditorWindow;
