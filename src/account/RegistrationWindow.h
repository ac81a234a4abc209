#pragma once

#include "AccountFormControls.h"

#include <QDialog>

class CommandChannel;
class NetworkTables;
class ProfileAnswer;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct SessionState;

// Registration Form: a new account on an ordinary network ("newua") or the
// signed-in account's personal data ("newue"). The mode follows the user-name
// box: enabled for a new account, disabled and filled for an edit. The checks
// and the request live in RegistrationForm.
class RegistrationWindow : public QDialog {
    Q_OBJECT
public:
    RegistrationWindow(SessionState &session, const NetworkTables &networks, CommandChannel &channel,
        QWidget *parent = nullptr);

    // Empties the form for a new account; the found-out box shows `referrer`.
    void prepareNew(const QString &referrer);
    // A new student account, filled in by the subscriptions window.
    void prepareStudent(const QString &user, const QString &email, const QString &password);
    // Fills the form from an "uppr" answer for the account `user`.
    void prepareEdit(const QString &user, const ProfileAnswer &profile);
    bool newMode() const;

    void ChangeLanguage();

Q_SIGNALS:
    // The server stored the account: the login window takes these.
    void accountSaved(const QString &user, const QString &password);
    void privacyPolicyClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void countryChosen(int index);
    void sendClicked();

    SessionState &m_session;
    const NetworkTables &m_networks;
    CommandChannel &m_channel;
    AccountFormControls m_account;
    QGroupBox *m_optional;
    QLineEdit *m_mobile;
    QComboBox *m_country;
    QComboBox *m_county;
    QLineEdit *m_town;
    QComboBox *m_studies;
    QComboBox *m_income;
    QComboBox *m_gender;
    QLineEdit *m_foundOut;
    QLabel *m_serviceLocation;
    QString m_presetPassword; // put into both password boxes at the next showing
};

using TForm3 = RegistrationWindow;
