#include "CredentialStore.h"

#include "PasswordScrambler.h"
#include "SecretStore.h"

CredentialStore::CredentialStore(SecretStore *keyring) : m_keyring(keyring) {}

QString CredentialStore::readPassword(const SettingsView &settings) const
{
    // A value in the file is the newest: it was written when no keyring answered,
    // or by an older client. Older clients may also have stored it in clear.
    const QString stored = settings.get(Keys::pass);
    if (!stored.isEmpty()) {
        const QString decoded = PasswordScrambler::Decode(stored);
        return decoded.isEmpty() ? stored : decoded;
    }
    const QString user = settings.get(Keys::user);
    if (user.isEmpty() || !m_keyring || !m_keyring->isAvailable())
        return {};
    return m_keyring->lookup(user).value_or(QString());
}

bool CredentialStore::write(SettingsEditor &editor, const QString &user,
                            const QString &password) const
{
    editor.set(Keys::user, user);
    if (m_keyring && m_keyring->isAvailable() && !user.isEmpty()) {
        const bool kept = password.isEmpty() ? m_keyring->remove(user)
                                             : m_keyring->store(user, password);
        if (kept) {
            editor.set(Keys::pass, QString());
            return true;
        }
        editor.set(Keys::pass, PasswordScrambler::Encode(password));
        return false;
    }
    editor.set(Keys::pass, PasswordScrambler::Encode(password));
    return true;
}
