#pragma once

#include "EduMode.h"

#include <QDialog>

class AuthoringDraft;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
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
    void browse();
    void openMedia();
    void apply();

    AuthoringDraft &m_draft;
    EduKind m_mode = EduKind::Course;
    int m_index = -1;
    QLabel *m_titleLabel;
    QLineEdit *m_title;
    QLabel *m_textLabel;
    QPlainTextEdit *m_text;
    QLabel *m_mediaLabel;
    QLineEdit *m_media;
    QPushButton *m_browse;
    QPushButton *m_open;
    QLabel *m_creditsLabel;
    QSpinBox *m_credits;
    QPushButton *m_apply;
    QPushButton *m_close;
};

using TForm39 = PageEditorWindow;
