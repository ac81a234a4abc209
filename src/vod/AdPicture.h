#pragma once

#include <QString>

// The checks of a picture chosen for an ad, read from the file itself.
namespace AdPicture {

enum class Kind { Web, Mobile };

struct Limits {
    int maxKilobytes;
    int minWidth, maxWidth, minHeight, maxHeight;
};
Limits limits(Kind kind);

// The English text of the first check `file` fails, or an empty text. The
// size in kilobytes (bytes / 1000, rounded) binds ordinary accounts only;
// the resolution binds every account. A file that is not a JPEG, or a JPEG
// cut short or damaged, is refused with its own text before the resolution.
QString check(const QString &file, Kind kind, bool administrator);

} // namespace AdPicture
