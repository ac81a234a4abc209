#include "Playback.h"

namespace Playback {

int GetBuffer(const QString &secondsText)
{
    bool ok = false;
    const int seconds = secondsText.trimmed().toInt(&ok);
    if (!ok)
        return 5000;
    if (seconds == 2)
        return 500;
    return qMax(0, seconds * 1000 - 2000);
}

} // namespace Playback
