#pragma once

#include "SettingsStore.h"

#include <QString>
#include <functional>

class CredentialStore;

// The start-up work on the data folder, in its order: create the folder, move
// in a settings file left in the program folder, create "thumbs", clean up
// after an update, write out missing embedded files, and read the start-up
// settings. No window is involved; the login window applies the result.
class StartupFolder
{
public:
    using Pause = std::function<void(int)>;

    struct Result
    {
        QString dataFolder;        // with a trailing "/"; empty when none could be made
        QString error;             // shown to the user when dataFolder is empty
        QString settingsError;     // the settings file exists but could not be read
        QString language;
        QString mainserver;
        bool nodns = false;
        bool autologin = true;
        QString user;              // filled only when autologin is on
        QString password;
        // Both fields filled by automatic log-on: the login window presses
        // Logon itself once its start-up timer fires.
        bool autoLogon = false;
    };

    // The user's documents folder, as the desktop's user-dirs name it.
    static QString GetMyDocuments();
    static QString dataFolderIn(const QString &documents);

    static Result run(const QString &documents, const QString &programFolder,
                      const CredentialStore &credentials, const Pause &pause);

    static void migrateSettings(const QString &programFolder, const QString &dataFolder,
                                const Pause &pause);
    static void cleanUpAfterUpdate(const QString &dataFolder, const Pause &pause);
};
