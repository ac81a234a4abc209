/*
 * Declares the ClipConverter that converts clips with the FFmpeg libraries, writing through a
 * temporary file beside the target.
 */
#pragma once

#include "ClipConverter.h"

// ClipConverter on libavformat/libavcodec/libswscale/libswresample.
class FfmpegClipConverter : public ClipConverter {
public:
    Result convert(const QString &source, const QString &target, const Profile &profile,
        const std::function<void(int percent)> &progress, const std::atomic_bool &cancel) override;
};
