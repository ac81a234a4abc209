#pragma once

#include <QString>
#include <optional>

// Where the account password is kept when the desktop offers a keyring.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // True when a keyring answers on this desktop session.
    virtual bool isAvailable() = 0;
    virtual std::optional<QString> lookup(const QString &user) = 0;
    virtual bool store(const QString &user, const QString &password) = 0;
    virtual bool remove(const QString &user) = 0;
};
