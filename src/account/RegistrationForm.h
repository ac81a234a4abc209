#pragma once

#include "AccountInput.h"
#include "SaveAnswer.h"
#include "protocol/Command.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The checks, gap filling and request of the Registration window ("newua"
// for a new account, "newue" for an edit), with no widget: the window hands
// over what its controls hold and shows what comes back.
class RegistrationForm {
public:
    struct Input : AccountInput {
        QString mobile;
        QString country; // the chosen item's text; empty when none is chosen
        QString county;
        QString town;
        QDate birth;
        QString studies;
        QString income;
        QString gender;
        QString foundOut;
    };

    struct Outcome {
        QString refusal; // English text to show; empty when the form may be sent
        QStringList fields; // the twelve request fields, in request order
    };

    // Runs the checks in order and stops at the first that fails.
    static Outcome check(const Input &input, const QDate &today);
    static Command request(bool newMode, const QStringList &fields);

    // "3_4_1990": day, month, year without leading zeros.
    static QString dateText(const QDate &date);
    // A user name the server can store and every command can carry.
    static bool validUserName(const QString &user);

    using Answer = SaveAnswer;
    static Answer classify(const QString &answer);
};
