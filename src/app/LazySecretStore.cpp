/*
 * Loads the keyring module only when a method first needs it. keyring() creates the store once and
 * caches it, or marks failure so the load is never retried. Each public method forwards to that
 * store and answers false or no value when it is absent.
 */
#include "LazySecretStore.h"

#include "DiagnosticLog.h"
#include "ModuleLoader.h"

LazySecretStore::LazySecretStore() = default;
LazySecretStore::~LazySecretStore() = default;

SecretStore *LazySecretStore::keyring()
{
    // After a missing session bus or module, later calls return null at once.
    if (!m_store && !m_failed) {
        // Without a session bus there is no keyring: no need to load anything.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            m_failed = true;
            return nullptr;
        }
        QString error;
        m_store = createFromModule<SecretStore>(moduleFolder() + QStringLiteral("ktvkeyring.so"),
                                                "ktvCreateSecretStore", &error);
        if (!m_store) {
            m_failed = true;
            DiagnosticLog::write(QStringLiteral("keyring"), QStringLiteral("not loaded: ") + error);
        }
    }
    return m_store.get();
}

bool LazySecretStore::isAvailable()
{
    SecretStore *k = keyring();
    // A loaded store can still report itself unavailable.
    return k && k->isAvailable();
}

std::optional<QString> LazySecretStore::lookup(const QString &user)
{
    SecretStore *k = keyring();
    return k ? k->lookup(user) : std::nullopt;
}

bool LazySecretStore::store(const QString &user, const QString &password)
{
    SecretStore *k = keyring();
    return k && k->store(user, password);
}

bool LazySecretStore::remove(const QString &user)
{
    SecretStore *k = keyring();
    return k && k->remove(user);
}
