#pragma once

#include "SecretStore.h"

#include <memory>

// The libsecret keyring, loaded from the keyring module when first asked.
class LazySecretStore final : public SecretStore
{
public:
    LazySecretStore();
    ~LazySecretStore() override;

    bool isAvailable() override;
    std::optional<QString> lookup(const QString &user) override;
    bool store(const QString &user, const QString &password) override;
    bool remove(const QString &user) override;

private:
    SecretStore *keyring();

    std::unique_ptr<SecretStore> m_store;
    bool m_failed = false;
};
