#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Points of a test question, kept in hundredths of a point so that sums are
// exact: 0.1 + 8.2 + 1.7 is 10, never 9.999999. The files and the server
// write points with "." whatever the desktop's locale; a "," is accepted on
// input because authors in comma locales type one.
namespace EduPoints {
// "2.5" -> 250, "10" -> 1000, "0,1" -> 10, " 3 " -> 300. Empty text, more
// than two decimals, any other character or an absurd size -> nullopt.
std::optional<qint64> parse(QStringView text);
// The file and command form: 250 -> "2.5", 1000 -> "10", 5 -> "0.05", -50 -> "-0.5".
QString format(qint64 hundredths);
// The form shown to the user, in the locale's number format (2.5 -> "2,5" in de_DE).
QString display(qint64 hundredths, const QLocale &locale = QLocale());
} // namespace EduPoints
