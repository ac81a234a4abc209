/*
 * Builds and drives the account controls shared by the account dialogs, all parented to the given
 * dialog. The constructor makes the four text boxes, and later calls add the birth date, labels
 * and closing buttons. Labels are remembered in the order they are made, so translate() can match
 * them with its texts. The mode lives only in whether the user box is enabled. Static helpers copy
 * stored values into boxes and report a save's outcome.
 */
#include "AccountFormControls.h"

#include "ProfileAnswer.h"
#include "app/Catalogue.h"
#include "protocol/CommandChannel.h"
#include "widgets/InfoBox.h"
#include "widgets/StarPasswordStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Both secret boxes are masked and drawn with the same shared StarPasswordStyle instance.
AccountFormControls::AccountFormControls(QDialog *window) : m_window(window)
{
    user = makeLine();
    email = makeLine();
    password = makeLine();
    repeat = makeLine();
    for (QLineEdit *secret : { password, repeat }) {
        secret->setEchoMode(QLineEdit::Password);
        secret->setStyle(StarPasswordStyle::instance());
    }
}

// The day and month are shown without leading zeros, and the calendar starts on today.
QDateEdit *AccountFormControls::makeBirthDate()
{
    birth = new QDateEdit(QDate::currentDate(), m_window);
    birth->setCalendarPopup(true);
    birth->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    return birth;
}

// Must run before makeButtonRow(), translate() or fill(), which use these controls unguarded while
// they are still null. Making Send the default lets Enter trigger it.
void AccountFormControls::makeClosingControls()
{
    agree = new QCheckBox(m_window);
    privacy = new QPushButton(m_window);
    send = new QPushButton(m_window);
    close = new QPushButton(m_window);
    send->setDefault(true);
}

QLineEdit *AccountFormControls::makeLine() const
{
    return new QLineEdit(m_window);
}

// No entry is selected at first, so the user must choose one.
QComboBox *AccountFormControls::makeList(const QStringList &entries) const
{
    auto *box = new QComboBox(m_window);
    box->addItems(entries);
    box->setCurrentIndex(-1);
    return box;
}

// The label for the repeat box is kept apart, because showNewMode() and showEditMode() show and
// hide it; they need such a label to have been added.
QLabel *AccountFormControls::addLabel(QWidget *control)
{
    auto *label = new QLabel(m_window);
    label->setBuddy(control);
    m_labels.append(label);
    if (control == repeat)
        m_repeatLabel = label;
    return label;
}

// The layout has no parent; the caller must place it.
QHBoxLayout *AccountFormControls::makeButtonRow() const
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(privacy);
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(close);
    return buttons;
}

// englishTexts needs at least one entry per label made, with entry i used for the i-th addLabel()
// call.
void AccountFormControls::translate(const char *const *englishTexts)
{
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(GetLang(QString::fromLatin1(englishTexts[i])));
    agree->setText(GetLang(QStringLiteral("I agree with the terms and conditions below")));
    privacy->setText(GetLang(QStringLiteral("Privacy Policy")));
    send->setText(GetLang(QStringLiteral("Send")));
    close->setText(GetLang(QStringLiteral("Close")));
}

// The birth date is not copied here; a window reads it itself.
void AccountFormControls::fill(AccountInput &input) const
{
    input.newMode = newMode();
    input.agreed = agree->isChecked();
    input.user = user->text();
    input.email = email->text();
    input.password = password->text();
    input.repeat = repeat->text();
}

bool AccountFormControls::newMode() const
{
    return user->isEnabled();
}

void AccountFormControls::showNewMode()
{
    user->setEnabled(true);
    m_repeatLabel->show();
    repeat->show();
}

// The user name cannot be changed once editing, and the repeat box with its label disappears.
void AccountFormControls::showEditMode(const QString &name)
{
    user->setText(name);
    user->setEnabled(false);
    m_repeatLabel->hide();
    repeat->hide();
}

void AccountFormControls::focusFirst()
{
    (newMode() ? user : email)->setFocus();
}

QStringList AccountFormControls::entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// An absent value leaves whatever the box already shows.
void AccountFormControls::copyField(QLineEdit *line, const std::optional<QString> &text)
{
    if (text)
        line->setText(*text);
}

// An absent date keeps the current one.
void AccountFormControls::showBirthDate(const std::optional<QString> &text)
{
    if (!text)
        return;
    const QDate date = ProfileAnswer::parseDate(*text);
    birth->setDate(date.isValid() ? date : QDate::currentDate());
}

// A failed exchange shows the communication message whatever the answer says. Otherwise only Ok
// returns true without a message; both refusal kinds show the server's text, in different boxes,
// and return false.
bool AccountFormControls::saved(QWidget *window, const CommandResult &result, SaveAnswer answer)
{
    if (!result.ok) {
        InfoBox(window, QStringLiteral("A communication problem occured... Please try again later..."));
        return false;
    }
    switch (answer) {
    case SaveAnswer::Ok:
        return true;
    case SaveAnswer::KnownRefusal:
        InfoBox(window, result.answer);
        break;
    case SaveAnswer::Other:
        PlainMessageBox(window, result.answer);
        break;
    }
    return false;
}

// The wording follows the mode the form was in when it was sent.
void AccountFormControls::confirmSaved(QWidget *window, bool newMode)
{
    InfoBox(window,
        newMode ? QStringLiteral("Your account has been created successfully!")
                : QStringLiteral("Your account has been modified successfully!"));
}
