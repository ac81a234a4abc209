#pragma once

#include <QString>

// Values of a play that need no engine.
namespace Playback {

// The buffer in milliseconds for the "seconds of buffer" box: "500" for 2,
// the number times 1000 less 2000 otherwise, 5000 when the box holds no number.
int GetBuffer(const QString &secondsText);

} // namespace Playback
