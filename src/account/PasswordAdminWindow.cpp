/*
 * Runs the Password Admin dialog. The e-mail field with Recover sends a recovery command, and the
 * three password fields with Change send a change command, both through the shared CommandChannel
 * to the session's server base address. PasswordChange checks the input, builds each request and
 * classifies the answers. The window shows refusals and answers and turns a successful change into
 * the passwordChanged and logoutRequested signals. Nothing is sent while PasswordChange returns a
 * refusal.
 */
#include "PasswordAdminWindow.h"

#include "PasswordChange.h"
#include "app/Catalogue.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "widgets/InfoBox.h"
#include "widgets/StarPasswordStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shown whenever a send fails; unlike the server's answers, this text does not depend on what came
// back.
const QString kCommunicationProblem
    = QStringLiteral("A communication problem occured... Please try again later...");
}

PasswordAdminWindow::PasswordAdminWindow(SessionState &session, CommandChannel &channel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_session(session),
      m_channel(channel),
      m_emailLabel(new QLabel(this)),
      m_email(new QLineEdit(this)),
      m_recover(new QPushButton(this)),
      m_previousLabel(new QLabel(this)),
      m_previous(new QLineEdit(this)),
      m_nextLabel(new QLabel(this)),
      m_next(new QLineEdit(this)),
      m_repeatLabel(new QLabel(this)),
      m_repeat(new QLineEdit(this)),
      m_change(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    setObjectName(QStringLiteral("PasswordAdminWindow"));
    setModal(true);
    m_emailLabel->setBuddy(m_email);
    m_previousLabel->setBuddy(m_previous);
    m_nextLabel->setBuddy(m_next);
    m_repeatLabel->setBuddy(m_repeat);
    // The three secret fields echo as stars drawn by one shared style and get the same minimum
    // width of 180 pixels.
    for (QLineEdit *secret : { m_previous, m_next, m_repeat }) {
        secret->setEchoMode(QLineEdit::Password);
        secret->setStyle(StarPasswordStyle::instance());
        secret->setMinimumWidth(180);
    }

    auto *form = new QGridLayout;
    form->addWidget(m_emailLabel, 0, 0);
    form->addWidget(m_email, 0, 1);
    form->addWidget(m_recover, 0, 2);
    // Row 1 holds no widgets: it is a 12-pixel gap between the recovery row and the change rows.
    form->setRowMinimumHeight(1, 12);
    form->addWidget(m_previousLabel, 2, 0);
    form->addWidget(m_previous, 2, 1);
    form->addWidget(m_nextLabel, 3, 0);
    form->addWidget(m_next, 3, 1);
    form->addWidget(m_repeatLabel, 4, 0);
    form->addWidget(m_repeat, 4, 1);
    form->addWidget(m_change, 4, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window is fixed at the size its current texts need, and it has no resize handle.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_recover, &QPushButton::clicked, this, &PasswordAdminWindow::recoverClicked);
    connect(m_change, &QPushButton::clicked, this, &PasswordAdminWindow::changeClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    ChangeLanguage();
}

void PasswordAdminWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Password Admin")));
    m_emailLabel->setText(GetLang(QStringLiteral("E-Mail Address")) + u':');
    m_recover->setText(GetLang(QStringLiteral("Recover")));
    m_previousLabel->setText(GetLang(QStringLiteral("Previous password:")));
    m_nextLabel->setText(GetLang(QStringLiteral("New password:")));
    m_repeatLabel->setText(GetLang(QStringLiteral("Repeat new password:")));
    m_change->setText(GetLang(QStringLiteral("Change")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

void PasswordAdminWindow::showEvent(QShowEvent *event)
{
    ChangeLanguage();
    // Focus goes back to the e-mail field on every showing, whatever field had it before.
    m_email->setFocus();
    QDialog::showEvent(event);
}

void PasswordAdminWindow::recoverClicked()
{
    const PasswordChange::Request request = PasswordChange::recover(m_email->text());
    // recover refuses only an empty address, so this shows that refusal and sends nothing.
    if (!request.refusal.isEmpty()) {
        InfoBox(this, request.refusal);
        return;
    }
    const CommandResult result = m_channel.send(m_session.serverBaseAddress, request.command);
    // There are three outcomes: no answer at all, one of the recovery answers PasswordChange
    // knows, which goes to InfoBox, or any other server text, which goes to PlainMessageBox.
    if (!result.ok)
        InfoBox(this, kCommunicationProblem);
    else if (PasswordChange::isKnownRecoverAnswer(result.answer))
        InfoBox(this, result.answer);
    else
        PlainMessageBox(this, result.answer);
}

void PasswordAdminWindow::changeClicked()
{
    // The new password is read once, and that same text is both sent and emitted on success.
    const QString next = m_next->text();
    const PasswordChange::Request request
        = PasswordChange::change(m_session.user, m_previous->text(), next, m_repeat->text());
    // This is the exact text change() returns when the new and repeated passwords differ, and it
    // is the only refusal that takes PlainMessageBox; all other refusals go to InfoBox below.
    if (request.refusal == u"Passwords do not match...") {
        PlainMessageBox(this, request.refusal); // shown as written
        return;
    }
    if (!request.refusal.isEmpty()) {
        InfoBox(this, request.refusal);
        return;
    }
    const CommandResult result = m_channel.send(m_session.serverBaseAddress, request.command);
    if (!result.ok) {
        InfoBox(this, kCommunicationProblem);
        return;
    }
    // Messages normally belong to this window. When the session ends, accept() has already closed
    // it, so the message goes to the parent instead.
    QWidget *messageParent = this;
    if (PasswordChange::changed(result.answer)) {
        // Later commands of this session and the next automatic log-on use the new password.
        Q_EMIT passwordChanged(next);
        // The passwords are cleared after a success so they do not stay in the widgets.
        for (QLineEdit *secret : { m_previous, m_next, m_repeat })
            secret->clear();
    }
    // This is checked separately from changed(), which also accepts this answer. For that answer
    // passwordChanged is emitted first, then the window closes and logoutRequested follows.
    if (PasswordChange::endsSession(result.answer)) {
        accept();
        // This is emitted after accept(), so receivers see the window closed, as the header
        // promises.
        Q_EMIT logoutRequested();
        messageParent = parentWidget();
    }
    // Known change answers go to InfoBox; any other server text goes to PlainMessageBox, with the
    // parent chosen above.
    if (PasswordChange::isKnownChangeAnswer(result.answer))
        InfoBox(messageParent, result.answer);
    else
        PlainMessageBox(messageParent, result.answer);
}
