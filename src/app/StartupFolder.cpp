/*
 * Prepares the data folder under the documents folder in a fixed order and reads the settings a
 * start needs, returning everything in a Result instead of showing anything. run() makes the
 * folder, moves in a settings file from the program folder, creates "thumbs", clears what an
 * update left, writes missing embedded files, then reads the settings. The pause callback lets the
 * caller decide how the one-second waits are spent.
 */
#include "StartupFolder.h"

#include "AppInfo.h"
#include "AtomicFile.h"
#include "CredentialStore.h"
#include "DiagnosticLog.h"
#include "EmbeddedFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString StartupFolder::GetMyDocuments()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString StartupFolder::dataFolderIn(const QString &documents)
{
    // The trailing slash lets callers append names directly, as in dataFolder + "thumbs".
    return QDir(documents).filePath(AppInfo::kDataFolderName) + u'/';
}

void StartupFolder::migrateSettings(const QString &programFolder, const QString &dataFolder,
                                    const Pause &pause)
{
    const QString old = QDir(programFolder).filePath(QString::fromLatin1(SettingsStore::kFileName));
    QFile file(old);
    // A settings file that is absent or cannot be opened is left alone, and nothing is reported.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (!AtomicFile::writePrivate(dataFolder + QString::fromLatin1(SettingsStore::kFileName), bytes))
        return; // the old file stays where it is and is tried again next time
    pause(1000);
    QFile::remove(old);
}

void StartupFolder::cleanUpAfterUpdate(const QString &dataFolder, const Pause &pause)
{
    const QString updater = dataFolder + AppInfo::kUpdaterFileName;
    // Nothing is removed unless the updater file is present.
    if (!QFile::exists(updater))
        return;
    // Removing the catalogue makes the new version write its own.
    QFile::remove(updater);
    QFile::remove(dataFolder + QStringLiteral("kestreltv.lng"));
    pause(1000);
}

StartupFolder::Result StartupFolder::run(const QString &documents, const QString &programFolder,
                                         const CredentialStore &credentials, const Pause &pause)
{
    Result result;
    const QString dataFolder = dataFolderIn(documents);
    // A fresh account may have no documents folder yet; it is made with ours.
    if (documents.isEmpty() || !QDir().mkpath(dataFolder)) {
        result.error = QStringLiteral("Could not find MyDocuments folder location.");
        return result;
    }
    result.dataFolder = dataFolder;

    migrateSettings(programFolder, dataFolder, pause);
    QDir().mkpath(dataFolder + QStringLiteral("thumbs"));
    cleanUpAfterUpdate(dataFolder, pause);
    const QStringList written = EmbeddedFiles::writeMissing(dataFolder);
    if (!written.isEmpty())
        DiagnosticLog::write(QStringLiteral("startup"), QStringLiteral("wrote ") + written.join(u", "));

    const SettingsStore store(dataFolder);
    const SettingsView settings = store.read(&result.settingsError);
    // With an unreadable settings file the start-up keys keep Result's defaults, such as autologin
    // true, and no credentials are read.
    if (!result.settingsError.isEmpty())
        return result;
    result.language = settings.get(Keys::language);
    result.mainserver = settings.get(Keys::mainserver);
    result.nodns = settings.get(Keys::nodns);
    result.autologin = settings.get(Keys::autologin);
    if (result.autologin) {
        result.user = settings.get(Keys::user);
        result.password = credentials.readPassword(settings);
        // Both user and password must be non-empty; a saved user with no stored password still
        // leaves autoLogon false.
        result.autoLogon = !result.user.isEmpty() && !result.password.isEmpty();
    }
    return result;
}
