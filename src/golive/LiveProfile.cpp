/*
 * Maps a resolution-box position to one of two broadcast profiles and gives the box its captions
 * in the same order; only position 1 yields 480x360 at 481000 bit/s video, any other position the
 * 320x240, 353000 bit/s profile.
 */
#include "LiveProfile.h"

LiveProfile LiveProfile::atPosition(int position)
{
    LiveProfile p;
    if (position == 1) {
        p.name = QStringLiteral("Kestrel TV Go Live Profile 1");
        // The profile's own description says 384 kbps although its video alone takes 481000 bit/s.
        p.description = QStringLiteral("480x360, 25 fps, 384 kbps");
        p.width = 480;
        p.height = 360;
        p.videoBitRate = 481000;
    } else {
        p.name = QStringLiteral("Kestrel TV Go Live Profile 0");
        p.description = QStringLiteral("320x240, 25 fps, 384 kbps");
        p.width = 320;
        p.height = 240;
        p.videoBitRate = 353000;
    }
    return p;
}

QStringList LiveProfile::captions()
{
    // Index 0 must stay the 320x240 profile and index 1 the 480x360 one, matching atPosition.
    return {QStringLiteral("320x240 384 kbps"), QStringLiteral("480x360 512 kbps")};
}
