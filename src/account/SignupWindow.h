#pragma once

#include "AccountFormControls.h"
#include "SignupForm.h"

#include <QDialog>

class CommandChannel;
class NetworkTables;
class ProfileAnswer;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
struct SessionState;

// Sign-up Form of the education networks: a new account ("nerd") or the
// signed-in account's data ("ner2"), with the role, school and class. The
// mode follows the user-name box as in the Registration window; the checks,
// the request and the role rules live in SignupForm.
class SignupWindow : public QDialog {
    Q_OBJECT
public:
    SignupWindow(SessionState &session, const NetworkTables &networks, CommandChannel &channel,
        QWidget *parent = nullptr);

    void prepareNew();
    // Fills the form from an "upp2" answer for the account `user`.
    void prepareEdit(const QString &user, const ProfileAnswer &profile);
    bool newMode() const;

    void ChangeLanguage();

Q_SIGNALS:
    void accountSaved(const QString &user, const QString &password);
    void privacyPolicyClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void countyChosen(const QString &county);
    void roleChosen(int index);
    SignupForm::Controls currentControls() const;
    void apply(const SignupForm::Controls &controls);
    void sendClicked();
    void clearAll();

    SessionState &m_session;
    const NetworkTables &m_networks;
    CommandChannel &m_channel;
    AccountFormControls m_account;
    QLineEdit *m_lastName;
    QLineEdit *m_firstName;
    QComboBox *m_country;
    QComboBox *m_county;
    QComboBox *m_sex;
    QLineEdit *m_town;
    QComboBox *m_role;
    QComboBox *m_roleRomanian;
    QComboBox *m_school;
    QComboBox *m_classNumber;
    QComboBox *m_classLetter;
    QCheckBox *m_classMaster;
    QCheckBox *m_schoolDirector;
    QComboBox *m_organization;
};

using TForm31 = SignupWindow;
