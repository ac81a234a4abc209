/*
 * Holds the Sign-up window's rules without widgets. check refuses or yields the sixteen fields of
 * a "nerd" or "ner2" request, and request joins them with "^". schoolList and trimSchool shape the
 * "scho" school list. chooseRole and the two toggle functions turn a role or a check-box click
 * into a new Controls value for the window to apply. They take the current Controls by value and
 * return an altered copy, so they can chain: a teacher role runs toggleSchoolDirector, which in
 * turn runs toggleClassMaster.
 */
#include "SignupForm.h"

#include "AccountLists.h"
#include "RegistrationForm.h"

namespace {
// Unlike the Registration set, this one starts with a blank, so any space in a user name is
// refused.
const QString kUserNameForbidden = QStringLiteral(" /\\^$#@&*|");
} // namespace

SignupForm::Outcome SignupForm::check(const Input &in)
{
    auto refuse = [](const char *text) { return Outcome { QString::fromLatin1(text), {} }; };
    if (!in.agreed)
        return refuse(
            "To create an account you must agree with the terms and conditions of Kestrel TV service...");
    // Bad when empty or holding any forbidden character, a blank included.
    bool badUser = in.user.isEmpty();
    for (const QChar c : kUserNameForbidden)
        badUser = badUser || in.user.contains(c);
    // Checked in both modes: a new name with a separator would shift every field after it.
    if (badUser)
        return refuse("The username should contain only alphanumerical characters (no spaces allowed)...");
    if (const char *refusal = in.credentialRefusal())
        return refuse(refusal);
    if (in.lastName.isEmpty())
        return refuse("Name missing...");
    if (in.firstName.isEmpty())
        return refuse("Surname missing...");
    // Only these four texts are searched for "^"; the user name cannot hold it after the test
    // above.
    for (const QString *text : { &in.email, &in.lastName, &in.firstName, &in.town }) {
        if (text->contains(u'^'))
            return refuse("Please do not use the character ^...");
    }
    if (in.country.isEmpty())
        return refuse("Please select the country...");
    if (in.county.isEmpty())
        return refuse("Please select the county...");
    if (in.sex.isEmpty())
        return refuse("Please select gender...");
    if (in.role.isEmpty())
        return refuse("Choose your role...");
    if (in.school.isEmpty())
        return refuse("Choose your school...");
    // A class needs both a number and a letter.
    if (in.classNumber.isEmpty() || in.classLetter.isEmpty())
        return refuse("Choose your class...");
    if (in.organization.isEmpty())
        return refuse("Choose your organization...");
    // A ticked box is sent as "-1" and an unticked one as "0".
    auto flag = [](bool ticked) { return ticked ? QStringLiteral("-1") : QStringLiteral("0"); };
    // The birth date is in dateText form (e.g. "3_4_1990"), the school has its end blanks trimmed,
    // and the class is number, blank, letter, e.g. "9 B".
    return { {},
        { in.user, in.email, in.password, in.lastName, in.firstName, in.country, in.county,
            RegistrationForm::dateText(in.birth), in.sex, in.town, in.role, trimSchool(in.school),
            in.classNumber + u' ' + in.classLetter, flag(in.classMaster), flag(in.schoolDirector),
            in.organization } };
}

Command SignupForm::request(bool newMode, const QStringList &fields)
{
    // Same framing as RegistrationForm::request: "^" between fields, and index 2, the password,
    // through secret.
    Command command(newMode ? QStringLiteral("nerd") : QStringLiteral("ner2"), u'^');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i == 2)
            command.secret(fields[i]);
        else
            command.arg(fields[i]);
    }
    // The organization is followed by "^" too.
    return command.arg(QString()).personal();
}

QString SignupForm::trimSchool(QString school)
{
    // The server's list lines end in CR LF, and some in blanks before them: the
    // blanks before a line's last character go, and the CR (which the list here
    // has already dropped) with them.
    if (school.endsWith(u'\r'))
        school.chop(1);
    // Example: "School 5  \r" loses the CR, then both blanks, giving "School 5".
    while (school.endsWith(u' '))
        school.chop(1);
    return school;
}

QStringList SignupForm::schoolList(const QString &answer)
{
    // Splits on LF and drops each line's CR, so CR LF and bare LF answers give the same lines.
    QStringList lines = answer.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Trailing empty lines go before counting. "A\r\nB\r\n" gives ["A","B"]; a single remaining
    // line, or an empty answer, leaves no schools.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() <= 1)
        lines.clear();
    // NA always ends the list, which is why the window picks the last entry for the school's NA.
    lines.append(AccountLists::kNA);
    return lines;
}

SignupForm::Controls SignupForm::chooseRole(const QString &role, Controls c)
{
    // Student, Family and Teacher open school and class with nothing selected and put the
    // organization at NA; only a teacher gets the two check boxes, both unticked.
    if (role == u"Student" || role == u"Family" || role == u"Teacher") {
        c.schoolEnabled = c.classEnabled = true;
        c.school = c.classes = Choice::Nothing;
        const bool teacher = role == u"Teacher";
        c.masterEnabled = c.directorEnabled = teacher;
        c.master = c.director = false;
        c.organizationEnabled = false;
        c.organization = Choice::NA;
        // Trace for a teacher: director off reopens class and master, then
        // toggleClassMaster(false) disables class at NA and enables director. Class ends closed at
        // NA, with both boxes open and unticked.
        if (teacher)
            c = toggleSchoolDirector(false, c);
        return c;
    }
    // Inspector and Other close school and class at NA and lock both boxes; only Other opens the
    // organization with nothing selected. Any other role text returns the controls unchanged.
    if (role == u"Inspector" || role == u"Other") {
        c.schoolEnabled = c.classEnabled = false;
        c.school = c.classes = Choice::NA;
        c.masterEnabled = c.directorEnabled = false;
        const bool other = role == u"Other";
        c.organizationEnabled = other;
        c.organization = other ? Choice::Nothing : Choice::NA;
    }
    return c;
}

SignupForm::Controls SignupForm::toggleClassMaster(bool ticked, Controls c)
{
    // Ticking master locks the director box and opens class, clearing an NA choice; unticking
    // reopens director and sets class to NA.
    c.master = ticked;
    if (ticked) {
        c.directorEnabled = false;
        c.classEnabled = true;
        c.classes = Choice::NothingIfNA;
    } else {
        c.directorEnabled = true;
        c.classEnabled = false;
        c.classes = Choice::NA;
    }
    return c;
}

SignupForm::Controls SignupForm::toggleSchoolDirector(bool ticked, Controls c)
{
    // Ticking director closes class at NA and unticks and locks master. Unticking reopens master
    // and class, then reapplies the current master state, so with master unticked class ends
    // disabled at NA again.
    c.director = ticked;
    if (ticked) {
        c.classEnabled = false;
        c.classes = Choice::NA;
        c.master = false;
        c.masterEnabled = false;
        return c;
    }
    c.classEnabled = true;
    c.classes = Choice::Nothing;
    c.masterEnabled = true;
    return toggleClassMaster(c.master, c);
}

SignupForm::Answer SignupForm::classify(const QString &answer)
{
    // Only this one server text is a known refusal here; any other text, an empty one included, is
    // Other.
    if (answer == u"ok")
        return Answer::Ok;
    if (answer == u"Password is incorrect...")
        return Answer::KnownRefusal;
    return Answer::Other;
}
