#pragma once

#include "LoginLogic.h"

#include <QWidget>

struct SessionState;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The login window, the application's main window: closing it ends the
// program. It owns its controls and reports what the user does; the
// application decides what follows. The user name and password it holds are
// the session's: every change to either field is written into `session`.
class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LoginWindow(SessionState &session, QWidget *parent = nullptr);

    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *logonButton() const { return m_logon; }
    QPushButton *signupButton() const { return m_signup; }
    QTimer *startupTimer() const { return m_startupTimer; }

    void setNetworkText(const QString &text);
    void setCredentialButtonsEnabled(bool enabled);
    // Logo, title and icon for the network (see LoginLogic::ChangeLogo).
    void applyBranding(const LoginLogic::Branding &branding, const QString &dataFolder);
    // Networks that sign up elsewhere hide the network links and say "Register".
    void setNetworkLocked(bool locked);
    // The first paint: fade in, then reveal the controls one by one.
    void fadeInAndReveal();
    void ChangeLanguage();

Q_SIGNALS:
    void logonClicked();
    void signupClicked();
    void recoverPasswordClicked();
    void changeNetworkClicked();
    void changeLanguageClicked();
    void startupTimerFired();
    void firstShown();
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *makeLink(void (LoginWindow::*signal)());

    QLabel *m_logo;
    QLabel *m_network;
    QLabel *m_changeNetwork;
    QLabel *m_changeLanguage;
    QLabel *m_userLabel;
    QLabel *m_passwordLabel;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_logon;
    QPushButton *m_signup;
    QLabel *m_recover;
    QLabel *m_poweredBy;
    QLabel *m_version;
    QTimer *m_startupTimer;
    SessionState &m_session;
    bool m_locked = false;
    bool m_shownOnce = false;
};

using TForm1 = LoginWindow;
