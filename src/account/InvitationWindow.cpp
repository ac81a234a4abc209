/*
 * A dialog that shows the chosen contact, counts the characters typed and hands the message to
 * Invitation::send. prepare() sets the kind and contact before each use. ChangeLanguage() rebuilds
 * every label from those fields. sendClicked() uses the returned outcome to decide whether to
 * close and how to show the message.
 */
#include "InvitationWindow.h"

#include "app/Catalogue.h"
#include "protocol/SessionState.h"
#include "widgets/InfoBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

InvitationWindow::InvitationWindow(SessionState &session, CommandChannel &channel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_session(session),
      m_channel(channel),
      m_heading(new QLabel(this)),
      m_recipient(new QLabel(this)),
      m_message(new QPlainTextEdit(this)),
      m_counter(new QLabel(this)),
      m_send(new QPushButton(this)),
      m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("TForm22"));
    setModal(true);
    m_message->setObjectName(QStringLiteral("invitationMessage"));
    m_send->setObjectName(QStringLiteral("send"));
    // Contact names and addresses are the user's or an imported file's text.
    for (QLabel *label : { m_heading, m_recipient, m_counter })
        label->setTextFormat(Qt::PlainText);
    m_message->setTabChangesFocus(true);
    m_message->setMinimumSize(360, 120);
    connect(m_message, &QPlainTextEdit::textChanged, this, &InvitationWindow::showCount);
    connect(m_send, &QPushButton::clicked, this, &InvitationWindow::sendClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_counter, 1);
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_recipient);
    layout->addWidget(m_message, 1);
    layout->addLayout(buttons);
    ChangeLanguage();
}

void InvitationWindow::prepare(
    const QString &kind, const QString &name, const QString &mobile, const QString &email)
{
    // Stored before ChangeLanguage() runs, because it reads the kind, name, mobile and e-mail to
    // fill the heading and the recipient line.
    m_kind = Invitation::kindOf(kind);
    m_name = name;
    m_mobile = mobile;
    m_email = email;
    // Clearing emits textChanged, which resets the counter to 0 at once.
    m_message->clear();
    ChangeLanguage();
}

void InvitationWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Invitation")));
    m_heading->setText(GetLang(QStringLiteral("Write a short message for")));
    // Cleared first, so after an SMS the line is left empty, which the visibility check below
    // relies on.
    m_recipient->clear();
    // For an e-mail, the heading keeps its translated text and the address goes on the second
    // line. For an SMS, the number and name replace the heading text itself.
    if (m_kind == Invitation::Kind::Email)
        m_recipient->setText(m_email + QStringLiteral(" (") + m_name + u')');
    else
        m_heading->setText(m_mobile + QStringLiteral(" (") + m_name + u')');
    // An SMS names its recipient in the heading: no empty line under it.
    m_recipient->setVisible(!m_recipient->text().isEmpty());
    m_message->setAccessibleName(GetLang(QStringLiteral("Message")));
    m_send->setText(GetLang(QStringLiteral("Send")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
    showCount();
}

void InvitationWindow::showCount()
{
    // The count is the plain-text length, line breaks included. Invitation::send compares that
    // same length with the kind's limit.
    m_counter->setText(GetLang(QStringLiteral("Character counter:")) + u' '
        + QString::number(m_message->toPlainText().size()));
}

void InvitationWindow::sendClicked()
{
    // The recipient is the mobile number for an SMS and the e-mail address for every other kind.
    const Invitation::Outcome outcome
        = Invitation::send(m_channel, m_session.serverBaseAddress, m_kind, m_session.user, m_session.password,
            m_kind == Invitation::Kind::Sms ? m_mobile : m_email, m_message->toPlainText());
    if (outcome.closes)
        accept();
    // A closed window leaves its message to the window below.
    QWidget *over = outcome.closes && parentWidget() ? parentWidget() : this;
    // Outcomes marked for translation go through InfoBox. Server text that Invitation does not
    // recognise is shown as it is through PlainMessageBox.
    if (outcome.translate)
        InfoBox(over, outcome.text);
    else
        PlainMessageBox(over, outcome.text);
}
