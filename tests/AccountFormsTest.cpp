/*
 * Tests the account forms' logic without widgets: the fixed choice lists, the registration and
 * school signup checks and the request texts built from their fields, the reading of profile
 * answers, password change and recovery, and the switch to a partner network. Most tests are
 * tables in which each row changes one field of a valid baseline, states the expected refusal,
 * text or result, and streams its label into any failure. A fixed today keeps the birth-date
 * checks off the clock, and a fake HTTP transport records every URL it is asked for.
 */
#include "account/AccountLists.h"
#include "account/PasswordChange.h"
#include "account/ProfileAnswer.h"
#include "account/RegistrationForm.h"
#include "account/SignupForm.h"
#include "app/CredentialStore.h"
#include "app/NetworkTables.h"
#include "app/SettingsStore.h"
#include "protocol/PartnerNetwork.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// The fixed day handed to RegistrationForm::check as today; the "born this year" row uses a 2026
// date because of it.
const QDate kToday(2026, 12, 13);

RegistrationForm::Input newAccount()
{
    RegistrationForm::Input in;
    in.newMode = true;
    in.agreed = true;
    in.user = QStringLiteral("ann");
    in.email = QStringLiteral("ann@example.com");
    in.password = QStringLiteral("pw1");
    in.repeat = QStringLiteral("pw1");
    // A birth on today passes check in new mode and is sent as 1_1_1900, as the first row of
    // RequestTextsFieldByField expects.
    in.birth = kToday; // the picker starts on today
    in.foundOut = QStringLiteral("www.kestreltv.example");
    return in;
}

// Every field is filled with values that pass check, so in each edit row the single change the row
// makes is what decides refusal or sending.
RegistrationForm::Input editedAccount()
{
    RegistrationForm::Input in;
    in.newMode = false;
    in.agreed = true;
    in.user = QStringLiteral("ann");
    in.email = QStringLiteral("ann@example.com");
    in.password = QStringLiteral("pw1");
    in.mobile = QStringLiteral("0722000111");
    in.country = QStringLiteral("Romania");
    in.county = QStringLiteral("Cluj");
    in.town = QStringLiteral("Dej");
    in.birth = QDate(1990, 4, 3);
    in.studies = QStringLiteral("graduated college");
    in.income = QStringLiteral("500 - 999 EUR");
    in.gender = QStringLiteral("Female");
    in.foundOut = QStringLiteral("a friend");
    return in;
}
} // namespace

TEST(AccountLists, ItemsTheServerStores)
{
    // Sizes and chosen items of the lists are pinned here, so adding, removing or reordering an
    // item fails this test.
    EXPECT_EQ(AccountLists::countries().size(), 254);
    EXPECT_EQ(AccountLists::homeCountry(), QStringLiteral("Romania"));
    EXPECT_EQ(AccountLists::countries().last(), QStringLiteral("not specified"));
    EXPECT_EQ(AccountLists::counties().size(), 44);
    // The signup counties hold sector entries such as "Bucuresti - S6" and not the plain city
    // name.
    EXPECT_EQ(AccountLists::signupCounties().size(), 49);
    EXPECT_TRUE(AccountLists::signupCounties().contains(QStringLiteral("Bucuresti - S6")));
    EXPECT_FALSE(AccountLists::signupCounties().contains(QStringLiteral("Bucuresti")));
    // Joining with no separator compares the whole list, in order, as one string.
    EXPECT_EQ(AccountLists::classLetters().join(QString()), QStringLiteral("NAABCDEFGHIJKLMNOPQRSTUVXZ"));
    EXPECT_EQ(AccountLists::classNumbers().last(), QStringLiteral("13"));
}

TEST(RegistrationForm, ChecksStopAtTheFirstFailure)
{
    using Change = std::function<void(RegistrationForm::Input &)>;
    // A row holds a label, which baseline to start from (edit or new), one change to it, and the
    // first refusal check must give, or nullptr when the form must send.
    const struct {
        const char *what;
        bool edit;
        Change change;
        const char *refusal; // nullptr: sent
    } rows[] = {
        { "terms", false,
            [](auto &in) {
                // Clearing the e-mail as well shows that the terms check runs before the e-mail
                // check.
                in.agreed = false;
                in.email.clear();
            },
            "To create an account you must agree with the terms and conditions of Kestrel TV service..." },
        { "new: empty user", false, [](auto &in) { in.user.clear(); }, "Username missing..." },
        { "new: blank user", false, [](auto &in) { in.user = QStringLiteral(" "); }, "Username missing..." },
        { "new: user with ^", false, [](auto &in) { in.user = QStringLiteral("a^b"); },
            "Invalid username..." },
        { "new: user with |", false, [](auto &in) { in.user = QStringLiteral("a|b"); },
            "Invalid username..." },
        { "edit: user with @", true, [](auto &in) { in.user = QStringLiteral("a@b"); },
            "Invalid username..." },
        { "e-mail", false, [](auto &in) { in.email.clear(); }, "E-Mail address missing..." },
        { "password", false, [](auto &in) { in.password.clear(); }, "Password missing..." },
        { "repeat", false, [](auto &in) { in.repeat.clear(); }, "Repeat password missing..." },
        { "repeat differs", false, [](auto &in) { in.repeat = QStringLiteral("pw2"); },
            "Passwords do not match..." },
        { "edit has no repeat", true, [](auto &in) { in.repeat.clear(); }, nullptr },
        { "new: password with ^", false, [](auto &in) { in.password = in.repeat = QStringLiteral("a^b"); },
            "The password may not contain the characters ^ and |..." },
        { "edit: password with |", true, [](auto &in) { in.password = QStringLiteral("a|b"); },
            "The password may not contain the characters ^ and |..." },
        { "town with ^", false, [](auto &in) { in.town = QStringLiteral("Dej^Cluj"); },
            "Please do not use the character ^..." },
        { "new: home country, Other Country", false,
            [](auto &in) {
                // The home country with "Other Country" is refused in both modes, while France
                // with it, in the last row, sends.
                in.country = QStringLiteral("Romania");
                in.county = QStringLiteral("Other Country");
            },
            "Combination country-county is not valid..." },
        { "edit: home country, Other Country", true,
            [](auto &in) { in.county = QStringLiteral("Other Country"); },
            "Combination country-county is not valid..." },
        { "edit: no country", true, [](auto &in) { in.country.clear(); }, "Please select the country..." },
        { "edit: country not specified", true, [](auto &in) { in.country = QStringLiteral("not specified"); },
            "Please select the country..." },
        { "edit: county not specified", true, [](auto &in) { in.county = QStringLiteral("not specified"); },
            "Please select the county..." },
        { "edit: town mobile", true, [](auto &in) { in.town = QStringLiteral("mobile"); },
            "Town is missing..." },
        { "edit: town not specified", true, [](auto &in) { in.town = QStringLiteral("not specified"); },
            "Town is missing..." },
        { "edit: born this year", true, [](auto &in) { in.birth = QDate(2026, 2, 1); },
            "Please select the date of birth..." },
        { "edit: born 1900", true, [](auto &in) { in.birth = QDate(1900, 1, 1); },
            "Please select the date of birth..." },
        { "edit: gender", true, [](auto &in) { in.gender = QStringLiteral("not specified"); },
            "Please select gender..." },
        { "edit: studies", true, [](auto &in) { in.studies.clear(); }, "Please select the studies..." },
        { "edit: income", true, [](auto &in) { in.income.clear(); }, "Please select the income..." },
        { "new: a foreign country needs no county", false,
            [](auto &in) {
                // The table ends with a row that sends, showing that the county rule depends on
                // the country.
                in.country = QStringLiteral("France");
                in.county = QStringLiteral("Other Country");
            },
            nullptr },
    };
    for (const auto &row : rows) {
        // A fresh baseline for every row keeps one row's change from reaching the next.
        RegistrationForm::Input in = row.edit ? editedAccount() : newAccount();
        row.change(in);
        const RegistrationForm::Outcome out = RegistrationForm::check(in, kToday);
        EXPECT_EQ(out.refusal, row.refusal ? QString::fromLatin1(row.refusal) : QString()) << row.what;
        // fields is expected empty exactly when a refusal is given; the edit row without a repeat,
        // for example, sends with fields filled.
        EXPECT_EQ(out.fields.isEmpty(), row.refusal != nullptr) << row.what;
    }
}

// Each input goes through check first, and the request is built only from the fields check
// returns.
TEST(RegistrationForm, RequestTextsFieldByField)
{
    RegistrationForm::Input bare = newAccount();
    RegistrationForm::Input nothingFound = editedAccount();
    nothingFound.foundOut.clear();
    nothingFound.mobile.clear();
    RegistrationForm::Input born = newAccount();
    born.birth = QDate(1985, 11, 9);
    born.country = QStringLiteral("France");
    born.county = QStringLiteral("Other Country");
    born.gender = QStringLiteral("Male");
    // Request texts start with "newua" for a new account and "newue" for an edit, followed by the
    // fields joined by "^" and a closing "^ ". The rows show the defaults: an empty mobile goes
    // out as "optional", unset lists as "not specified", an empty foundOut as "none", and the
    // birth as day_month_year without leading zeros, so 9 November 1985 becomes "9_11_1985".
    const struct {
        const char *what;
        RegistrationForm::Input input;
        const char *text;
    } rows[] = {
        { "only the required fields", bare,
            "newuaann^ann@example.com^pw1^optional^not specified^not specified^not specified^1_1_1900^not "
            "specified^"
            "not specified^not specified^www.kestreltv.example^ " },
        { "chosen items and a birth date", born,
            "newuaann^ann@example.com^pw1^optional^France^Other Country^not specified^9_11_1985^not "
            "specified^"
            "not specified^Male^www.kestreltv.example^ " },
        { "edit", nothingFound,
            "newueann^ann@example.com^pw1^optional^Romania^Cluj^Dej^3_4_1990^graduated college^500 - 999 EUR^"
            "Female^none^ " },
    };
    for (const auto &row : rows) {
        const RegistrationForm::Outcome out = RegistrationForm::check(row.input, kToday);
        // ASSERT ends the test on a refusal and prints it, since a refused input has no fields to
        // build a request from.
        ASSERT_TRUE(out.refusal.isEmpty()) << row.what << ": " << out.refusal.toStdString();
        EXPECT_EQ(
            RegistrationForm::request(row.input.newMode, out.fields).text(), QString::fromLatin1(row.text))
            << row.what;
    }
}

TEST(RegistrationForm, Answers)
{
    // Only "ok" in lower case is Ok. "OK" and the partner-network message both fall under Other,
    // apart from the known refusals.
    const struct {
        const char *answer;
        RegistrationForm::Answer kind;
    } rows[] = {
        { "ok", RegistrationForm::Answer::Ok },
        { "Please use only letters and digits...", RegistrationForm::Answer::KnownRefusal },
        { "This username is already present in the database...", RegistrationForm::Answer::KnownRefusal },
        { "Incorrect e-mail address...", RegistrationForm::Answer::KnownRefusal },
        { "This e-mail address is already present in the database...",
            RegistrationForm::Answer::KnownRefusal },
        { "incorrect password...", RegistrationForm::Answer::KnownRefusal },
        { "OK", RegistrationForm::Answer::Other },
        { "Due to maintenance, please use the partner network...", RegistrationForm::Answer::Other },
    };
    for (const auto &row : rows)
        EXPECT_EQ(RegistrationForm::classify(QString::fromLatin1(row.answer)), row.kind) << row.answer;
}

namespace {
// A valid signup baseline. The school's two trailing blanks are removed in the request text, which
// carries "Liceul Nr. 1^".
SignupForm::Input student()
{
    SignupForm::Input in;
    in.agreed = true;
    in.user = QStringLiteral("ion");
    in.email = QStringLiteral("ion@example.com");
    in.password = in.repeat = QStringLiteral("pw1");
    in.lastName = QStringLiteral("Popescu");
    in.firstName = QStringLiteral("Ion");
    in.country = QStringLiteral("Romania");
    in.county = QStringLiteral("Bucuresti - S2");
    in.birth = QDate(2010, 9, 15);
    in.sex = QStringLiteral("Masculin");
    in.town = QStringLiteral("Bucuresti");
    in.role = QStringLiteral("Student");
    in.school = QStringLiteral("Liceul Nr. 1  ");
    in.classNumber = QStringLiteral("9");
    in.classLetter = QStringLiteral("B");
    in.organization = QStringLiteral("NA");
    return in;
}
} // namespace

TEST(SignupForm, ChecksStopAtTheFirstFailure)
{
    using Change = std::function<void(SignupForm::Input &)>;
    // One refusal covers every user problem: a blank, a "^" and, in edit mode, an empty user.
    const char *badUser = "The username should contain only alphanumerical characters (no spaces allowed)...";
    const struct {
        const char *what;
        Change change;
        const char *refusal;
    } rows[] = {
        { "terms", [](auto &in) { in.agreed = false; },
            "To create an account you must agree with the terms and "
            "conditions of Kestrel TV service..." },
        { "new: blank in user", [](auto &in) { in.user = QStringLiteral("ion pop"); }, badUser },
        { "new: ^ in user", [](auto &in) { in.user = QStringLiteral("ion^"); }, badUser },
        { "edit: empty user",
            [](auto &in) {
                // With newMode false, an empty user gives the invalid-username refusal, not a
                // missing-user one.
                in.newMode = false;
                in.user.clear();
            },
            badUser },
        { "e-mail", [](auto &in) { in.email.clear(); }, "E-Mail address missing..." },
        { "password", [](auto &in) { in.password.clear(); }, "Password missing..." },
        { "repeat", [](auto &in) { in.repeat = QStringLiteral("x"); }, "Passwords do not match..." },
        { "password with |", [](auto &in) { in.password = in.repeat = QStringLiteral("a|b"); },
            "The password may not contain the characters ^ and |..." },
        { "last name", [](auto &in) { in.lastName.clear(); }, "Name missing..." },
        { "first name", [](auto &in) { in.firstName.clear(); }, "Surname missing..." },
        { "country", [](auto &in) { in.country.clear(); }, "Please select the country..." },
        { "county", [](auto &in) { in.county.clear(); }, "Please select the county..." },
        { "sex", [](auto &in) { in.sex.clear(); }, "Please select gender..." },
        { "role", [](auto &in) { in.role.clear(); }, "Choose your role..." },
        { "school", [](auto &in) { in.school.clear(); }, "Choose your school..." },
        { "class letter", [](auto &in) { in.classLetter.clear(); }, "Choose your class..." },
        { "organization", [](auto &in) { in.organization.clear(); }, "Choose your organization..." },
    };
    for (const auto &row : rows) {
        SignupForm::Input in = student();
        row.change(in);
        // Only the refusal is compared here; the fields are not checked.
        EXPECT_EQ(SignupForm::check(in).refusal, QString::fromLatin1(row.refusal)) << row.what;
    }
}

TEST(SignupForm, ATeacherWhoDirectsTheSchoolSendsNoClass)
{
    // A teacher starts with both boxes enabled. Ticking School Director disables Class Master and
    // the class, and sets the class choice to NA.
    SignupForm::Controls c = SignupForm::chooseRole(QStringLiteral("Teacher"), {});
    EXPECT_TRUE(c.masterEnabled);
    EXPECT_TRUE(c.directorEnabled);
    c = SignupForm::toggleSchoolDirector(true, c);
    EXPECT_FALSE(c.masterEnabled);
    EXPECT_FALSE(c.classEnabled);
    EXPECT_EQ(c.classes, SignupForm::Choice::NA);

    SignupForm::Input in = student();
    in.role = QStringLiteral("Teacher");
    in.classNumber = in.classLetter = QStringLiteral("NA");
    in.classMaster = c.master;
    in.schoolDirector = c.director;
    const SignupForm::Outcome out = SignupForm::check(in);
    ASSERT_TRUE(out.refusal.isEmpty()) << out.refusal.toStdString();
    // In this worked text, "nerd" marks a new signup and the class goes out as number and letter
    // joined by a blank ("NA NA"). Class Master then goes out as "0" and School Director as "-1",
    // the same true value parseBool reads, followed by the organization NA and a trailing "^".
    EXPECT_EQ(SignupForm::request(true, out.fields).text(),
        QStringLiteral("nerdion^ion@example.com^pw1^Popescu^Ion^Romania^Bucuresti - S2^15_9_2010^Masculin^"
                       "Bucuresti^Teacher^Liceul Nr. 1^NA NA^0^-1^NA^"));
    in.newMode = false;
    // Edit mode uses the "ner2" prefix.
    EXPECT_TRUE(SignupForm::request(false, SignupForm::check(in).fields).text().startsWith(u"ner2ion^"));
}

TEST(SignupForm, RoleAndCheckBoxRules)
{
    using C = SignupForm::Choice;
    // Each role starts with both boxes ticked; the row states which controls are enabled and what
    // each choice becomes.
    const struct {
        const char *role;
        bool school, classes, master, director, organization;
        C schoolChoice, classChoice, organizationChoice;
    } rows[] = {
        { "Student", true, true, false, false, false, C::Nothing, C::Nothing, C::NA },
        { "Family", true, true, false, false, false, C::Nothing, C::Nothing, C::NA },
        // A teacher starts with neither box ticked: the class waits for "Class Master".
        { "Teacher", true, false, true, true, false, C::Nothing, C::NA, C::NA },
        { "Inspector", false, false, false, false, false, C::NA, C::NA, C::NA },
        { "Other", false, false, false, false, true, C::NA, C::NA, C::Nothing },
    };
    for (const auto &row : rows) {
        SignupForm::Controls start;
        start.master = start.director = true;
        const SignupForm::Controls c = SignupForm::chooseRole(QString::fromLatin1(row.role), start);
        EXPECT_EQ(c.schoolEnabled, row.school) << row.role;
        EXPECT_EQ(c.classEnabled, row.classes) << row.role;
        EXPECT_EQ(c.masterEnabled, row.master) << row.role;
        EXPECT_EQ(c.directorEnabled, row.director) << row.role;
        EXPECT_EQ(c.organizationEnabled, row.organization) << row.role;
        EXPECT_EQ(c.school, row.schoolChoice) << row.role;
        EXPECT_EQ(c.classes, row.classChoice) << row.role;
        EXPECT_EQ(c.organization, row.organizationChoice) << row.role;
        // For Inspector and Other the ticks are not checked; for every other role, choosing it
        // clears both ticks.
        if (QLatin1String(row.role) != QLatin1String("Inspector")
            && QLatin1String(row.role) != QLatin1String("Other")) {
            EXPECT_FALSE(c.master) << row.role;
            EXPECT_FALSE(c.director) << row.role;
        }
    }
    SignupForm::Controls teacher = SignupForm::chooseRole(QStringLiteral("Teacher"), {});
    teacher.classes = C::Keep;
    // Ticking Class Master while the class is Keep enables the class, disables School Director and
    // turns Keep into NothingIfNA.
    const SignupForm::Controls master = SignupForm::toggleClassMaster(true, teacher);
    EXPECT_TRUE(master.classEnabled);
    EXPECT_FALSE(master.directorEnabled);
    EXPECT_EQ(master.classes, C::NothingIfNA);
    const SignupForm::Controls undirected
        = SignupForm::toggleSchoolDirector(false, SignupForm::toggleSchoolDirector(true, teacher));
    EXPECT_TRUE(undirected.masterEnabled);
    EXPECT_TRUE(undirected.directorEnabled);
    EXPECT_FALSE(undirected.classEnabled) << "Class Master is unticked, so the class stays NA";
}

TEST(SignupForm, SchoolsAndTheirTrailingBlanks)
{
    // A school list is read line by line with CRLF endings, and "NA" is added at the end. An
    // answer without a line break gives NA alone, so text after the last break is not taken as a
    // school.
    const struct {
        const char *answer;
        QStringList list;
    } lists[] = {
        { "Liceul Nr. 1\r\nScoala 5\r\n",
            { QStringLiteral("Liceul Nr. 1"), QStringLiteral("Scoala 5"), QStringLiteral("NA") } },
        { "Liceul Nr. 1", { QStringLiteral("NA") } },
        { "", { QStringLiteral("NA") } },
    };
    for (const auto &row : lists)
        EXPECT_EQ(SignupForm::schoolList(QString::fromLatin1(row.answer)), row.list) << row.answer;
    const struct {
        // trimSchool drops trailing blanks and a trailing CR, keeps a leading blank, and leaves an
        // empty name empty.
        const char *school, *sent;
    } trims[] = { { "Scoala 5", "Scoala 5" }, { "Scoala 5  ", "Scoala 5" }, { "Scoala 5 \r", "Scoala 5" },
        { " 5", " 5" }, { "", "" } };
    for (const auto &row : trims)
        EXPECT_EQ(SignupForm::trimSchool(QString::fromLatin1(row.school)), QString::fromLatin1(row.sent))
            << row.school;
}

TEST(ProfileAnswer, FieldsFromTheFrontAndTheRest)
{
    // An answer is split at "^" into count fields, and the last field takes everything left with
    // its "^" kept. When the parts run short, the final part still lands in the last field: "a^b"
    // gives a, nothing, b, and a bare message such as "n/a temporarily" fills only the last field.
    const struct {
        const char *answer;
        int count;
        QVector<std::optional<QString>> fields;
    } rows[] = {
        { "a^b^c", 3, { u"a"_s, u"b"_s, u"c"_s } },
        { "a^b^c^d", 3, { u"a"_s, u"b"_s, u"c^d"_s } }, // the rest keeps its "^"
        { "a^b", 3, { u"a"_s, std::nullopt, u"b"_s } },
        { "n/a temporarily", 3, { std::nullopt, std::nullopt, u"n/a temporarily"_s } },
        { "^^", 3, { u""_s, u""_s, u""_s } },
    };
    for (const auto &row : rows) {
        const ProfileAnswer answer(QString::fromLatin1(row.answer), row.count);
        for (int i = 0; i < row.count; ++i)
            EXPECT_EQ(answer.field(i), row.fields[i]) << row.answer << " field " << i;
    }

    // A profile answer with the ordinary field count. FoundOut, its last field, keeps its inner
    // "^".
    const ProfileAnswer ordinary(
        QStringLiteral("ann@example.com^optional^Romania^CLUJ^Dej^31_13_1990^female^graduated college^"
                       "500 - 999 EUR^a friend^of mine"),
        ProfileAnswer::OrdinaryFieldCount);
    EXPECT_EQ(ordinary.field(ProfileAnswer::Town), u"Dej"_s);
    EXPECT_EQ(ordinary.field(ProfileAnswer::FoundOut), u"a friend^of mine"_s);
    // findEntry returns the position of the answer's text in a list, so the expected 14 and 1 tie
    // this answer to the current order of the lists.
    EXPECT_EQ(ProfileAnswer::findEntry(AccountLists::counties(), *ordinary.field(ProfileAnswer::County)), 14);
    EXPECT_EQ(ProfileAnswer::findEntry(AccountLists::genders(), *ordinary.field(ProfileAnswer::Gender)), 1);
    // 31_13_1990 has no month 13, so parseDate gives an invalid date.
    EXPECT_FALSE(ProfileAnswer::parseDate(*ordinary.field(ProfileAnswer::BirthDate)).isValid()) << "month 13";

    const ProfileAnswer education(
        QStringLiteral(
            "ion@example.com^Popescu^Ion^Romania^Bucuresti - S2^15_9_2010^Masculin^Bucuresti^Teacher^"
            "Liceul Nr. 1^9 B^-1^false^CLUB Antreprenoriat Scolar"),
        ProfileAnswer::EducationFieldCount);
    EXPECT_EQ(ProfileAnswer::findEntry(
                  AccountLists::organizations(), *education.field(ProfileAnswer::Organization)),
        4);
    EXPECT_EQ(ProfileAnswer::findEntry(AccountLists::roles(), *education.field(ProfileAnswer::Role)), 1);
    // The education answer stores the two ticks as "-1" and "false", and parseBool reads both.
    EXPECT_EQ(ProfileAnswer::parseBool(*education.field(ProfileAnswer::ClassMaster)), true);
    EXPECT_EQ(ProfileAnswer::parseBool(*education.field(ProfileAnswer::SchoolDirector)), false);
    EXPECT_EQ(education.field(ProfileAnswer::Class), u"9 B"_s);
}

TEST(ProfileAnswer, DatesAndBooleans)
{
    const struct {
        const char *text;
        // parseDate wants exactly three numeric parts joined by "_" in day_month_year order. It
        // accepts leading zeros and refuses dates the calendar lacks, such as 30_2_1990.
        QDate date;
    } dates[] = { { "3_4_1990", QDate(1990, 4, 3) }, { "03_04_1990", QDate(1990, 4, 3) }, { "3-4-1990", {} },
        { "3_4", {} }, { "3_4_1990_1", {} }, { "x_4_1990", {} }, { "30_2_1990", {} }, { "", {} } };
    for (const auto &row : dates)
        EXPECT_EQ(ProfileAnswer::parseDate(QString::fromLatin1(row.text)), row.date) << row.text;
    const struct {
        const char *text;
        // parseBool takes "-1" and "True" as true and "0" and "false" as false. It gives no value
        // for "1", an empty text or "yes".
        std::optional<bool> value;
    } flags[] = { { "-1", true }, { "0", false }, { "True", true }, { "false", false }, { "1", std::nullopt },
        { "", std::nullopt }, { "yes", std::nullopt } };
    for (const auto &row : flags)
        EXPECT_EQ(ProfileAnswer::parseBool(QString::fromLatin1(row.text)), row.value) << row.text;
}

TEST(PasswordChange, ChecksAndRequests)
{
    // Each row gives the user, the previous, new and repeat passwords, the expected refusal and,
    // when the change is sent, the request text.
    const struct {
        const char *user, *previous, *next, *repeat;
        const char *refusal;
        const char *text;
    } rows[] = {
        { "ann", "", "b", "b", "Previous password missing...", nullptr },
        { "ann", "a", "", "b", "New password missing...", nullptr },
        { "ann", "a", "b", "", "Repeat password missing...", nullptr },
        { "ann", "a", "b", "c", "Passwords do not match...", nullptr },
        { "ann", "a", "b_c", "b_c", "The new password may not contain the characters _ ^ |...", nullptr },
        { "ann", "a", "b^c", "b^c", "The new password may not contain the characters _ ^ |...", nullptr },
        { "ann", "a", "b|c", "b|c", "The new password may not contain the characters _ ^ |...", nullptr },
        { "ann_b", "a", "b", "b",
            "This password can not be changed here: the user name or the previous password contains one of "
            "the "
            "characters _ ^ |...",
            nullptr },
        { "ann", "old pw", "new.pw", "new.pw", nullptr, "chpaann_old pw_new.pw" },
    };
    // The checks run in order: missing fields, then a mismatch, then a "_", "^" or "|" in the new
    // password, then those characters in the user name or previous password. "_" joins the request
    // fields, as in "chpaann_old pw_new.pw", where a blank and a dot pass.
    for (const auto &row : rows) {
        const PasswordChange::Request r
            = PasswordChange::change(QString::fromLatin1(row.user), QString::fromLatin1(row.previous),
                QString::fromLatin1(row.next), QString::fromLatin1(row.repeat));
        EXPECT_EQ(r.refusal, row.refusal ? QString::fromLatin1(row.refusal) : QString()) << row.next;
        if (row.text) {
            EXPECT_EQ(r.command.text(), QString::fromLatin1(row.text));
            // maskedText must not contain the new password.
            EXPECT_FALSE(r.command.maskedText().contains(QStringLiteral("new.pw")));
        }
    }
    EXPECT_EQ(PasswordChange::recover(QString()).refusal, QStringLiteral("E-Mail address missing..."));
    // Recovery sends "recv" followed by the e-mail.
    EXPECT_EQ(PasswordChange::recover(QStringLiteral("demo@example.com")).command.text(),
        QStringLiteral("recvdemo@example.com"));

    const struct {
        const char *answer;
        bool changed, endsSession, known;
    } answers[] = {
        { "The password was successfully changed!", true, false, true },
        { "Password was successfully changed!", true, true, false },
        { "The previous password is incorrect...", false, false, true },
        { "The username is not in the database...", false, false, true },
        { "password was successfully changed!", false, false, false },
    };
    // Only "The password was successfully changed!" is a known change answer. The shorter
    // "Password was successfully changed!" also counts as changed and ends the session, and the
    // lower-case form counts as neither.
    for (const auto &row : answers) {
        const QString answer = QString::fromLatin1(row.answer);
        EXPECT_EQ(PasswordChange::changed(answer), row.changed) << row.answer;
        EXPECT_EQ(PasswordChange::endsSession(answer), row.endsSession) << row.answer;
        EXPECT_EQ(PasswordChange::isKnownChangeAnswer(answer), row.known) << row.answer;
    }
}

TEST(PasswordChange, TheStoredCredentialsTakeTheNewPassword)
{
    const CredentialStore credentials(nullptr); // no keyring: the scrambled form in the file
    const struct {
        // The stored account, the account whose password changed, and the password expected in the
        // settings afterwards.
        const char *storedUser, *storedPassword, *changedUser;
        const char *afterwards;
    } rows[] = {
        { "ann", "old", "ann", "new" }, { "bob", "old", "ann", "old" }, // another account's password stays
        { "ann", "", "ann", "" }, // a password that was not remembered is not remembered now
    };
    for (const auto &row : rows) {
        // A fresh folder per row keeps one row's settings out of the next.
        TempDir dir;
        const SettingsStore store(dir.path());
        SettingsEditor editor = store.edit();
        credentials.write(
            editor, QString::fromLatin1(row.storedUser), QString::fromLatin1(row.storedPassword));
        ASSERT_TRUE(store.save(editor));
        // storeNewPassword is expected to report success even when the stored password stays as it
        // was, as in the rows for another account or an empty password.
        EXPECT_TRUE(PasswordChange::storeNewPassword(
            dir.path(), credentials, QString::fromLatin1(row.changedUser), QStringLiteral("new")));
        EXPECT_EQ(credentials.readPassword(store.read()), QString::fromLatin1(row.afterwards))
            << row.storedUser;
    }
}

namespace {
// A fake transport: each request succeeds with status 200 and the body answer gives for its URL,
// and the URLs are kept in order so the test can count requests.
struct AnsweringServer : HttpTransport {
    std::function<QByteArray(const QString &)> answer;
    QStringList urls;
    HttpResult get(const QByteArray &url) override
    {
        urls.append(QString::fromUtf8(url));
        return { true, 200, answer(QString::fromUtf8(url)), {} };
    }
};
} // namespace

TEST(PartnerNetwork, TheSwitchHappensOncePerAttempt)
{
    NetworkTables networks;
    const QString velmar = networks.GetServer(QStringLiteral("velmar"));
    const QString omnira = networks.GetServer(QStringLiteral("omnira"));
    const QString norwin = networks.GetServer(QStringLiteral("tessel"));
    // Only the full maintenance text asks for a switch; "Due" alone is an ordinary answer.
    const QByteArray due = "Due to maintenance, please use the partner network...";
    // Each row gives the starting network, the server's answers, the number of requests, the
    // network base ends on and the answer returned.
    const struct {
        const char *what;
        QString start;
        std::function<QByteArray(const QString &)> answer;
        int requests;
        QString end;
        const char *result;
    } rows[] = {
        { "both ask for the other", velmar, [&](const QString &) { return due; }, 2, omnira,
            due.constData() },
        { "omnira sends to velmar", omnira,
            [&](const QString &url) { return url.startsWith(omnira) ? due : QByteArray("ok"); }, 2, velmar,
            "ok" },
        { "no partner", norwin, [&](const QString &) { return due; }, 1, norwin, due.constData() },
        { "\"Due\" alone is an answer", velmar, [](const QString &) { return QByteArray("Due"); }, 1, velmar,
            "Due" },
        { "ok at once", velmar, [](const QString &) { return QByteArray("ok"); }, 1, velmar, "ok" },
    };
    for (const auto &row : rows) {
        AnsweringServer server;
        server.answer = row.answer;
        CommandChannel channel(server);
        QString base = row.start;
        // base is updated to the network asked last, and a partner that also asks for a switch is
        // not left again. So the first row makes two requests, ends on omnira and returns the
        // maintenance text, while tessel, which has no partner, is asked once.
        const CommandResult result = PartnerNetwork::send(
            channel, networks, base, Command(QStringLiteral("newua"), u'^').arg(u"x"_s));
        EXPECT_EQ(server.urls.size(), row.requests) << row.what;
        EXPECT_EQ(base, row.end) << row.what;
        EXPECT_EQ(result.answer, QString::fromLatin1(row.result)) << row.what;
    }
}
