#pragma once

#include <QDialog>

class CommandChannel;
class QLabel;
class QLineEdit;
class QPushButton;
struct SessionState;

// Password Admin: the account data sent to an e-mail address ("recv") and the
// password change ("chpa") of the account typed into the login window. The
// checks and requests live in PasswordChange.
class PasswordAdminWindow : public QDialog {
    Q_OBJECT
public:
    PasswordAdminWindow(SessionState &session, CommandChannel &channel, QWidget *parent = nullptr);

    void ChangeLanguage();

Q_SIGNALS:
    // The server took `password`: the session and the stored credentials take it too.
    void passwordChanged(const QString &password);
    // The change ends the session (the window has closed by then).
    void logoutRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void recoverClicked();
    void changeClicked();

    SessionState &m_session;
    CommandChannel &m_channel;
    QLabel *m_emailLabel;
    QLineEdit *m_email;
    QPushButton *m_recover;
    QLabel *m_previousLabel;
    QLineEdit *m_previous;
    QLabel *m_nextLabel;
    QLineEdit *m_next;
    QLabel *m_repeatLabel;
    QLineEdit *m_repeat;
    QPushButton *m_change;
    QPushButton *m_close;
};

using TForm8 = PasswordAdminWindow;
