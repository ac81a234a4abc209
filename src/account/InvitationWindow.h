#pragma once

#include "Invitation.h"

#include <QDialog>

class CommandChannel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct SessionState;

// Invitation: a short message to a phonebook contact, sent by SMS or e-mail
// through the server. The checks, the request and the reading of its answer
// live in Invitation.
class InvitationWindow : public QDialog {
    Q_OBJECT
public:
    InvitationWindow(SessionState &session, CommandChannel &channel, QWidget *parent = nullptr);

    // The contact and the kind ("sms" or "email") the phonebook chose.
    void prepare(const QString &kind, const QString &name, const QString &mobile, const QString &email);

    QPlainTextEdit *messageBox() const { return m_message; }
    QPushButton *sendButton() const { return m_send; }
    QLabel *heading() const { return m_heading; }
    QLabel *recipientLine() const { return m_recipient; }
    QLabel *counter() const { return m_counter; }

    void ChangeLanguage();

private:
    void sendClicked();
    void showCount();

    SessionState &m_session;
    CommandChannel &m_channel;
    Invitation::Kind m_kind = Invitation::Kind::Email;
    QString m_name;
    QString m_mobile;
    QString m_email;
    QLabel *m_heading;
    QLabel *m_recipient;
    QPlainTextEdit *m_message;
    QLabel *m_counter;
    QPushButton *m_send;
    QPushButton *m_cancel;
};

using TForm22 = InvitationWindow;
