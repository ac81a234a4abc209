#pragma once

#include "protocol/Command.h"

#include <QString>

// The commands of test authoring. "credentials" below is user "|" password;
// the numbered variants follow the EDU mode ("test" none, "sondaj" 2,
// "concurs" 3, "curs" 4, "magazin" 5).
namespace AuthoringRequest {

// "" for tests, "2".."5" for the other modes.
QString modeNumber(const QString &mode);

// "ntst"/"nts2".. + credentials + "|" + name: register a new entry.
Command registerNew(const QString &mode, const QString &user, const QString &password, const QString &name);
// "edst"/"eds2".. + credentials + "|" + identifier + "|" + name: re-register a changed one.
Command registerChange(const QString &mode, const QString &user, const QString &password,
    const QString &identifier, const QString &name);
// "mdst" + credentials + "|" + identifier + "|" + title: may the user change it ("ok").
Command mayModify(
    const QString &user, const QString &password, const QString &identifier, const QString &title);
// "clrs" + credentials + "|" + identifier + "|" + name: clear the entry's statistics.
Command clearStats(
    const QString &user, const QString &password, const QString &identifier, const QString &name);
// "chvl" + credentials: the account's validation ("active").
Command validation(const QString &user, const QString &password);

enum class Registration { Ok, NameTaken, Failed };
// The register commands' answers: "ok", "exists" (compared whole); anything
// else, and a request that failed, is a failure.
Registration readRegistration(bool transferred, const QString &answer);

// The word that ends "Please choose a different name for your ...".
QString entryWord(const QString &mode);

} // namespace AuthoringRequest
