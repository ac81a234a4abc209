#pragma once

#include <QStringList>

// The item lists of the registration and sign-up windows. The server stores
// the chosen item's text, so the texts are part of the protocol and are never
// translated.
namespace AccountLists {

// Romania, whose counties the county lists hold.
inline constexpr int kHomeCountryIndex = 186;
inline const QString kNotSpecified = QStringLiteral("not specified");
inline const QString kOtherCountry = QStringLiteral("Other Country");
inline const QString kNA = QStringLiteral("NA");

// 253 names in English alphabetical order, then "not specified".
const QStringList &countries();
QString homeCountry();
// "Other Country", the home country's counties, then "not specified".
const QStringList &counties();
// The same with "Bucuresti" split into its six sectors.
const QStringList &signupCounties();
const QStringList &studies();
const QStringList &incomes();
const QStringList &genders();
const QStringList &sexes();
const QStringList &roles();
const QStringList &rolesRomanian();
const QStringList &classNumbers();
const QStringList &classLetters();
const QStringList &organizations();

} // namespace AccountLists
