/*
 * Turns the Registration window's control texts into either an English refusal or the twelve
 * fields of a "newua" or "newue" request, then builds that request and sorts the server's answer.
 * check runs its tests in a fixed order and returns at the first failure, so only one refusal is
 * shown at a time. The field list it returns is what request expects, with the password third so
 * request can hand it to secret. In new mode empty choices are filled with the not-specified
 * entry, while an edit refuses them.
 */
#include "RegistrationForm.h"

#include "AccountLists.h"

namespace {
// Each of these would end a field early in one command or another ("^" in the
// registration and sign-in commands, "|" between user name and password).
const QString kUserNameForbidden = QStringLiteral("/\\^$#@&*|");

// True as soon as any one character of `characters` occurs in `text`; an empty `characters` gives
// false.
bool containsAny(const QString &text, const QString &characters)
{
    for (const QChar c : characters) {
        if (text.contains(c))
            return true;
    }
    return false;
}

// A combo box choice counts as unset when nothing is selected (empty text) or when the
// not-specified entry is selected.
bool unset(const QString &choice)
{
    return choice.isEmpty() || choice == AccountLists::kNotSpecified;
}

// Server answers that classify treats as refusals worded for the user; only an exact match of the
// whole answer counts.
const char *const kKnownRefusals[] = {
    "Please use only letters and digits...",
    "This username is already present in the database...",
    "Incorrect e-mail address...",
    "This e-mail address is already present in the database...",
    "incorrect password...",
};
} // namespace

// QString::arg inserts each number without padding, so 3 April 1990 gives "3_4_1990".
QString RegistrationForm::dateText(const QDate &date)
{
    return QStringLiteral("%1_%2_%3").arg(date.day()).arg(date.month()).arg(date.year());
}

// Refuses an empty name, a name that is exactly one blank, or one holding any forbidden character;
// a blank among other characters passes here, so "a b" is valid.
bool RegistrationForm::validUserName(const QString &user)
{
    return !(user.isEmpty() || user == u" " || containsAny(user, kUserNameForbidden));
}

RegistrationForm::Outcome RegistrationForm::check(const Input &in, const QDate &today)
{
    // A refusal never carries fields, so a caller tells the outcomes apart by whether refusal is
    // empty.
    auto refuse = [](const char *text) { return Outcome { QString::fromLatin1(text), {} }; };
    if (!in.agreed)
        return refuse(
            "To create an account you must agree with the terms and conditions of Kestrel TV service...");
    // A new user name is checked as an edited one: the server would store a
    // name that later commands cannot carry.
    if (in.user.isEmpty() || in.user == u" ")
        return refuse("Username missing...");
    if (containsAny(in.user, kUserNameForbidden))
        return refuse("Invalid username...");
    // A non-null text from the inherited credential check becomes the refusal.
    if (const char *refusal = in.credentialRefusal())
        return refuse(refusal);
    // Only these four free-text fields are searched for "^"; the user name is already covered by
    // the forbidden set.
    for (const QString *text : { &in.email, &in.mobile, &in.town, &in.foundOut }) {
        if (text->contains(u'^'))
            return refuse("Please do not use the character ^...");
    }

    const QString home = AccountLists::homeCountry();
    // An empty mobile box is sent as "optional", the same text prepareNew puts into it.
    QString mobile = in.mobile.isEmpty() ? QStringLiteral("optional") : in.mobile;
    QString country = in.country;
    QString county = in.county;
    QString town = in.town;
    QDate birth = in.birth;
    QString studies = in.studies;
    QString income = in.income;
    QString gender = in.gender;
    if (in.newMode) {
        for (QString *choice : { &country, &county, &gender, &studies, &income }) {
            if (choice->isEmpty())
                *choice = AccountLists::kNotSpecified;
        }
        if (country == home && county == AccountLists::kOtherCountry)
            return refuse("Combination country-county is not valid...");
        if (town.isEmpty())
            town = AccountLists::kNotSpecified;
        // A birth year equal to today's year means the date edit was left at today, so new mode
        // sends 1 January 1900; the edit branch refuses both that year and 1900.
        if (birth.year() == today.year())
            birth = QDate(1900, 1, 1);
    } else {
        if (unset(country))
            return refuse("Please select the country...");
        if (unset(county))
            return refuse("Please select the county...");
        if (country == home && county == AccountLists::kOtherCountry)
            return refuse("Combination country-county is not valid...");
        // The text "mobile" is refused as a town, alongside the empty and not-specified texts.
        if (town.isEmpty() || town == AccountLists::kNotSpecified || town == u"mobile")
            return refuse("Town is missing...");
        if (birth.year() == today.year() || birth.year() == 1900)
            return refuse("Please select the date of birth...");
        if (unset(gender))
            return refuse("Please select gender...");
        if (unset(studies))
            return refuse("Please select the studies...");
        if (unset(income))
            return refuse("Please select the income...");
    }
    // An empty found-out box is sent as "none". Field order: user, e-mail, password, mobile,
    // country, county, town, birth date, studies, income, gender, found-out.
    const QString foundOut = in.foundOut.isEmpty() ? QStringLiteral("none") : in.foundOut;
    return { {},
        { in.user, in.email, in.password, mobile, country, county, town, dateText(birth), studies, income,
            gender, foundOut } };
}

Command RegistrationForm::request(bool newMode, const QStringList &fields)
{
    // Fields are separated by "^"; index 2, the password, goes through secret instead of arg.
    Command command(newMode ? QStringLiteral("newua") : QStringLiteral("newue"), u'^');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i == 2)
            command.secret(fields[i]);
        else
            command.arg(fields[i]);
    }
    // Every field is followed by "^", and the request ends with one blank.
    return command.arg(QStringLiteral(" ")).personal();
}

// Exactly "ok" means stored; a listed refusal is KnownRefusal; any other text, an empty answer
// included, is Other.
RegistrationForm::Answer RegistrationForm::classify(const QString &answer)
{
    if (answer == u"ok")
        return Answer::Ok;
    for (const char *known : kKnownRefusals) {
        if (answer == QLatin1String(known))
            return Answer::KnownRefusal;
    }
    return Answer::Other;
}
