#pragma once

#include <QString>

// What the Registration and Sign-up forms both ask for: the agreement and the
// account's name, e-mail and password, typed twice for a new account.
struct AccountInput {
    bool newMode = true;
    bool agreed = false;
    QString user;
    QString email;
    QString password;
    QString repeat;

    // The e-mail and password checks both forms make, in this order, after
    // their own user-name check: the English refusal of the first that
    // fails, or nullptr.
    const char *credentialRefusal() const;
};
