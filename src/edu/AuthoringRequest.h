#pragma once

#include "EduMode.h"
#include "protocol/Command.h"

#include <QString>

// The commands of test authoring. "credentials" below is user "|" password;
// the numbered variants follow the EDU mode ("ntst", "nts2" .. "nts5").
// "mdst", asked before a change, is EduRequest::mayModify.
namespace AuthoringRequest {

// "ntst"/"nts2".. + credentials + "|" + name: register a new entry.
Command registerNew(EduKind mode, const QString &user, const QString &password, const QString &name);
// "edst"/"eds2".. + credentials + "|" + identifier + "|" + name: re-register a changed one.
Command registerChange(EduKind mode, const QString &user, const QString &password, const QString &identifier,
    const QString &name);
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
QString entryWord(EduKind mode);

} // namespace AuthoringRequest
