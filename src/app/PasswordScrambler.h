#pragma once

#include <QString>

// The reversible scrambling of the stored password in "kestreltv.ini": each
// character's code plus a fixed offset, written in decimal one after another,
// then "-" and one digit per character giving the length of its number plus 2.
// It only keeps the password from being read at a glance; it is not encryption.
namespace PasswordScrambler {

inline constexpr int kOffset = 4217;

// Empty for an empty password.
QString Encode(const QString &password);
// The password, or empty when `stored` is not in the scrambled form.
QString Decode(const QString &stored);

} // namespace PasswordScrambler
