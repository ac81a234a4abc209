#pragma once

#include "SecretStore.h"

// The desktop's Secret Service keyring (GNOME Keyring, KWallet), through libsecret.
// Items carry the attribute "user"; their label names the client and the user.
class LibsecretStore final : public SecretStore
{
public:
    bool isAvailable() override;
    std::optional<QString> lookup(const QString &user) override;
    bool store(const QString &user, const QString &password) override;
    bool remove(const QString &user) override;

private:
    std::optional<bool> m_available;
};
