/*
 * Builds the controls the page and question editors share, parented to their dialog. The
 * constructor creates the widgets and wires Browse, Open and Close. The editor then calls
 * addMediaRow and finishLayout, in that order, so the media row sits in its grid before the grid
 * and the button row become the dialog's layout. Browse has the draft copy the chosen file and
 * puts the returned name in the file box. refused turns a refusal from the draft's checks into a
 * message box.
 */
#include "MediaEditorControls.h"

#include "AuthoringDraft.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The object is a child of the window and lives as long as the dialog. The widgets it creates are
// reparented to the window when finishLayout installs the layouts.
MediaEditorControls::MediaEditorControls(AuthoringDraft &draft, QDialog *window, QList<FileKind> kinds)
    : QObject(window),
      m_draft(draft),
      m_window(window),
      m_kinds(std::move(kinds)),
      m_mediaLabel(new QLabel),
      m_media(new QLineEdit),
      m_browse(new QPushButton),
      m_open(new QPushButton),
      m_apply(new QPushButton),
      m_close(new QPushButton)
{
    m_media->setObjectName(QStringLiteral("mediaFile"));
    m_mediaLabel->setBuddy(m_media);
    // As the default button, Add/Modify is triggered by Enter in a field, which runs the editor's
    // apply.
    m_apply->setDefault(true);
    connect(m_browse, &QPushButton::clicked, this, &MediaEditorControls::browse);
    connect(m_open, &QPushButton::clicked, this, &MediaEditorControls::openMedia);
    // Close rejects the dialog directly, so the editor's exec returns without anything being
    // written to the draft.
    connect(m_close, &QPushButton::clicked, window, &QDialog::reject);
}

void MediaEditorControls::addMediaRow(QGridLayout *form, int row)
{
    form->addWidget(m_mediaLabel, row, 0);
    form->addWidget(m_media, row, 1);
    form->addWidget(m_browse, row, 2);
    form->addWidget(m_open, row, 3);
}

void MediaEditorControls::finishLayout(QGridLayout *form)
{
    form->setColumnMinimumWidth(1, 300);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    // Creating the layout with the window as parent installs it as the window's top layout.
    auto *layout = new QVBoxLayout(m_window);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void MediaEditorControls::ChangeLanguage(bool adding)
{
    m_mediaLabel->setText(GetLang(QStringLiteral("Media File")));
    m_browse->setText(GetLang(QStringLiteral("Browse")));
    m_open->setText(GetLang(QStringLiteral("Open")));
    // The editors pass index < 0 as adding, so a new entry shows Add and an existing one shows
    // Modify.
    m_apply->setText(GetLang(adding ? QStringLiteral("Add") : QStringLiteral("Modify")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

void MediaEditorControls::browse()
{
    QStringList filters;
    // One filter per kind, joined by ";;". For example, {"Videos", "*.avi *.wmv *.asf"} gives
    // "Videos (*.avi *.wmv *.asf)", with only the name translated.
    for (const FileKind &kind : m_kinds)
        filters.append(GetLang(QString::fromLatin1(kind.name))
            + QStringLiteral(" (%1)").arg(QLatin1String(kind.patterns)));
    const QString file = QFileDialog::getOpenFileName(m_window, GetLang(QStringLiteral("Open")), QString(),
        filters.join(QStringLiteral(";;")), nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty name and leaves the file box as it was.
    if (file.isEmpty())
        return;
    QString error;
    const QString name = m_draft.copyMedia(file, &error);
    // An empty name from copyMedia means the copy failed; the error is shown and the file box
    // keeps its old text.
    if (name.isEmpty()) {
        InfoBox(m_window, error);
        return;
    }
    m_media->setText(name);
}

void MediaEditorControls::openMedia()
{
    // Only a name the draft reports as present is opened, at the draft's folder joined directly
    // with the name.
    if (m_draft.hasFile(m_media->text()))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_draft.folder() + m_media->text()));
}

bool MediaEditorControls::refused(const AuthoringChecks::Refusal &refusal, const QString &error)
{
    if (!refusal.refused())
        return false;
    // The message is the translated refusal text, then its untranslated suffix, then the error
    // after a blank line when there is one.
    PlainMessageBox(m_window,
        GetLang(refusal.text) + refusal.suffix
            + (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
    return true;
}
