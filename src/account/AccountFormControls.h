#pragma once

#include "AccountInput.h"
#include "SaveAnswer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct CommandResult;

// The controls and habits the Registration and Sign-up windows share: the
// account fields, the agreement, the button row, the switch between a new
// account and an edit, and how a save's answer is shown. Each window lays the
// controls out and adds its own fields.
class AccountFormControls {
public:
    // Makes the four account boxes; the rest follow with the calls below, so
    // that each window keeps its tab order (the order controls are made).
    explicit AccountFormControls(QDialog *window);
    QDateEdit *makeBirthDate();
    // The agreement box and the three buttons, Send the default.
    void makeClosingControls();

    QLineEdit *makeLine() const;
    QComboBox *makeList(const QStringList &entries) const;
    // A label for `control`, its buddy so that the field is named by it; kept
    // for translate().
    QLabel *addLabel(QWidget *control);
    // Privacy Policy on the left, Send and Close on the right.
    QHBoxLayout *makeButtonRow() const;

    // The labels made so far take `englishTexts`, in the order they were made;
    // then the shared captions follow the language.
    void translate(const char *const *englishTexts);
    QLabel *label(qsizetype index) const { return m_labels.at(index); }

    // What the shared controls hold, into the part of a form's input they answer for.
    void fill(AccountInput &input) const;

    // The user-name box decides the mode: enabled for a new account.
    bool newMode() const;
    void showNewMode();
    void showEditMode(const QString &name);
    // The first box to type into: the user name, or the e-mail when editing.
    void focusFirst();

    static QStringList entries(const QComboBox *box);
    static void copyField(QLineEdit *line, const std::optional<QString> &text);
    // A stored birth date the calendar cannot read shows today.
    void showBirthDate(const std::optional<QString> &text);

    // Shows why a save failed or was refused; true when the server stored the account.
    static bool saved(QWidget *window, const CommandResult &result, SaveAnswer answer);
    static void confirmSaved(QWidget *window, bool newMode);

    QLineEdit *user;
    QLineEdit *email;
    QLineEdit *password;
    QLineEdit *repeat;
    QDateEdit *birth = nullptr;
    QCheckBox *agree = nullptr;
    QPushButton *privacy = nullptr;
    QPushButton *send = nullptr;
    QPushButton *close = nullptr;

private:
    QDialog *m_window;
    QList<QLabel *> m_labels;
    QLabel *m_repeatLabel = nullptr;
};
