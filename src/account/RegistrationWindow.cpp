#include "RegistrationWindow.h"

#include "AccountLists.h"
#include "ProfileAnswer.h"
#include "RegistrationForm.h"
#include "app/Catalogue.h"
#include "app/NetworkTables.h"
#include "protocol/PartnerNetwork.h"
#include "protocol/SessionState.h"
#include "widgets/InfoBox.h"
#include "widgets/StarPasswordStyle.h"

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

void selectEntry(QComboBox *box, const std::optional<QString> &text)
{
    if (!text)
        return;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    box->setCurrentIndex(ProfileAnswer::findEntry(items, *text));
}
} // namespace

RegistrationWindow::RegistrationWindow(
    SessionState &session, const NetworkTables &networks, CommandChannel &channel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_session(session),
      m_networks(networks),
      m_channel(channel)
{
    setObjectName(QStringLiteral("RegistrationWindow"));
    setModal(true);
    auto makeLine = [this] { return new QLineEdit(this); };
    auto makeList = [this](const QStringList &items) {
        auto *box = new QComboBox(this);
        box->addItems(items);
        box->setCurrentIndex(-1);
        return box;
    };
    m_user = makeLine();
    m_email = makeLine();
    m_password = makeLine();
    m_repeat = makeLine();
    for (QLineEdit *secret : { m_password, m_repeat }) {
        secret->setEchoMode(QLineEdit::Password);
        secret->setStyle(StarPasswordStyle::instance());
    }
    m_mobile = makeLine();
    m_country = makeList(AccountLists::countries());
    m_county = makeList(AccountLists::counties());
    m_town = makeLine();
    m_birth = new QDateEdit(QDate::currentDate(), this);
    m_birth->setCalendarPopup(true);
    m_birth->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    m_studies = makeList(AccountLists::studies());
    m_income = makeList(AccountLists::incomes());
    m_gender = makeList(AccountLists::genders());
    m_foundOut = makeLine();
    m_agree = new QCheckBox(this);
    m_serviceLocation = new QLabel(this);
    m_serviceLocation->setTextFormat(Qt::PlainText);
    m_privacy = new QPushButton(this);
    m_send = new QPushButton(this);
    m_close = new QPushButton(this);
    m_send->setDefault(true);

    auto *required = new QFormLayout;
    m_optional = new QGroupBox(this);
    auto *optional = new QFormLayout(m_optional);
    QWidget *const rows[] = { m_user, m_email, m_password, m_repeat, m_mobile, m_country, m_county, m_town,
        m_birth, m_studies, m_income, m_gender, m_foundOut };
    for (QWidget *control : rows) {
        // Every field is named by its label for assistive technology.
        QLabel *label = addRow(control);
        QFormLayout *form = control == m_mobile || m_labels.size() > 5 ? optional : required;
        form->addRow(label, control);
    }
    m_repeatLabel = m_labels.at(3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_privacy);
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_serviceLocation);
    layout->addLayout(required);
    layout->addWidget(m_optional);
    layout->addWidget(m_agree);
    layout->addLayout(buttons);

    connect(m_country, &QComboBox::activated, this, &RegistrationWindow::countryChosen);
    connect(m_send, &QPushButton::clicked, this, &RegistrationWindow::sendClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_privacy, &QPushButton::clicked, this, &RegistrationWindow::privacyPolicyClicked);
    ChangeLanguage();
}

QLabel *RegistrationWindow::addRow(QWidget *control)
{
    auto *label = new QLabel(this);
    label->setBuddy(control);
    m_labels.append(label);
    return label;
}

bool RegistrationWindow::newMode() const
{
    return m_user->isEnabled();
}

void RegistrationWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Registration Form")));
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(GetLang(QString::fromLatin1(kLabels[i])));
    m_optional->setTitle(GetLang(QStringLiteral("Optional Information:")));
    m_agree->setText(GetLang(QStringLiteral("I agree with the terms and conditions below")));
    m_privacy->setText(GetLang(QStringLiteral("Privacy Policy")));
    m_send->setText(GetLang(QStringLiteral("Send")));
    m_close->setText(GetLang(QStringLiteral("Close")));
    m_serviceLocation->setText(GetLang(QStringLiteral("Kestrel Network")) + QStringLiteral(": ")
        + NetworkTables::NormalizeName(m_networks.GetServer2(m_session.serverBaseAddress)));
}

void RegistrationWindow::showEvent(QShowEvent *event)
{
    ChangeLanguage();
    // A student account's first password is set by the subscriptions window.
    m_password->setText(m_presetPassword);
    m_repeat->setText(m_presetPassword);
    m_presetPassword.clear();
    (newMode() ? m_user : m_email)->setFocus();
    QDialog::showEvent(event);
}

void RegistrationWindow::prepareNew(const QString &referrer)
{
    for (QLineEdit *line : { m_user, m_email, m_password, m_repeat, m_town })
        line->clear();
    m_mobile->setText(QStringLiteral("optional"));
    for (QComboBox *box : { m_country, m_county, m_studies, m_income, m_gender })
        box->setCurrentIndex(-1);
    m_county->setEnabled(true);
    m_birth->setDate(QDate::currentDate());
    m_agree->setChecked(false);
    m_user->setEnabled(true);
    m_repeatLabel->show();
    m_repeat->show();
    m_foundOut->setText(referrer);
    m_foundOut->setEnabled(false);
}

void RegistrationWindow::prepareStudent(const QString &user, const QString &email, const QString &password)
{
    prepareNew(QString());
    m_user->setText(user);
    m_email->setText(email);
    m_presetPassword = password;
    m_agree->setChecked(true);
}

void RegistrationWindow::prepareEdit(const QString &user, const ProfileAnswer &profile)
{
    auto copy = [&](QLineEdit *line, int field) {
        if (const auto text = profile.field(field))
            line->setText(*text);
    };
    copy(m_email, ProfileAnswer::Email);
    copy(m_mobile, ProfileAnswer::Mobile);
    copy(m_town, ProfileAnswer::Town);
    copy(m_foundOut, ProfileAnswer::FoundOut);
    selectEntry(m_country, profile.field(ProfileAnswer::Country));
    selectEntry(m_county, profile.field(ProfileAnswer::County));
    m_county->setEnabled(
        m_country->currentIndex() == AccountLists::kHomeCountryIndex || m_country->currentIndex() < 0);
    selectEntry(m_gender, profile.field(ProfileAnswer::Gender));
    selectEntry(m_studies, profile.field(ProfileAnswer::Studies));
    selectEntry(m_income, profile.field(ProfileAnswer::Income));
    if (const auto date = profile.field(ProfileAnswer::BirthDate)) {
        const QDate birth = ProfileAnswer::parseDate(*date);
        m_birth->setDate(birth.isValid() ? birth : QDate::currentDate());
    }
    m_user->setText(user);
    m_user->setEnabled(false);
    m_repeatLabel->hide();
    m_repeat->hide();
    m_foundOut->setEnabled(false);
}

void RegistrationWindow::countryChosen(int index)
{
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
    in.newMode = newMode();
    in.agreed = m_agree->isChecked();
    in.user = m_user->text();
    in.email = m_email->text();
    in.password = m_password->text();
    in.repeat = m_repeat->text();
    in.mobile = m_mobile->text();
    in.country = m_country->currentText();
    in.county = m_county->currentText();
    in.town = m_town->text();
    in.birth = m_birth->date();
    in.studies = m_studies->currentText();
    in.income = m_income->currentText();
    in.gender = m_gender->currentText();
    in.foundOut = m_foundOut->text();
    const RegistrationForm::Outcome out = RegistrationForm::check(in, QDate::currentDate());
    if (!out.refusal.isEmpty()) {
        InfoBox(this, out.refusal);
        return;
    }
    const CommandResult result = PartnerNetwork::send(m_channel, m_networks, m_session.serverBaseAddress,
        RegistrationForm::request(in.newMode, out.fields));
    ChangeLanguage(); // the service location follows a switch to the partner network
    if (!result.ok) {
        InfoBox(this, QStringLiteral("A communication problem occured... Please try again later..."));
        return;
    }
    switch (RegistrationForm::classify(result.answer)) {
    case RegistrationForm::Answer::Ok:
        if (!m_session.openedFromSubscriptions)
            Q_EMIT accountSaved(in.user, in.password);
        InfoBox(this,
            in.newMode ? QStringLiteral("Your account has been created successfully!")
                       : QStringLiteral("Your account has been modified successfully!"));
        accept();
        break;
    case RegistrationForm::Answer::KnownRefusal:
        InfoBox(this, result.answer);
        break;
    case RegistrationForm::Answer::Other:
        PlainMessageBox(this, result.answer);
        break;
    }
}
