#pragma once

#include "protocol/Command.h"

#include <QString>

class CredentialStore;

// Password Admin without widgets: recovering the account data by e-mail
// ("recv") and changing the password ("chpa").
class PasswordChange {
public:
    struct Request {
        QString refusal; // English text to show; empty when the command may be sent
        Command command { QString() };
    };

    static Request recover(const QString &email);
    // `user` is the login window's user name.
    static Request change(
        const QString &user, const QString &previous, const QString &next, const QString &repeat);

    static bool isKnownRecoverAnswer(const QString &answer);
    static bool isKnownChangeAnswer(const QString &answer);
    // The server took the new password: either of its success texts.
    static bool changed(const QString &answer);
    // Only the translation of "Password was successfully changed!" ends the session.
    static bool endsSession(const QString &answer);

    // After a change the stored credentials of `user`, when the settings in
    // `dataFolder` keep that user's password, carry the new password, so that the next
    // automatic log-on works. False when the settings could not be written.
    static bool storeNewPassword(const QString &dataFolder, const CredentialStore &credentials,
        const QString &user, const QString &password);
};
