/*
 * Shows the users the server lists for the supervisor, and lets them validate or delete the
 * selected user or export the whole list. EduUsers does all server and file work; this dialog
 * keeps m_lines in the same order as the visible rows, so a row number picks its full line
 * (identifier included) for the commands. Showing the dialog retranslates it and then queues a
 * Refresh. Validate and Delete work only on a selected row whose identifier passes
 * EduUsers::isIdentifier.
 */
#include "EduAdminWindow.h"

#include "EduUsers.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor kNotValidated(0xcc, 0xff, 0xcc); // light green
}

// Every widget is parented to the dialog, so Qt deletes them with it; only m, a copy of Parts
// holding a reference to EduUsers, must outlive nothing longer than the caller guarantees.
EduAdminWindow::EduAdminWindow(Parts parts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m(std::move(parts)),
      m_list(new QListWidget(this)),
      m_validate(new QPushButton(this)),
      m_delete(new QPushButton(this)),
      m_export(new QPushButton(this)),
      m_refresh(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    setObjectName(QStringLiteral("TForm38"));
    m_list->setObjectName(QStringLiteral("users"));
    connect(m_validate, &QPushButton::clicked, this, &EduAdminWindow::validateClicked);
    connect(m_delete, &QPushButton::clicked, this, &EduAdminWindow::deleteClicked);
    connect(m_export, &QPushButton::clicked, this, &EduAdminWindow::exportClicked);
    // Refresh is also public, so callers can reload the list without a click.
    connect(m_refresh, &QPushButton::clicked, this, &EduAdminWindow::Refresh);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : { m_validate, m_delete, m_export, m_refresh })
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    // Labels are set here so the dialog has text before its first show; showEvent sets them again
    // for a language changed in between.
    ChangeLanguage();
}

void EduAdminWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Administration")));
    m_list->setAccessibleName(GetLang(QStringLiteral("Users")));
    m_validate->setText(GetLang(QStringLiteral("Validate")));
    m_delete->setText(GetLang(QStringLiteral("Delete")));
    m_export->setText(GetLang(QStringLiteral("Export")));
    m_refresh->setText(GetLang(QStringLiteral("Refresh")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

// Runs on every show, not only the first, so reopening the dialog always reloads the list.
void EduAdminWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ChangeLanguage();
    // The window paints first; the list waits for the server.
    QTimer::singleShot(0, this, &EduAdminWindow::Refresh);
}

// m_lines is replaced before the rows are rebuilt so that row i of the list and m_lines[i] always
// describe the same user; selectedLine depends on this.
void EduAdminWindow::fill(const QStringList &lines)
{
    m_lines = lines;
    m_list->clear();
    // Each row shows only the description, the part after the first space; a line without a space
    // gives an empty row.
    for (const QString &line : lines) {
        auto *item = new QListWidgetItem(EduUsers::description(line), m_list);
        if (!EduUsers::validated(line)) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setBackground(kNotValidated);
        }
    }
}

void EduAdminWindow::Refresh()
{
    QStringList lines;
    // On Failed the list is left as it was, so a communication error keeps the last good list on
    // screen; the other two failures empty it.
    switch (m.users.list(&lines)) {
    case EduUsers::Listing::Failed:
        InfoBox(this, QStringLiteral("communication error..."));
        return;
    case EduUsers::Listing::NoInformation:
        fill({});
        InfoBox(this, QStringLiteral("No information available..."));
        return;
    case EduUsers::Listing::NoAccess:
        fill({});
        InfoBox(this, QStringLiteral("You don't have access to this feature..."));
        return;
    case EduUsers::Listing::Listed:
        fill(lines);
        return;
    }
}

// currentRow is -1 with no selection, which yields an empty string; callers treat that as "nothing
// to do".
QString EduAdminWindow::selectedLine() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_lines.size() ? m_lines.at(row) : QString();
}

void EduAdminWindow::validateClicked()
{
    const QString line = selectedLine();
    if (line.isEmpty())
        return;
    // Checked here as well as in EduUsers::send so the user sees why nothing happened; send alone
    // would return an Answer with ok false, which would show as a communication error.
    if (!EduUsers::isIdentifier(EduUsers::identifier(line))) {
        InfoBox(this, QStringLiteral("This user cannot be changed from here..."));
        return;
    }
    // Runs synchronously on the GUI thread; the list is not reloaded afterwards, so a newly
    // validated user keeps its bold row until the next Refresh.
    const EduUsers::Answer answer = m.users.validate(line);
    if (!answer.ok)
        InfoBox(this, QStringLiteral("communication error..."));
    else
        PlainMessageBox(this, answer.text);
}

void EduAdminWindow::deleteClicked()
{
    const QString line = selectedLine();
    if (line.isEmpty())
        return;
    if (!EduUsers::isIdentifier(EduUsers::identifier(line))) {
        InfoBox(this, QStringLiteral("This user cannot be changed from here..."));
        return;
    }
    // QMessageBox::question offers Yes and No by default; anything but Yes, including closing the
    // box, cancels.
    if (QMessageBox::question(this, windowTitle(), GetLang(QStringLiteral("Are you sure?")))
        != QMessageBox::Yes)
        return;
    const EduUsers::Answer answer = m.users.remove(line);
    // The list is reloaded before the answer is shown, so when the message box appears the row of
    // the deleted user is already gone (or still there if the server refused).
    Refresh();
    if (!answer.ok)
        InfoBox(this, QStringLiteral("communication error..."));
    else
        PlainMessageBox(this, answer.text);
}

void EduAdminWindow::exportClicked()
{
    // Exports m_lines as last listed, not a fresh listing; after a failed or empty listing it
    // writes an empty file.
    if (!EduUsers::exportTo(m.exportFile, m_lines)) {
        InfoBox(this, QStringLiteral("The list could not be written..."));
        return;
    }
    // openFile is optional; without it the file is only written.
    if (m.openFile)
        m.openFile(m.exportFile);
}
