#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// "VOD General Information" without widgets: the chosen titles kept in
// "vodselection.txt" of the data folder, and the VOD report's address.
namespace VodSelection {

// One entry a line; a missing file is an empty choice.
QStringList load(const QString &path);
// Written whole (the folder is made when missing); false when it cannot be.
bool save(const QString &path, const QStringList &entries);
// ">": the selected titles not yet chosen (exact text), added to `chosen`.
QStringList add(const QStringList &chosen, const QStringList &selected);
// For each entry "category - title", the title followed by "_".
QString titles(const QStringList &entries);
// base ":60/v" user "|" password "^" year "^" month "^" titles ".txt"; the
// user, the password and each title are percent-encoded.
QString reportAddress(const QString &baseAddress, const QString &user, const QString &password,
    const QDate &month, const QStringList &entries);

} // namespace VodSelection
