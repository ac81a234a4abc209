/*
 * Tests the settings layer from the bottom up. IniDocument reads and writes INI bytes while
 * keeping every line it does not touch. SettingsStore reads the file in a data folder into a typed
 * SettingsView and saves a SettingsEditor back. A store reads through read(), and a change is made
 * by calling edit(), setting keys and passing the editor to save(). The later tests check the file
 * modes that saving, migration and the diagnostic log leave, that a file which cannot be read is
 * never overwritten, and that killing a save partway leaves either the old file or the new one
 * whole.
 */
#include "app/SettingsStore.h"

#include "app/DiagnosticLog.h"
#include "app/IniDocument.h"
#include "app/StartupFolder.h"
#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(IniDocument, ReadsTheWindowsDialect)
{
    // Sections and keys match regardless of case, spaces around keys and values are trimmed, and
    // CR LF or LF both end a line.
    const IniDocument doc = IniDocument::fromBytes(
        "; a comment\r\n"
        "[General]\r\n"
        "  Language = Romanian  \r\n"
        "language=French\r\n"          // the first of two keys wins
        "quoted=\"  spaced  \"\r\n"     // one pair of quotes is removed
        "half=\"open\r\n"
        "novalue\r\n"
        "\r\n"
        "[general]\r\n"
        "other=ignored\r\n"             // only the first section of a name is read
        "[Login]\n"                     // LF-only lines load too
        "user=al=ice\n");               // the value runs to the end of the line
    EXPECT_EQ(doc.value(u"GENERAL", u"language"), QStringLiteral("Romanian"));
    // Only the outer pair of quotes is removed; the spaces inside stay.
    EXPECT_EQ(doc.value(u"General", u"quoted"), QStringLiteral("  spaced  "));
    // An unclosed quote stays part of the value.
    EXPECT_EQ(doc.value(u"General", u"half"), QStringLiteral("\"open"));
    EXPECT_EQ(doc.value(u"General", u"other"), std::nullopt);
    // A line without = yields no key.
    EXPECT_EQ(doc.value(u"General", u"novalue"), std::nullopt);
    EXPECT_EQ(doc.value(u"Login", u"user"), QStringLiteral("al=ice"));
    EXPECT_EQ(doc.value(u"Missing", u"user"), std::nullopt);
}

TEST(IniDocument, WritesInPlaceAndKeepsEverythingElse)
{
    IniDocument doc = IniDocument::fromBytes("; keep me\r\n[General]\r\nLanguage=English\r\n"
                                             "unknown=1\r\n\r\n[Login]\r\nuser=bob\r\n");
    // An existing key is rewritten in place with the spelling passed in, here the lowercase
    // language.
    doc.setValue(QStringLiteral("General"), QStringLiteral("language"), QStringLiteral("French"));
    // A new key goes at the end of its section, before the blank line that led to the next
    // section.
    doc.setValue(QStringLiteral("General"), QStringLiteral("sound"), QStringLiteral("500"));
    // An unknown section is appended at the end of the file, and each CR and LF in a value becomes
    // a space, giving two spaces here.
    doc.setValue(QStringLiteral("VOIP"), QStringLiteral("mic"), QStringLiteral("line\r\nbreak"));
    EXPECT_EQ(doc.toBytes(), QByteArray("; keep me\r\n[General]\r\nlanguage=French\r\nunknown=1\r\n"
                                        "sound=500\r\n\r\n[Login]\r\nuser=bob\r\n"
                                        "[VOIP]\r\nmic=line  break\r\n"));
}

TEST(IniDocument, ReadsLatin1WhenTheBytesAreNotUtf8)
{
    // The byte e7 alone is not valid UTF-8, so the whole file is read as Latin-1, where it is ç.
    const IniDocument doc = IniDocument::fromBytes("[Login]\r\nuser=Fran\xe7ois\r\n");
    EXPECT_EQ(doc.value(u"Login", u"user"), QString::fromUtf8("François"));
}

TEST(SettingsStore, AbsentFileAndKeysGiveDefaults)
{
    TempDir dir;
    // No settings file exists, so every key gives its built-in default, typed by the key as bool,
    // int or string.
    const SettingsView settings = SettingsStore(dir.path()).read();
    EXPECT_TRUE(settings.get(Keys::autologin));
    EXPECT_FALSE(settings.get(Keys::nodns));
    EXPECT_EQ(settings.get(Keys::bitrate2), 1);
    EXPECT_EQ(settings.get(Keys::sound), 10000);
    EXPECT_EQ(settings.get(Keys::videocapture), -1);
    EXPECT_EQ(settings.get(Keys::secbuffer), QStringLiteral("5"));
    EXPECT_EQ(settings.get(Keys::parentalcontrolpas), QString::fromLatin1(Keys::kDefaultParentalCode));
    // The recordings default is path() with recordings appended.
    EXPECT_EQ(settings.get(Keys::recordingpath2), dir.path() + QStringLiteral("recordings"));
    EXPECT_EQ(settings.get(Keys::language), QString());
}

TEST(SettingsStore, BooleansAreAnyNonZeroNumber)
{
    TempDir dir;
    // Booleans are read as integers, true when non-zero; a value that is not a number falls back
    // to the key's default, and spaces around a number are trimmed.
    dir.write(QStringLiteral("kestreltv.ini"),
              "[General]\r\nautologin=0\r\nnodns=7\r\nosd=yes\r\nminimized=-1\r\nsound=abc\r\n"
              "bitrate2= 2 \r\n");
    const SettingsView settings = SettingsStore(dir.path()).read();
    EXPECT_FALSE(settings.get(Keys::autologin));
    EXPECT_TRUE(settings.get(Keys::nodns));
    EXPECT_FALSE(settings.get(Keys::osd)); // not a number: the default
    EXPECT_TRUE(settings.get(Keys::minimized));
    EXPECT_EQ(settings.get(Keys::sound), 10000);
    EXPECT_EQ(settings.get(Keys::bitrate2), 2);
}

TEST(SettingsStore, SaveRoundTripsTypedValuesAndKeepsOtherKeys)
{
    TempDir dir;
    dir.write(QStringLiteral("kestreltv.ini"), "[General]\r\nnodns=1\r\ncustom=kept\r\n");
    const SettingsStore store(dir.path());
    SettingsEditor editor = store.edit();
    editor.set(Keys::language, QStringLiteral("Romanian"));
    editor.set(Keys::autologin, false);
    editor.set(Keys::width, 970);
    editor.set(Keys::recordingpath2, QStringLiteral("/media/recordings"));
    editor.set(Keys::mic, QStringLiteral("USB Mic"));
    ASSERT_TRUE(store.save(editor));

    // Existing lines and unknown keys stay. New General keys follow in the order set, with false
    // written as 0, and mic goes to a new VOIP section.
    EXPECT_EQ(dir.read(QStringLiteral("kestreltv.ini")),
              QByteArray("[General]\r\nnodns=1\r\ncustom=kept\r\nlanguage=Romanian\r\nautologin=0\r\n"
                         "width=970\r\nrecordingpath2=/media/recordings\r\n[VOIP]\r\nmic=USB Mic\r\n"));
    const SettingsView back = store.read();
    EXPECT_EQ(back.get(Keys::language), QStringLiteral("Romanian"));
    EXPECT_FALSE(back.get(Keys::autologin));
    EXPECT_TRUE(back.get(Keys::nodns));
    EXPECT_EQ(back.get(Keys::width), 970);
    EXPECT_EQ(back.get(Keys::recordingpath2), QStringLiteral("/media/recordings"));
}

// The settings file holds the user name, the scrambled password and the
// remote PIN, the log names accounts and callers: both are the owner's alone,
// however they come to exist and whatever mode an older file had.
TEST(SettingsStore, FilesWithSecretsAreTheOwnersAlone)
{
    // With umask 022 a plain create would give 0644, so 0600 must come from the code under test;
    // the old mask is restored at the end.
    const mode_t oldMask = ::umask(022);
    const auto saveSettings = [](const TempDir &data) {
        const SettingsStore store(data.path());
        SettingsEditor editor = store.edit();
        editor.set(Keys::remotepin, QStringLiteral("4321"));
        return store.save(editor);
    };
    // Success means the settings file has left the program folder.
    const auto moveSettings = [](const TempDir &data) {
        TempDir program;
        program.write(QStringLiteral("kestreltv.ini"), "[General]\r\nremotepin=4321\r\n");
        // The callback ignores its int argument.
        StartupFolder::migrateSettings(program.path(), data.path(), [](int) {});
        return !QFile::exists(program.file(QStringLiteral("kestreltv.ini")));
    };
    const auto openLog = [](const TempDir &data) {
        const bool opened = DiagnosticLog::open(data.file(QStringLiteral("client.log")));
        DiagnosticLog::close();
        return opened;
    };
    const struct {
        const char *what;
        const char *file;
        bool earlierFile; // one of mode 0644 is there before
        std::function<bool(const TempDir &)> make;
    } cases[] = {
        { "settings saved", "kestreltv.ini", false, saveSettings },
        { "settings saved over an older file", "kestreltv.ini", true, saveSettings },
        { "settings moved from the program folder", "kestreltv.ini", false, moveSettings },
        { "settings moved over an older file", "kestreltv.ini", true, moveSettings },
        { "log created", "client.log", false, openLog },
        { "log opened that an earlier run left", "client.log", true, openLog },
    };
    for (const auto &c : cases) {
        TempDir data;
        const QString path = data.file(QString::fromLatin1(c.file));
        // An earlier file is set to 0644, so these cases also show that an existing mode gets
        // narrowed.
        if (c.earlierFile) {
            data.write(QString::fromLatin1(c.file), "[General]\r\n");
            ::chmod(QFile::encodeName(path).constData(), 0644);
        }
        ASSERT_TRUE(c.make(data)) << c.what;
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << c.what;
        // Only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.what;
    }
    ::umask(oldMask);
}

TEST(SettingsStore, AnUnreadableFileIsNeverReplaced)
{
    TempDir dir;
    // A folder in the file's place cannot be read, whoever runs the test.
    QDir().mkpath(dir.file(QStringLiteral("kestreltv.ini")));
    dir.write(QStringLiteral("kestreltv.ini/keep"), "user data");
    const SettingsStore store(dir.path());
    QString error;
    // read() reports an error because the path is a folder.
    store.read(&error);
    EXPECT_FALSE(error.isEmpty());
    SettingsEditor editor = store.edit();
    editor.set(Keys::sound, 1);
    // save() fails, and the file inside the folder keeps its bytes.
    EXPECT_FALSE(store.save(editor));
    EXPECT_EQ(dir.read(QStringLiteral("kestreltv.ini/keep")), QByteArray("user data"));
}

// Kills a process in the middle of saving a large settings file, many times,
// at different moments: the file on disk must always be the old one or the
// new one, whole.
TEST(SettingsStore, ACrashDuringSaveLeavesTheOldFileIntact)
{
    TempDir dir;
    const SettingsStore store(dir.path());
    SettingsEditor first = store.edit();
    first.set(Keys::language, QStringLiteral("French"));
    ASSERT_TRUE(store.save(first));
    const QByteArray oldBytes = dir.read(QStringLiteral("kestreltv.ini"));

    SettingsEditor big = store.edit();
    big.set(Keys::language, QStringLiteral("Romanian"));
    // A value of 20*1024*1024 characters makes the save long enough for the kills to land while it
    // writes.
    big.set(Keys::channel, QString(20 * 1024 * 1024, u'c'));
    // These are the exact bytes a finished save writes, to compare with what each kill leaves.
    const QByteArray newBytes = big.document().toBytes();

    // How long a whole save takes here, so that the kills spread over it.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(store.save(big));
    // The measured time, with a floor of one millisecond, spaces the kills over up to twice the
    // save's length.
    const qint64 saveUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
    // Puts the old file back before the kill loop.
    ASSERT_TRUE(store.save(first));

    int sawOld = 0;
    int sawNew = 0;
    for (int attempt = 0; attempt <= 24; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves and leaves through _exit, skipping atexit handlers and the test
        // framework's teardown.
        if (child == 0) {
            store.save(big);
            _exit(0);
        }
        usleep(useconds_t(saveUs * attempt / 12)); // from before the write to well after it
        // SIGKILL gives the child no chance to finish or clean up, and waitpid reaps it before the
        // file is read.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const QByteArray now = dir.read(QStringLiteral("kestreltv.ini"));
        // Any other content, such as a partly written file, fails the test.
        ASSERT_TRUE(now == oldBytes || now == newBytes)
            << "attempt " << attempt << ": a file of " << now.size() << " bytes";
        if (now == oldBytes) {
            ++sawOld;
        } else {
            ++sawNew;
            ASSERT_TRUE(store.save(first)); // the next attempt starts from the old file again
        }
    }
    // This only checks that the loop ran; how many kills land before or after the write depends on
    // timing.
    EXPECT_GT(sawOld + sawNew, 0);
}
