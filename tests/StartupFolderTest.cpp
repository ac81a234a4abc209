/*
 * Tests StartupFolder::run and CredentialStore. StartupFolder::run prepares the per-user data
 * folder under a documents path from embedded files, moves a settings file over from the program
 * folder, and reads the stored logon. CredentialStore chooses between a keyring and the settings
 * file for the password. The fixture runs against two temporary folders and an in-memory
 * SecretStore. It also records every pause the startup asks for, which shows whether a migration
 * or update step ran.
 */
#include "app/AppInfo.h"
#include "app/CredentialStore.h"
#include "app/EmbeddedFiles.h"
#include "app/PasswordScrambler.h"
#include "app/SecretStore.h"
#include "app/StartupFolder.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// A keyring that lives in memory, with a switch for a desktop without one.
class MemoryKeyring : public SecretStore
{
public:
    // Clear it to act as a desktop without a keyring. isAvailable reports it, and CredentialStore
    // then keeps the password in the file.
    bool available = true;
    // Makes store fail without saving anything, while lookup and remove keep working.
    bool refuses = false;
    QMap<QString, QString> items;

    bool isAvailable() override { return available; }
    std::optional<QString> lookup(const QString &user) override
    {
        // An unknown user gives nullopt, whereas an empty stored password is still returned as a
        // value.
        return items.contains(user) ? std::optional(items[user]) : std::nullopt;
    }
    bool store(const QString &user, const QString &password) override
    {
        if (refuses)
            return false;
        items[user] = password;
        return true;
    }
    bool remove(const QString &user) override
    {
        items.remove(user);
        return true;
    }
};

class StartupFolderTest : public ::testing::Test
{
protected:
    // Each call runs the whole startup again on the same folders, so a test can call it twice to
    // see what a second launch changes.
    StartupFolder::Result start()
    {
        return StartupFolder::run(documents.path(), program.path(), credentials,
                                  [this](int ms) { pauses.append(ms); });
    }
    // Builds a path inside the data folder that StartupFolder derives from the documents path.
    QString data(const QString &name) const { return StartupFolder::dataFolderIn(documents.path()) + name; }
    QByteArray readData(const QString &name) const
    {
        QFile f(data(name));
        // A missing file fails to open and reads as empty bytes, and the byte comparisons then
        // catch that.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void writeSettings(const QByteArray &bytes)
    {
        documents.write(QStringLiteral("Kestrel TV/kestreltv.ini"), bytes);
    }

    TempDir documents;
    TempDir program;
    MemoryKeyring keyring;
    // Declared after keyring, so it is built with a pointer to a keyring that already exists.
    CredentialStore credentials{&keyring};
    QList<int> pauses;
};

} // namespace

// A first run writes each embedded data file unchanged into the documents path's own subfolder.
TEST_F(StartupFolderTest, WritesEveryEmbeddedFileByteForByte)
{
    const StartupFolder::Result result = start();
    ASSERT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.dataFolder, documents.path() + QStringLiteral("Kestrel TV/"));
    for (const auto &file : EmbeddedFiles::dataFolderFiles()) {
        const QByteArray embedded = EmbeddedFiles::contents(file.resource);
        ASSERT_FALSE(embedded.isEmpty()) << file.resource.toStdString();
        EXPECT_EQ(readData(file.target), embedded) << file.target.toStdString();
    }
    EXPECT_TRUE(readData(QStringLiteral("profile1.prx")).contains("name=\"Kestrel TV Go Live Profile 1\""));
    EXPECT_TRUE(readData(QStringLiteral("welcome.mp3")).size() > 1000);
    EXPECT_TRUE(pauses.isEmpty()) << "no migration and no update: no pause";
}

// A second run puts back deleted embedded files, including one in a subfolder, but leaves an
// existing catalogue file as it was edited.
TEST_F(StartupFolderTest, RestoresDeletedFilesAndKeepsEditedOnes)
{
    start();
    QFile::remove(data(QStringLiteral("welcome.mp3")));
    QFile::remove(data(QStringLiteral("thumbs/default.bmp")));
    documents.write(QStringLiteral("Kestrel TV/kestreltv.lng"), "[Romanian]\r\nRecording=Mine\r\n");
    start();
    EXPECT_EQ(readData(QStringLiteral("welcome.mp3")), EmbeddedFiles::contents(QStringLiteral("welcome")));
    EXPECT_EQ(readData(QStringLiteral("thumbs/default.bmp")), EmbeddedFiles::contents(QStringLiteral("default")));
    EXPECT_EQ(readData(QStringLiteral("kestreltv.lng")), QByteArray("[Romanian]\r\nRecording=Mine\r\n"));
}

// An updater file left in the data folder marks an update. The next run deletes it, overwrites the
// edited catalogue with the embedded one and pauses once for 1000 ms.
TEST_F(StartupFolderTest, AfterAnUpdateTheCatalogueIsReplaced)
{
    start();
    documents.write(QStringLiteral("Kestrel TV/kestreltv.lng"), "[Romanian]\r\nRecording=Mine\r\n");
    documents.write(QStringLiteral("Kestrel TV/") + AppInfo::kUpdaterFileName, "old updater");
    start();
    EXPECT_FALSE(QFile::exists(data(AppInfo::kUpdaterFileName)));
    EXPECT_EQ(readData(QStringLiteral("kestreltv.lng")), EmbeddedFiles::contents(QStringLiteral("lang")));
    EXPECT_EQ(pauses, QList<int>{1000});
}

// When both folders hold a settings file, the program folder's copy wins and its language is read.
// The copy is then removed from the program folder, and the run pauses once.
TEST_F(StartupFolderTest, MovesASettingsFileFromTheProgramFolderOverTheOne)
{
    writeSettings("[General]\r\nlanguage=French\r\n");
    program.write(QStringLiteral("kestreltv.ini"), "[General]\r\nlanguage=Romanian\r\n");
    const StartupFolder::Result result = start();
    EXPECT_EQ(result.language, QStringLiteral("Romanian"));
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("kestreltv.ini"))));
    EXPECT_EQ(pauses, QList<int>{1000});
}

// Each row rewrites the settings file and reruns startup. Any %1 becomes the scrambled form of the
// password, which the run must decode back.
TEST_F(StartupFolderTest, AutomaticLogOnNeedsBothStoredCredentials)
{
    const struct
    {
        const char *ini;
        const char *user, *password;
        bool autoLogon;
    } rows[] = {
        {"[Login]\r\nuser=alice\r\npass=%1\r\n", "alice", "s3cret", true},
        // A password stored in clear by an older version is used as it stands.
        {"[Login]\r\nuser=alice\r\npass=clear\r\n", "alice", "clear", true},
        {"[Login]\r\nuser=alice\r\npass=\r\n", "alice", "", false},
        {"[General]\r\nautologin=0\r\n[Login]\r\nuser=alice\r\npass=clear\r\n", "", "", false},
        {"[General]\r\nlanguage=French\r\n", "", "", false},
    };
    // Automatic logon needs both a user and a non-empty password. With autologin=0 the user and
    // password come back empty, and so they do when there is no Login section.
    for (const auto &row : rows) {
        writeSettings(QString::fromLatin1(row.ini)
                          .replace(QStringLiteral("%1"), PasswordScrambler::Encode(QStringLiteral("s3cret")))
                          .toLatin1());
        const StartupFolder::Result result = start();
        EXPECT_EQ(result.user, QString::fromLatin1(row.user)) << row.ini;
        EXPECT_EQ(result.password, QString::fromLatin1(row.password)) << row.ini;
        EXPECT_EQ(result.autoLogon, row.autoLogon) << row.ini;
    }
}

// A documents path where the folder cannot be made gives an empty data folder and a fixed error
// text.
TEST_F(StartupFolderTest, NoDocumentsFolderIsReported)
{
    const StartupFolder::Result result =
        StartupFolder::run(QStringLiteral("/proc/no-such-folder"), program.path(), credentials, [](int) {});
    EXPECT_TRUE(result.dataFolder.isEmpty());
    EXPECT_EQ(result.error, QStringLiteral("Could not find MyDocuments folder location."));
}

// Takes one settings folder through keyring changes. With a keyring, the file's pass value stays
// empty and the keyring holds the password; without one, the file holds the scrambled value.
TEST(CredentialStore, KeepsThePasswordInTheKeyringWhenThereIsOne)
{
    TempDir dir;
    const SettingsStore store(dir.path());
    MemoryKeyring keyring;
    const CredentialStore credentials(&keyring);

    SettingsEditor editor = store.edit();
    EXPECT_TRUE(credentials.write(editor, QStringLiteral("alice"), QStringLiteral("s3cret")));
    store.save(editor);
    EXPECT_EQ(store.read().get(Keys::pass), QString()) << "no secret in the file";
    EXPECT_EQ(keyring.items.value(QStringLiteral("alice")), QStringLiteral("s3cret"));
    EXPECT_EQ(credentials.readPassword(store.read()), QStringLiteral("s3cret"));

    // Without a keyring the file carries the scrambled form an older client reads.
    keyring.available = false;
    editor = store.edit();
    credentials.write(editor, QStringLiteral("alice"), QStringLiteral("n3w"));
    store.save(editor);
    EXPECT_EQ(store.read().get(Keys::pass), PasswordScrambler::Encode(QStringLiteral("n3w")));
    EXPECT_EQ(credentials.readPassword(store.read()), QStringLiteral("n3w"));

    // Back on a desktop with a keyring, the newer value in the file wins and
    // moves into the keyring at the next save.
    keyring.available = true;
    EXPECT_EQ(credentials.readPassword(store.read()), QStringLiteral("n3w"));
    editor = store.edit();
    credentials.write(editor, QStringLiteral("alice"), QStringLiteral("n3w"));
    store.save(editor);
    EXPECT_EQ(store.read().get(Keys::pass), QString());
    EXPECT_EQ(keyring.items.value(QStringLiteral("alice")), QStringLiteral("n3w"));

    // A keyring that refuses falls back to the file.
    keyring.refuses = true;
    editor = store.edit();
    // write reports failure when the keyring refuses, yet the editor still holds the scrambled
    // password, so saving it would keep the password in the file.
    EXPECT_FALSE(credentials.write(editor, QStringLiteral("bob"), QStringLiteral("pw")));
    EXPECT_EQ(PasswordScrambler::Decode(editor.document().value(u"Login", u"pass").value_or(QString())),
              QStringLiteral("pw"));
}
