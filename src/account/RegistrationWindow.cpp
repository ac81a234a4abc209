/*
 * Builds the modal Registration dialog, fills it for a new, student or edit session, and on Send
 * passes the control texts to RegistrationForm::check, sends the resulting request through
 * PartnerNetwork and reports the answer. One of prepareNew, prepareStudent or prepareEdit sets the
 * window up before it is shown. showEvent then relabels it, moves any preset password into both
 * password boxes and clears the preset, so it is used once. The mode comes from m_account, set by
 * showNewMode or showEditMode, and the country choice drives whether the county box is open.
 */
#include "RegistrationWindow.h"

#include "AccountLists.h"
#include "ProfileAnswer.h"
#include "RegistrationForm.h"
#include "app/Catalogue.h"
#include "app/NetworkTables.h"
#include "protocol/PartnerNetwork.h"
#include "protocol/SessionState.h"
#include "widgets/InfoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// English sources of the row labels, in the order the rows are made.
const char *const kLabels[] = {
    "Username",
    "E-Mail Address",
    "Password",
    "Repeat Password",
    "Mobile Phone (optional)",
    "Country",
    "County",
    "Town",
    "Date of Birth",
    "Studies",
    "Monthly Income",
    "Gender",
    "Where did you found out about us?",
};

// Leaves the box untouched when the profile lacks the field; otherwise selects the index findEntry
// gives among the box's entries.
void selectEntry(QComboBox *box, const std::optional<QString> &text)
{
    if (text)
        box->setCurrentIndex(ProfileAnswer::findEntry(AccountFormControls::entries(box), *text));
}
} // namespace

RegistrationWindow::RegistrationWindow(
    SessionState &session, const NetworkTables &networks, CommandChannel &channel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_session(session),
      m_networks(networks),
      m_channel(channel),
      m_account(this)
{
    setObjectName(QStringLiteral("RegistrationWindow"));
    setModal(true);
    // Made in the order of the rows below, which is also kLabels' order.
    m_mobile = m_account.makeLine();
    m_country = m_account.makeList(AccountLists::countries());
    m_county = m_account.makeList(AccountLists::counties());
    m_town = m_account.makeLine();
    m_account.makeBirthDate();
    m_studies = m_account.makeList(AccountLists::studies());
    m_income = m_account.makeList(AccountLists::incomes());
    m_gender = m_account.makeList(AccountLists::genders());
    m_foundOut = m_account.makeLine();
    m_account.makeClosingControls();
    m_serviceLocation = new QLabel(this);
    m_serviceLocation->setTextFormat(Qt::PlainText);

    auto *required = new QFormLayout;
    m_optional = new QGroupBox(this);
    auto *optional = new QFormLayout(m_optional);
    QWidget *const rows[] = { m_account.user, m_account.email, m_account.password, m_account.repeat, m_mobile,
        m_country, m_county, m_town, m_account.birth, m_studies, m_income, m_gender, m_foundOut };
    for (qsizetype row = 0; row < std::ssize(rows); ++row) {
        // Every field is named by its label for assistive technology.
        QWidget *const control = rows[row];
        // Rows 0 to 3 (user, e-mail and both passwords) go into the required form. The mobile row,
        // index 4, and every row from 5 (country) on go into the Optional Information group.
        QFormLayout *form = control == m_mobile || row >= 5 ? optional : required;
        form->addRow(m_account.addLabel(control), control);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_serviceLocation);
    layout->addLayout(required);
    layout->addWidget(m_optional);
    layout->addWidget(m_account.agree);
    layout->addLayout(m_account.makeButtonRow());

    connect(m_country, &QComboBox::activated, this, &RegistrationWindow::countryChosen);
    connect(m_account.send, &QPushButton::clicked, this, &RegistrationWindow::sendClicked);
    connect(m_account.close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_account.privacy, &QPushButton::clicked, this, &RegistrationWindow::privacyPolicyClicked);
    // Sets the texts once at construction; showEvent sets them again at each showing.
    ChangeLanguage();
}

bool RegistrationWindow::newMode() const
{
    return m_account.newMode();
}

void RegistrationWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Registration Form")));
    m_account.translate(kLabels);
    m_optional->setTitle(GetLang(QStringLiteral("Optional Information:")));
    // The location is the name GetServer2 gives for the session's base address, passed through
    // NormalizeName.
    m_serviceLocation->setText(GetLang(QStringLiteral("Kestrel Network")) + QStringLiteral(": ")
        + NetworkTables::NormalizeName(m_networks.GetServer2(m_session.serverBaseAddress)));
}

void RegistrationWindow::showEvent(QShowEvent *event)
{
    ChangeLanguage();
    // A student account's first password is set by the subscriptions window.
    m_account.password->setText(m_presetPassword);
    m_account.repeat->setText(m_presetPassword);
    // Cleared after use, so a later showing empties both boxes unless prepareStudent sets a new
    // password.
    m_presetPassword.clear();
    m_account.focusFirst();
    QDialog::showEvent(event);
}

void RegistrationWindow::prepareNew(const QString &referrer)
{
    // Town is emptied with the account boxes, while mobile gets "optional", the same text check
    // sends for an empty box.
    for (QLineEdit *line : { m_account.user, m_account.email, m_account.password, m_account.repeat, m_town })
        line->clear();
    m_mobile->setText(QStringLiteral("optional"));
    // Index -1 shows no selection, so check sees empty texts and, in new mode, sends the
    // not-specified entry.
    for (QComboBox *box : { m_country, m_county, m_studies, m_income, m_gender })
        box->setCurrentIndex(-1);
    m_county->setEnabled(true);
    // Today's date marks the birth date as not chosen; in new mode check turns any current-year
    // date into 1900-01-01.
    m_account.birth->setDate(QDate::currentDate());
    m_account.agree->setChecked(false);
    m_account.showNewMode();
    m_foundOut->setText(referrer);
    // The found-out box is read-only in both modes; its text comes only from referrer or from the
    // profile.
    m_foundOut->setEnabled(false);
}

void RegistrationWindow::prepareStudent(const QString &user, const QString &email, const QString &password)
{
    // Starts from an empty new-account form with no referrer, then fills in what the subscriptions
    // window knows. The password waits in m_presetPassword until showEvent, and the terms box is
    // ticked.
    prepareNew(QString());
    m_account.user->setText(user);
    m_account.email->setText(email);
    m_presetPassword = password;
    m_account.agree->setChecked(true);
}

void RegistrationWindow::prepareEdit(const QString &user, const ProfileAnswer &profile)
{
    auto copy
        = [&](QLineEdit *line, int field) { AccountFormControls::copyField(line, profile.field(field)); };
    copy(m_account.email, ProfileAnswer::Email);
    copy(m_mobile, ProfileAnswer::Mobile);
    copy(m_town, ProfileAnswer::Town);
    copy(m_foundOut, ProfileAnswer::FoundOut);
    selectEntry(m_country, profile.field(ProfileAnswer::Country));
    selectEntry(m_county, profile.field(ProfileAnswer::County));
    // County stays open for the home country or for no country; any other country read from the
    // profile locks it, keeping whatever county the profile selected.
    m_county->setEnabled(
        m_country->currentIndex() == AccountLists::kHomeCountryIndex || m_country->currentIndex() < 0);
    selectEntry(m_gender, profile.field(ProfileAnswer::Gender));
    selectEntry(m_studies, profile.field(ProfileAnswer::Studies));
    selectEntry(m_income, profile.field(ProfileAnswer::Income));
    m_account.showBirthDate(profile.field(ProfileAnswer::BirthDate));
    m_account.showEditMode(user);
    m_foundOut->setEnabled(false);
}

void RegistrationWindow::countryChosen(int index)
{
    // The home country reopens the county box with nothing chosen. Any other country forces entry
    // 0 and locks the box, so the country-county test in check cannot refuse a foreign country.
    if (index == AccountLists::kHomeCountryIndex) {
        m_county->setEnabled(true);
        m_county->setCurrentIndex(-1);
    } else {
        m_county->setCurrentIndex(0); // "Other Country"
        m_county->setEnabled(false);
    }
}

void RegistrationWindow::sendClicked()
{
    RegistrationForm::Input in;
    // fill sets the inherited AccountInput part, including the newMode read below.
    m_account.fill(in);
    in.mobile = m_mobile->text();
    // An unselected combo box gives empty text, which check treats as no choice.
    in.country = m_country->currentText();
    in.county = m_county->currentText();
    in.town = m_town->text();
    in.birth = m_account.birth->date();
    in.studies = m_studies->currentText();
    in.income = m_income->currentText();
    in.gender = m_gender->currentText();
    in.foundOut = m_foundOut->text();
    // Today is passed in so the birth-date tests compare against the current year.
    const RegistrationForm::Outcome out = RegistrationForm::check(in, QDate::currentDate());
    if (!out.refusal.isEmpty()) {
        InfoBox(this, out.refusal);
        return;
    }
    // The request goes through PartnerNetwork with the network tables and base address rather than
    // straight down the channel.
    const CommandResult result = PartnerNetwork::send(m_channel, m_networks, m_session.serverBaseAddress,
        RegistrationForm::request(in.newMode, out.fields));
    ChangeLanguage(); // the service location follows a switch to the partner network
    // saved gets both the raw result and the classified answer; when it returns false the window
    // stays open with its contents.
    if (!AccountFormControls::saved(this, result, RegistrationForm::classify(result.answer)))
        return;
    // When the form was opened from the subscriptions window no accountSaved is emitted, so these
    // credentials are not handed on.
    if (!m_session.openedFromSubscriptions)
        Q_EMIT accountSaved(in.user, in.password);
    AccountFormControls::confirmSaved(this, in.newMode);
    // accept closes the dialog with QDialog::Accepted after confirmSaved.
    accept();
}
