/*
 * Builds the modal Sign-up dialog for the education networks and keeps its controls in step with
 * the SignupForm rules. Each rule call reads the widgets into a Controls value through
 * currentControls, lets SignupForm alter it and writes it back through apply. Choosing a county
 * asks the server for that county's schools with "scho". An English and a Romanian role list share
 * positions, and only the one for the current language is shown, while sending always reads the
 * English one. Every close goes through done, which clears every field.
 */
#include "SignupWindow.h"

#include "AccountLists.h"
#include "ProfileAnswer.h"
#include "app/Catalogue.h"
#include "app/NetworkTables.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"
#include "widgets/InfoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Sixteen labels, one per row. "Role" appears twice because the English and Romanian role lists
// each get a row, and indexes 11 and 12 are the labels ChangeLanguage hides and shows.
const char *const kLabels[] = { "Username", "E-Mail Address", "Password", "Repeat Password", "Last Name",
    "First Name", "Country", "County/State", "Date of Birth", "Sex", "Town", "Role", "Role", "School Name",
    "Class", "Organization" };

// NA picks the entry whose text is NA, or the last entry when lastForNA is set; if findText finds
// no NA entry it gives -1 and the box shows nothing. NothingIfNA clears only an NA selection.
void choose(QComboBox *box, SignupForm::Choice choice, bool lastForNA = false)
{
    switch (choice) {
    case SignupForm::Choice::Keep:
        break;
    case SignupForm::Choice::Nothing:
        box->setCurrentIndex(-1);
        break;
    case SignupForm::Choice::NA:
        box->setCurrentIndex(lastForNA ? box->count() - 1 : box->findText(AccountLists::kNA));
        break;
    case SignupForm::Choice::NothingIfNA:
        if (box->currentText() == AccountLists::kNA)
            box->setCurrentIndex(-1);
        break;
    }
}
} // namespace

SignupWindow::SignupWindow(
    SessionState &session, const NetworkTables &networks, CommandChannel &channel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_session(session),
      m_networks(networks),
      m_channel(channel),
      m_account(this)
{
    setObjectName(QStringLiteral("SignupWindow"));
    setModal(true);
    auto makeLine = [this] { return m_account.makeLine(); };
    auto makeList = [this](const QStringList &entries) { return m_account.makeList(entries); };
    m_lastName = makeLine();
    m_firstName = makeLine();
    m_country = makeList(AccountLists::countries());
    m_county = makeList(AccountLists::signupCounties());
    m_account.makeBirthDate();
    m_sex = makeList(AccountLists::sexes());
    m_town = makeLine();
    m_role = makeList(AccountLists::roles());
    m_roleRomanian = makeList(AccountLists::rolesRomanian());
    // Holds only NA until a county is chosen and countyChosen loads that county's schools.
    m_school = makeList({ AccountLists::kNA });
    m_classNumber = makeList(AccountLists::classNumbers());
    m_classLetter = makeList(AccountLists::classLetters());
    m_classMaster = new QCheckBox(this);
    m_schoolDirector = new QCheckBox(this);
    m_organization = makeList(AccountLists::organizations());
    m_account.makeClosingControls();

    auto *form = new QFormLayout;
    QWidget *const rows[] = { m_account.user, m_account.email, m_account.password, m_account.repeat,
        m_lastName, m_firstName, m_country, m_county, m_account.birth, m_sex, m_town, m_role, m_roleRomanian,
        m_school, m_classNumber, m_organization };
    for (QWidget *control : rows) {
        QLabel *label = m_account.addLabel(control);
        // The class row holds the number, the letter and both check boxes behind the one Class
        // label.
        if (control == m_classNumber) {
            auto *classes = new QHBoxLayout;
            classes->addWidget(m_classNumber);
            classes->addWidget(m_classLetter);
            classes->addWidget(m_classMaster);
            classes->addWidget(m_schoolDirector);
            form->addRow(label, classes);
        } else {
            form->addRow(label, control);
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_account.agree);
    layout->addLayout(m_account.makeButtonRow());

    // Qt emits textActivated only when the user chooses, so setting the county in code fetches no
    // schools; prepareEdit calls countyChosen itself.
    connect(m_county, &QComboBox::textActivated, this, &SignupWindow::countyChosen);
    connect(m_role, &QComboBox::activated, this, &SignupWindow::roleChosen);
    // The Romanian twin list copies its choice, by position, into the English one.
    connect(m_roleRomanian, &QComboBox::activated, this, [this](int index) {
        m_role->setCurrentIndex(index);
        roleChosen(index);
    });
    // clicked, unlike toggled, is not emitted by setChecked, so the ticks set in apply do not run
    // the rules again.
    connect(m_classMaster, &QCheckBox::clicked, this,
        [this](bool ticked) { apply(SignupForm::toggleClassMaster(ticked, currentControls())); });
    connect(m_schoolDirector, &QCheckBox::clicked, this,
        [this](bool ticked) { apply(SignupForm::toggleSchoolDirector(ticked, currentControls())); });
    connect(m_account.send, &QPushButton::clicked, this, &SignupWindow::sendClicked);
    connect(m_account.close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_account.privacy, &QPushButton::clicked, this, &SignupWindow::privacyPolicyClicked);
    ChangeLanguage();
}

bool SignupWindow::newMode() const
{
    return m_account.newMode();
}

void SignupWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Sign-up Form")));
    m_account.translate(kLabels);
    m_classMaster->setText(GetLang(QStringLiteral("Class Master")));
    m_schoolDirector->setText(GetLang(QStringLiteral("School Director")));
    // The letter shares the "Class" label with the number.
    m_classLetter->setAccessibleName(GetLang(QStringLiteral("Class letter")));
    // With no current catalogue the English list is shown.
    const bool romanian = Catalogue::current() && Catalogue::current()->language() == u"Romanian";
    m_role->setVisible(!romanian);
    // Label 11 is the English role row's and label 12 the Romanian one's, in kLabels order.
    m_account.label(11)->setVisible(!romanian);
    m_roleRomanian->setVisible(romanian);
    m_account.label(12)->setVisible(romanian);
}

void SignupWindow::showEvent(QShowEvent *event)
{
    ChangeLanguage();
    // The passwords are emptied at every showing.
    m_account.password->clear();
    m_account.repeat->clear();
    m_account.focusFirst();
    QDialog::showEvent(event);
}

void SignupWindow::done(int result)
{
    clearAll(); // closing the window forgets what it held
    QDialog::done(result);
}

void SignupWindow::clearAll()
{
    for (QLineEdit *line : { m_account.user, m_account.email, m_account.password, m_account.repeat,
             m_lastName, m_firstName, m_town })
        line->clear();
    // Index -1 leaves each list with no choice, though a loaded school list keeps its entries;
    // enabled states are not touched here.
    for (QComboBox *box : { m_country, m_county, m_sex, m_role, m_roleRomanian, m_school, m_classNumber,
             m_classLetter, m_organization })
        box->setCurrentIndex(-1);
    m_classMaster->setChecked(false);
    m_schoolDirector->setChecked(false);
    m_account.agree->setChecked(false);
    m_account.birth->setDate(QDate::currentDate());
}

void SignupWindow::prepareNew()
{
    clearAll();
    // Clears the form, then switches to new mode.
    m_account.showNewMode();
}

void SignupWindow::prepareEdit(const QString &user, const ProfileAnswer &profile)
{
    auto copy
        = [&](QLineEdit *line, int field) { AccountFormControls::copyField(line, profile.field(field)); };
    // select leaves the box as it is when the profile has no such field.
    auto select = [&](QComboBox *box, int field) {
        if (const auto text = profile.field(field))
            box->setCurrentIndex(ProfileAnswer::findEntry(AccountFormControls::entries(box), *text));
    };
    copy(m_account.email, ProfileAnswer::EduEmail);
    copy(m_lastName, ProfileAnswer::LastName);
    copy(m_firstName, ProfileAnswer::FirstName);
    copy(m_town, ProfileAnswer::EduTown);
    select(m_country, ProfileAnswer::EduCountry);
    select(m_county, ProfileAnswer::EduCounty);
    // A county set in code emits no textActivated, so the schools are fetched here, before the
    // school field is matched below.
    if (m_county->currentIndex() >= 0)
        countyChosen(m_county->currentText());
    m_account.showBirthDate(profile.field(ProfileAnswer::EduBirthDate));
    select(m_sex, ProfileAnswer::Sex);
    select(m_role, ProfileAnswer::Role);
    // Mirrors the role into the Romanian list and runs its control rules before the school, class
    // and check boxes are set, so the profile values land after the rules reset them.
    if (m_role->currentIndex() >= 0) {
        m_roleRomanian->setCurrentIndex(m_role->currentIndex());
        roleChosen(m_role->currentIndex());
    }
    // Both the list entries and the profile's school are trimmed before matching, as the server
    // keeps names without end blanks.
    if (const auto school = profile.field(ProfileAnswer::School)) {
        QStringList trimmed;
        for (const QString &entry : AccountFormControls::entries(m_school))
            trimmed.append(SignupForm::trimSchool(entry));
        m_school->setCurrentIndex(ProfileAnswer::findEntry(trimmed, SignupForm::trimSchool(*school)));
    }
    if (const auto classText = profile.field(ProfileAnswer::Class)) {
        // Splits at the first blank: "9 B" gives number "9" and letter "B"; section(u' ', 1) keeps
        // everything after that blank.
        m_classNumber->setCurrentIndex(m_classNumber->findText(classText->section(u' ', 0, 0)));
        m_classLetter->setCurrentIndex(m_classLetter->findText(classText->section(u' ', 1)));
    }
    for (const auto &[box, field] : { std::pair { m_classMaster, int(ProfileAnswer::ClassMaster) },
             std::pair { m_schoolDirector, int(ProfileAnswer::SchoolDirector) } }) {
        if (const auto text = profile.field(field)) {
            // A box changes only when parseBool yields a value; otherwise it keeps its tick.
            if (const auto ticked = ProfileAnswer::parseBool(*text))
                box->setChecked(*ticked);
        }
    }
    select(m_organization, ProfileAnswer::Organization);
    m_account.showEditMode(user);
}

void SignupWindow::countyChosen(const QString &county)
{
    // The county text is appended right after "scho", with no separator.
    const CommandResult result
        = m_channel.send(m_session.serverBaseAddress, Command(QStringLiteral("scho") + county));
    if (!result.ok)
        return; // the list stays as it was
    // On success the old list is replaced, NA last, and nothing is selected.
    m_school->clear();
    m_school->addItems(SignupForm::schoolList(result.answer));
    m_school->setCurrentIndex(-1);
}

// Only enabled and ticked states are read; each Choice stays Keep, so apply changes a selection
// only where a rule sets one.
SignupForm::Controls SignupWindow::currentControls() const
{
    SignupForm::Controls c;
    c.schoolEnabled = m_school->isEnabled();
    c.classEnabled = m_classNumber->isEnabled();
    c.masterEnabled = m_classMaster->isEnabled();
    c.directorEnabled = m_schoolDirector->isEnabled();
    c.organizationEnabled = m_organization->isEnabled();
    c.master = m_classMaster->isChecked();
    c.director = m_schoolDirector->isChecked();
    return c;
}

// Enabled states and ticks are set before the selections. The school uses lastForNA because
// schoolList always puts NA last; class number and letter take the same Choice.
void SignupWindow::apply(const SignupForm::Controls &c)
{
    m_school->setEnabled(c.schoolEnabled);
    m_classNumber->setEnabled(c.classEnabled);
    m_classLetter->setEnabled(c.classEnabled);
    m_classMaster->setEnabled(c.masterEnabled);
    m_schoolDirector->setEnabled(c.directorEnabled);
    m_organization->setEnabled(c.organizationEnabled);
    m_classMaster->setChecked(c.master);
    m_schoolDirector->setChecked(c.director);
    choose(m_school, c.school, true);
    choose(m_classNumber, c.classes);
    choose(m_classLetter, c.classes);
    choose(m_organization, c.organization);
}

void SignupWindow::roleChosen(int index)
{
    // When the English list was chosen, the Romanian one is moved to the same position; the
    // Romanian handler has already done the reverse.
    if (m_roleRomanian->currentIndex() != index)
        m_roleRomanian->setCurrentIndex(index);
    // The rules get the English item text at that position, even when the choice came from the
    // Romanian list.
    apply(SignupForm::chooseRole(m_role->itemText(index), currentControls()));
}

void SignupWindow::sendClicked()
{
    SignupForm::Input in;
    m_account.fill(in);
    in.lastName = m_lastName->text();
    in.firstName = m_firstName->text();
    in.country = m_country->currentText();
    in.county = m_county->currentText();
    in.birth = m_account.birth->date();
    in.sex = m_sex->currentText();
    in.town = m_town->text();
    // The role is read from the English list only; the Romanian list just mirrors it.
    in.role = m_role->currentText();
    in.school = m_school->currentText();
    in.classNumber = m_classNumber->currentText();
    in.classLetter = m_classLetter->currentText();
    in.classMaster = m_classMaster->isChecked();
    in.schoolDirector = m_schoolDirector->isChecked();
    in.organization = m_organization->currentText();
    const SignupForm::Outcome out = SignupForm::check(in);
    if (!out.refusal.isEmpty()) {
        InfoBox(this, out.refusal);
        return;
    }
    // Unlike the Registration window, the request goes straight down the channel to the session's
    // base address.
    const CommandResult result
        = m_channel.send(m_session.serverBaseAddress, SignupForm::request(in.newMode, out.fields));
    if (!AccountFormControls::saved(this, result, SignupForm::classify(result.answer)))
        return;
    // Skipped when opened from the subscriptions window, so those credentials are not handed on
    // through accountSaved.
    if (!m_session.openedFromSubscriptions)
        Q_EMIT accountSaved(in.user, in.password);
    AccountFormControls::confirmSaved(this, in.newMode);
    // accept runs done, which clears the form after the save.
    accept();
}
