/*
 * Checks LibsecretStore and CredentialStore against a running keyring. A written password lands in
 * the keyring while the settings file and its pass key stay without it, reading goes back through
 * the keyring, and writing an empty password removes the item. The second test shows that without
 * a session bus address the store reports no keyring.
 */
#include "app/CredentialStore.h"
#include "app/LibsecretStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// Runs against a real keyring (see with-keyring.sh).
TEST(Keyring, ThePasswordGoesToTheKeyringAndNotToTheFile)
{
    LibsecretStore keyring;
    ASSERT_TRUE(keyring.isAvailable());

    TempDir dir;
    const SettingsStore store(dir.path());
    const CredentialStore credentials(&keyring);
    SettingsEditor editor = store.edit();
    ASSERT_TRUE(credentials.write(editor, QStringLiteral("alice"), QString::fromUtf8("s3cr€t |^")));
    ASSERT_TRUE(store.save(editor));

    // Searches the raw file for the password's first characters, so no encoded copy of the whole
    // text could pass the check.
    EXPECT_FALSE(dir.read(QStringLiteral("kestreltv.ini")).contains("s3cr"));
    EXPECT_EQ(store.read().get(Keys::pass), QString());
    EXPECT_EQ(credentials.readPassword(store.read()), QString::fromUtf8("s3cr€t |^"));
    // A user never stored gives nullopt, not an empty string.
    EXPECT_EQ(keyring.lookup(QStringLiteral("bob")), std::nullopt);

    // Saving an empty password removes the item.
    editor = store.edit();
    // The editor is fetched again because the earlier one was already saved.
    ASSERT_TRUE(credentials.write(editor, QStringLiteral("alice"), QString()));
    EXPECT_EQ(keyring.lookup(QStringLiteral("alice")), std::nullopt);
}

TEST(Keyring, NoSessionBusMeansNoKeyring)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    LibsecretStore keyring;
    // EXPECT rather than ASSERT, so a failure still reaches the line that puts the address back
    // for later tests.
    EXPECT_FALSE(keyring.isAvailable());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}
