#pragma once

#include "SettingsStore.h"

class SecretStore;

// The stored user name and password of the login window.
// With a keyring the password lives there and "pass" is left empty; without
// one "pass" holds the scrambled form that every version of the client reads.
class CredentialStore
{
public:
    explicit CredentialStore(SecretStore *keyring);

    // The password to put into the login window for the stored user.
    QString readPassword(const SettingsView &settings) const;
    // Sets "user" and "pass" on the editor and, with a keyring, keeps the
    // password there. Returns false when the keyring refused it (the
    // scrambled form is written instead).
    bool write(SettingsEditor &editor, const QString &user, const QString &password) const;

private:
    SecretStore *m_keyring;
};
