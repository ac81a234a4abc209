/*
 * Builds the recovery and password-change commands after checking their input, and classifies the
 * server's answers to them. Each builder returns either a refusal text with an empty command, or
 * an empty refusal with a ready command, so callers send only when the refusal is empty. After an
 * accepted change, storeNewPassword carries the new password into saved credentials, but only
 * where a password was already kept.
 */
#include "PasswordChange.h"

#include "app/Catalogue.h"
#include "app/CredentialStore.h"
#include "app/SettingsStore.h"

namespace {
// These recovery answers count as known. oneOf compares against them exactly and case-sensitively.
const char *const kRecoverAnswers[] = {
    "A message containing the account data was sent to your e-mail address...",
    "The e-mail address is not in the database...",
    "An error occured while sending the message to your e-mail account...",
};
const char *const kChangeAnswers[] = {
    "The password was successfully changed!",
    "The previous password is incorrect...",
    "The username is not in the database...",
};
// These are the two success texts: kChanged is compared as written, while kChangedEndsSession is
// compared only after GetLang translates it in endsSession.
const QString kChanged = QStringLiteral("The password was successfully changed!");
const QString kChangedEndsSession = QStringLiteral("Password was successfully changed!");

// The array-reference parameter accepts only a table of exactly three entries; any other size
// fails to compile.
bool oneOf(const QString &answer, const char *const (&known)[3])
{
    for (const char *text : known) {
        if (answer == QLatin1String(text))
            return true;
    }
    return false;
}
} // namespace

PasswordChange::Request PasswordChange::recover(const QString &email)
{
    // This is the only check, so any non-empty text is sent as the address.
    if (email.isEmpty())
        return { QStringLiteral("E-Mail address missing..."), Command(QString()) };
    return { {}, Command(QStringLiteral("recv")).arg(email).personal() };
}

PasswordChange::Request PasswordChange::change(
    const QString &user, const QString &previous, const QString &next, const QString &repeat)
{
    auto refuse = [](const char *text) { return Request { QString::fromLatin1(text), Command(QString()) }; };
    // The checks run in order and the first failure wins. For example, with both new fields empty
    // the caller gets "New password missing...", not a mismatch.
    if (previous.isEmpty())
        return refuse("Previous password missing...");
    if (next.isEmpty())
        return refuse("New password missing...");
    if (repeat.isEmpty())
        return refuse("Repeat password missing...");
    if (next != repeat)
        return refuse("Passwords do not match...");
    // "_" separates the fields of this command; "^" and "|" those of the sign-in
    // and of most others, so a new password holding one could never be used.
    for (const QChar c : { u'_', u'^', u'|' }) {
        if (next.contains(c))
            return refuse("The new password may not contain the characters _ ^ |...");
        if (user.contains(c) || previous.contains(c))
            return refuse("This password can not be changed here: the user name or the previous password "
                          "contains one of the characters _ ^ |...");
    }
    // The loop above has kept "_", this command's separator, out of every field joined here.
    return { {}, Command(QStringLiteral("chpa"), u'_').arg(user).secret(previous).secret(next).personal() };
}

bool PasswordChange::isKnownRecoverAnswer(const QString &answer)
{
    return oneOf(answer, kRecoverAnswers);
}

bool PasswordChange::isKnownChangeAnswer(const QString &answer)
{
    return oneOf(answer, kChangeAnswers);
}

bool PasswordChange::changed(const QString &answer)
{
    // The session-ending answer also counts as a successful change.
    return answer == kChanged || endsSession(answer);
}

bool PasswordChange::endsSession(const QString &answer)
{
    // The text is translated on each call, so the comparison follows the language current at that
    // moment.
    return answer == GetLang(kChangedEndsSession);
}

bool PasswordChange::storeNewPassword(const QString &dataFolder, const CredentialStore &credentials,
    const QString &user, const QString &password)
{
    const SettingsStore store(dataFolder);
    const SettingsView settings = store.read();
    // Only credentials that are kept get the new password; a user who did not
    // let the client remember the password still types it.
    if (settings.get(Keys::user) != user || credentials.readPassword(settings).isEmpty())
        return true;
    SettingsEditor editor = store.edit();
    credentials.write(editor, user, password);
    // The result of save is the only way this method returns false.
    return store.save(editor);
}
