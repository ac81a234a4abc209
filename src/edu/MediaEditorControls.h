#pragma once

#include "AuthoringChecks.h"

#include <QList>
#include <QObject>

class AuthoringDraft;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What the page and question editors share: the media file row (browse copies
// the chosen file into the draft's folder, open shows it), the Add/Modify and
// Close buttons, and how a refusal of the draft's checks is shown. Each editor
// lays out its own fields and places the media row among them.
class MediaEditorControls : public QObject {
    Q_OBJECT
public:
    // One entry of the browse dialog's filter: an English name and its patterns.
    struct FileKind {
        const char *name;
        const char *patterns;
    };

    MediaEditorControls(AuthoringDraft &draft, QDialog *window, QList<FileKind> kinds);

    // Label, file box, Browse and Open in `row` of a four-column grid.
    void addMediaRow(QGridLayout *form, int row);
    // The grid and, below it, Add/Modify and Close at the right.
    void finishLayout(QGridLayout *form);
    void ChangeLanguage(bool adding);
    // Shows why the draft refused the edit; true when it did.
    bool refused(const AuthoringChecks::Refusal &refusal, const QString &error);

    QLineEdit *media() const { return m_media; }
    QPushButton *applyButton() const { return m_apply; }

private:
    void browse();
    void openMedia();

    AuthoringDraft &m_draft;
    QDialog *m_window;
    QList<FileKind> m_kinds;
    QLabel *m_mediaLabel;
    QLineEdit *m_media;
    QPushButton *m_browse;
    QPushButton *m_open;
    QPushButton *m_apply;
    QPushButton *m_close;
};
