/*
 * Puts ClipUpload behind a dialog: the fields feed start(), its signals drive the status bar, the
 * progress bar and the message boxes, and busyChanged() locks the inputs while a run lasts.
 * Closing by Cancel, Escape or the title bar while busy only cancels and sets m_closeWhenIdle; the
 * dialog then closes itself when busyChanged(false) arrives. Each show that is not spontaneous and
 * comes while idle empties the fields, and the section list is filled through a queued call after
 * the show.
 */
#include "ClipUploadWindow.h"

#include "ClipUpload.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

ClipUploadWindow::ClipUploadWindow(ClipUpload &upload, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_upload(upload),
      m_fileLabel(new QLabel(this)),
      m_file(new QLineEdit(this)),
      m_browse(new QPushButton(this)),
      m_sectionLabel(new QLabel(this)),
      m_section(new QComboBox(this)),
      m_nameLabel(new QLabel(this)),
      m_name(new QLineEdit(this)),
      m_uploadButton(new QPushButton(this)),
      m_cancel(new QPushButton(this)),
      m_progress(new QProgressBar(this)),
      m_status(new QStatusBar(this))
{
    setObjectName(QStringLiteral("TForm35"));
    m_file->setObjectName(QStringLiteral("clipFile"));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_section->setObjectName(QStringLiteral("clipSection"));
    m_name->setObjectName(QStringLiteral("clipName"));
    m_uploadButton->setObjectName(QStringLiteral("upload"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_progress->setObjectName(QStringLiteral("clipProgress"));
    // Each label's mnemonic moves focus to its field.
    m_fileLabel->setBuddy(m_file);
    m_sectionLabel->setBuddy(m_section);
    m_nameLabel->setBuddy(m_name);
    // The range matches the percent carried by ClipUpload::progress.
    m_progress->setRange(0, 100);
    m_progress->setVisible(false);
    m_status->setSizeGripEnabled(false);
    m_file->setMinimumWidth(320);
    // Section names come from the server: shown as plain text by the combo box.
    m_section->setEditable(false);

    connect(m_browse, &QPushButton::clicked, this, &ClipUploadWindow::browse);
    connect(m_uploadButton, &QPushButton::clicked, this, [this] {
        // check() runs here only for the name it returns; start() gets the typed text, repeats the
        // checks and reports a refusal through failed().
        const QString typed = m_name->text();
        // One trailing space goes, and the field shows the name used.
        const ClipUpload::Check c = ClipUpload::check(m_file->text(), m_section->currentText(), typed);
        if (c.name != typed)
            m_name->setText(c.name);
        // The result of start() is not used: a refusal arrives as failed(), and during a run this
        // button is disabled by setBusy().
        m_upload.start(m_file->text(), m_section->currentText(), typed);
    });
    connect(m_cancel, &QPushButton::clicked, this, &ClipUploadWindow::cancelClicked);
    connect(&m_upload, &ClipUpload::busyChanged, this, &ClipUploadWindow::setBusy);
    connect(&m_upload, &ClipUpload::statusChanged, this, &ClipUploadWindow::showStatus);
    connect(&m_upload, &ClipUpload::progress, m_progress, &QProgressBar::setValue);
    connect(&m_upload, &ClipUpload::failed, this, &ClipUploadWindow::showFailure);
    connect(&m_upload, &ClipUpload::uploaded, this, [this](const QString &message) {
        // The status is cleared before the message, and the dialog is accepted after it.
        showStatus({});
        // The service shows this one as it is.
        PlainMessageBox(this, message);
        accept();
    });

    auto *grid = new QGridLayout;
    grid->addWidget(m_fileLabel, 0, 0, 1, 2);
    grid->addWidget(m_file, 1, 0);
    grid->addWidget(m_browse, 1, 1);
    grid->addWidget(m_sectionLabel, 2, 0, 1, 2);
    grid->addWidget(m_section, 3, 0);
    grid->addWidget(m_nameLabel, 4, 0, 1, 2);
    grid->addWidget(m_name, 5, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_uploadButton);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    // Fills every text at construction; each fresh show calls ChangeLanguage() again.
    ChangeLanguage();
}

void ClipUploadWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Add a video clip")));
    m_fileLabel->setText(GetLang(QStringLiteral("Choose a video file")));
    m_browse->setText(GetLang(QStringLiteral("Browse")));
    m_sectionLabel->setText(GetLang(QStringLiteral("Choose the section")));
    m_nameLabel->setText(GetLang(QStringLiteral("Choose a name for your clip")));
    m_uploadButton->setText(GetLang(QStringLiteral("Upload")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
    m_progress->setAccessibleName(GetLang(QStringLiteral("Progress")));
    // The status is kept in English in m_statusSource, so a language change translates the shown
    // message again.
    if (!m_statusSource.isEmpty())
        m_status->showMessage(GetLang(m_statusSource));
}

void ClipUploadWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Coming back from minimised, or while working, the window keeps what it shows.
    if (event->spontaneous() || m_upload.busy())
        return;
    // A fresh show starts idle, with empty fields and no section chosen.
    showStatus({});
    ChangeLanguage();
    setBusy(false);
    m_file->clear();
    m_name->clear();
    m_section->setCurrentIndex(-1);
    // The sections request waits for the server: asked once the window is up
    // and painted, not inside its show.
    if (m_section->count() == 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again when the call runs, since two shows can queue two calls; a failed
                // sections request leaves the box empty and the next show asks again.
                if (m_section->count() == 0) {
                    m_section->addItems(m_upload.sections());
                    m_section->setCurrentIndex(-1);
                }
            },
            Qt::QueuedConnection);
}

void ClipUploadWindow::browse()
{
    // Both letter cases are listed so either matches where patterns are case-sensitive.
    const QString filter = GetLang(QStringLiteral("Videos"))
        + QStringLiteral(" (*.avi *.wmv *.asf *.mpg *.mpeg *.mp4 *.3gp "
                         "*.AVI *.WMV *.ASF *.MPG *.MPEG *.MP4 *.3GP)");
    // The dialog opens at the current file path; cancelling it returns an empty path and nothing
    // changes.
    const QString path = QFileDialog::getOpenFileName(
        this, GetLang(QStringLiteral("Choose a video file")), m_file->text(), filter);
    if (path.isEmpty())
        return;
    m_file->setText(path);
    // The name is the file name up to its last dot: "/v/my.trip.avi" gives "my.trip".
    m_name->setText(QFileInfo(path).completeBaseName());
}

void ClipUploadWindow::setBusy(bool busy)
{
    // Cancel stays enabled during a run, so it is not in this list.
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_file, m_browse, m_section, m_name, m_uploadButton })
        w->setEnabled(!busy);
    m_progress->setVisible(busy);
    // Each run starts its bar at 0.
    if (busy)
        m_progress->setValue(0);
    // A close asked for while busy happens here; the flag is cleared first, and QDialog::reject()
    // is called directly because this class's reject() would only lead back to cancelClicked().
    if (!busy && m_closeWhenIdle) {
        m_closeWhenIdle = false;
        QDialog::reject();
    }
}

void ClipUploadWindow::showStatus(const QString &englishText)
{
    m_statusSource = englishText;
    // An empty text also empties m_statusSource, so ChangeLanguage() brings no message back.
    if (englishText.isEmpty())
        m_status->clearMessage();
    else
        m_status->showMessage(GetLang(englishText));
}

void ClipUploadWindow::showFailure(const QString &text, bool translate, const QString &suffix)
{
    showStatus({});
    // The suffix is appended untranslated, for example the translated kSeparators followed by its
    // list of characters.
    PlainMessageBox(this, (translate ? GetLang(text) : text) + suffix);
}

void ClipUploadWindow::cancelClicked()
{
    // A running conversion or upload stops first; the window closes once it has.
    if (m_upload.busy()) {
        // The busyChanged(false) of the stopped run lets setBusy() close the dialog.
        m_closeWhenIdle = true;
        m_upload.cancel();
        return;
    }
    QDialog::reject();
}

void ClipUploadWindow::reject()
{
    // QDialog routes the Escape key through reject(), so Escape during a run cancels before
    // closing.
    cancelClicked();
}

void ClipUploadWindow::closeEvent(QCloseEvent *event)
{
    if (m_upload.busy()) {
        // The close is refused for now; setBusy() performs it once the run has stopped.
        event->ignore();
        cancelClicked();
        return;
    }
    QDialog::closeEvent(event);
}
