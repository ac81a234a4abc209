#pragma once

#include <QDialog>

class Phonebook;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// Phonebook: the sorted contact names, the details of the selected one and
// the actions on it. The window keeps no data of its own: every change goes
// through Phonebook, which writes the files at once. "Place Call" hands a
// number to the dialler and the invitation items ask for the Invitation
// window; both as signals, so the window knows neither.
class PhonebookWindow : public QDialog {
    Q_OBJECT
public:
    explicit PhonebookWindow(Phonebook &book, QWidget *parent = nullptr);

    void ChangeLanguage();
    // Loads the names, selects the contact remembered from the last close
    // and shows the window modally over its parent.
    void showWindow();
    // Imports the contacts of a vCard file and reports the outcome in a box.
    void importFile(const QString &path);

    // The actions of the "Use" menus.
    void placeCall(bool mobile);
    void invite(bool bySms);

    QListWidget *nameList() const { return m_list; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *mobileBox() const { return m_mobile; }
    QLineEdit *landlineBox() const { return m_landline; }
    QLineEdit *emailBox() const { return m_email; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *closeButton() const { return m_close; }
    QMenu *mobileMenu() const { return m_mobileMenu; }
    QMenu *landlineMenu() const { return m_landlineMenu; }
    QMenu *emailMenu() const { return m_emailMenu; }

Q_SIGNALS:
    // The dialler's number box takes this number; the user presses Dial there.
    void numberChosen(const QString &number);
    // An invitation of `kind` ("sms" or "email") to the selected contact.
    void invitationRequested(
        const QString &kind, const QString &name, const QString &mobile, const QString &email);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void refreshNames(int select);
    void showContact(int row);
    void clearBoxes();
    void newClicked();
    void saveClicked();
    void deleteClicked();
    void importClicked();
    void popUp(QMenu *menu);

    Phonebook &m_book;
    QListWidget *m_list;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_mobileLabel;
    QLineEdit *m_mobile;
    QLabel *m_landlineLabel;
    QLineEdit *m_landline;
    QLabel *m_emailLabel;
    QLineEdit *m_email;
    QPushButton *m_useMobile;
    QPushButton *m_useLandline;
    QPushButton *m_useEmail;
    QMenu *m_mobileMenu;
    QMenu *m_landlineMenu;
    QMenu *m_emailMenu;
    QAction *m_callMobile;
    QAction *m_inviteSms;
    QAction *m_callLandline;
    QAction *m_inviteEmail;
    QPushButton *m_new;
    QPushButton *m_delete;
    QPushButton *m_save;
    QLabel *m_searchLabel;
    QLineEdit *m_search;
    QLabel *m_note;
    QPushButton *m_import;
    QPushButton *m_close;
};

using TForm21 = PhonebookWindow;
