#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The two broadcast profiles of the "Resolution:" box. Both name Windows Media
// Video 9 and a 22008 bit/s Windows Media Audio stream; no open encoder writes
// WMV9 and the WMA2 encoder takes no less than 24000 bit/s, so broadcasts
// carry WMV2 video and 24000 bit/s WMA2 sound at the profiles' sizes, frame
// rate, key frame interval and video bit rates.
struct LiveProfile
{
    QString name;
    QString description;
    int width = 320;
    int height = 240;
    int framesPerSecond = 25;
    int keyFrameSeconds = 4;
    int64_t videoBitRate = 353000;
    int bufferWindowMs = 5000;
    int sampleRate = 22050;
    int channels = 2;
    int64_t audioBitRate = 24000;

    int64_t totalBitRate() const { return videoBitRate + audioBitRate; }

    // Position 0 or 1 of the box; any other position gives position 0.
    static LiveProfile atPosition(int position);
    // The box's captions, in position order.
    static QStringList captions();
};
