/*
 * Keeps passwords in the desktop's Secret Service keyring through libsecret, one item per user
 * name, matched by the schema's single "user" attribute. isAvailable probes the service once and
 * caches the answer in m_available. lookup, store and remove each check it first and fail plainly
 * (nullopt or false) while no keyring is reachable. Each call converts the user name to UTF-8 and
 * frees any GError or returned secret itself; the exported factory at the end returns a new heap
 * store.
 */
#include "LibsecretStore.h"

#include <libsecret/secret.h>

namespace {

const SecretSchema *schema()
{
    // Static, so the pointer handed to libsecret stays valid for the program's life; the attribute
    // list ends with a null-named entry, as libsecret requires.
    static const SecretSchema s = {
        "org.kestreltv.Password",
        SECRET_SCHEMA_NONE,
        {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

} // namespace

bool LibsecretStore::isAvailable()
{
    if (m_available)
        return *m_available;
    // Without a session bus GLib would try to launch one of its own; a keyring
    // is then certainly not there.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        m_available = false;
        return false;
    }
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // A service returned together with an error still counts as unavailable. Only the first call
    // pays for this round trip, since later calls return the cached value.
    m_available = service != nullptr && error == nullptr;
    if (error)
        g_error_free(error);
    if (service)
        g_object_unref(service);
    return *m_available;
}

std::optional<QString> LibsecretStore::lookup(const QString &user)
{
    if (!isAvailable())
        return std::nullopt;
    GError *error = nullptr;
    const QByteArray name = user.toUtf8();
    gchar *secret = secret_password_lookup_sync(schema(), nullptr, &error, "user", name.constData(),
                                                nullptr);
    // Both a lookup error and a missing item give nullopt.
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!secret)
        return std::nullopt;
    QString result = QString::fromUtf8(secret);
    secret_password_free(secret);
    return result;
}

bool LibsecretStore::store(const QString &user, const QString &password)
{
    if (!isAvailable())
        return false;
    GError *error = nullptr;
    const QByteArray name = user.toUtf8();
    const QByteArray label = "Kestrel TV password for " + name;
    const QByteArray secret = password.toUtf8();
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                   label.constData(), secret.constData(), nullptr,
                                                   &error, "user", name.constData(), nullptr);
    if (error)
        g_error_free(error);
    // Success needs both the returned flag and no error.
    return ok && !error;
}

bool LibsecretStore::remove(const QString &user)
{
    if (!isAvailable())
        return false;
    GError *error = nullptr;
    const QByteArray name = user.toUtf8();
    // Success is judged only by the absence of an error, so removing a user with no stored item
    // still returns true.
    secret_password_clear_sync(schema(), nullptr, &error, "user", name.constData(), nullptr);
    const bool ok = error == nullptr;
    if (error)
        g_error_free(error);
    return ok;
}

// Made by the client through the keyring module (see LazySecretStore).
extern "C" Q_DECL_EXPORT SecretStore *ktvCreateSecretStore()
{
    return new LibsecretStore;
}
