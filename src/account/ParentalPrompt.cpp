/*
 * A modal access-code dialog working on a shared ParentalControl. askForAccess() and
 * askForChannel() set the reason before exec(). okClicked() lets ParentalControl::enter decide the
 * result, and reject() clears the reason and the flag. With reason Access, a right code opens the
 * settings window on top of the prompt before the prompt closes.
 */
#include "ParentalPrompt.h"

#include "ParentalControl.h"
#include "ParentalSettingsWindow.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"
#include "app/SettingKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMinimumBoxWidth = 280;
}

ParentalPrompt::ParentalPrompt(
    ParentalControl &control, ParentalSettingsWindow &settingsWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_control(control),
      m_settingsWindow(settingsWindow),
      m_question(new QLabel(this)),
      m_code(new QLineEdit(this)),
      m_ok(new QPushButton(this)),
      m_cancel(new QPushButton(this))
{
    setModal(true);
    m_question->setBuddy(m_code);
    // Typed in front of whoever is watching.
    m_code->setEchoMode(QLineEdit::Password);
    // Enter in the code box presses OK: the box passes it on to the dialog's default button.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ParentalPrompt::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ParentalPrompt::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addWidget(m_code);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Fixed at what the texts of the current language need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Keeps the code box wide when the question text is short; otherwise the fixed-size layout
    // would shrink the box to fit the label.
    m_code->setMinimumWidth(kMinimumBoxWidth);

    ChangeLanguage();
}

void ParentalPrompt::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Parental Control")));
    // The question shows the default code from SettingKeys, after the translated word for
    // "default".
    m_question->setText(GetLang(QStringLiteral("Please enter the access code")) + QStringLiteral(" (")
        + GetLang(QStringLiteral("default")) + u' ' + QString::fromLatin1(Keys::kDefaultParentalCode)
        + QStringLiteral("):"));
    m_ok->setText(GetLang(QStringLiteral("OK")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
}

void ParentalPrompt::askForAccess()
{
    m_control.setReason(ParentalControl::Reason::Access);
    exec();
}

bool ParentalPrompt::askForChannel()
{
    m_control.setReason(ParentalControl::Reason::Channel);
    // Cleared before exec(), so an earlier accepted prompt cannot let this channel through.
    m_control.setAccepted(false);
    exec();
    const bool accepted = m_control.accepted();
    // Reset again after it is read, so the flag never stays true for the next caller.
    m_control.setAccepted(false);
    return accepted;
}

void ParentalPrompt::showEvent(QShowEvent *event)
{
    ChangeLanguage();
    // Cleared on every show, so a code typed earlier is not left in the box.
    m_code->clear();
    m_code->setFocus();
    QDialog::showEvent(event);
}

void ParentalPrompt::okClicked()
{
    switch (m_control.enter(m_code->text())) {
    case ParentalControl::Outcome::WrongCode:
        InfoBox(this, QStringLiteral("Access code is not valid..."));
        m_code->selectAll();
        m_code->setFocus();
        return;
    case ParentalControl::Outcome::OpenSettings:
        // Runs the settings window modally. The prompt accepts only after that window has closed.
        m_settingsWindow.exec();
        break;
    case ParentalControl::Outcome::Accepted:
    case ParentalControl::Outcome::Close:
        break;
    }
    accept();
}

// QDialog calls reject() for Cancel, Escape and the title-bar close button alike, so each of these
// goes through ParentalControl::cancel().
void ParentalPrompt::reject()
{
    m_control.cancel();
    QDialog::reject();
}
