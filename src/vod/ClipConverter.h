#pragma once

#include <QMetaType>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// Converts a video file into the clip format the Video Mall serves: an ASF
// file with the "SD" profile's picture (320 x 240, 25 frames per second,
// 225000 bit/s, a key frame at least every 4 s) and sound (22050 Hz stereo).
// The profile names Windows Media Video 9 and a 22008 bit/s Windows Media
// Audio stream; no open encoder writes WMV9, and the WMA2 encoder takes no
// less than 24000 bit/s, so clips carry WMV2 video and 24000 bit/s WMA2 sound,
// which every Windows Media player reads.
//
// The engine (libavformat, libavcodec, libswscale, libswresample) lives in
// the module "ktvclip.so", loaded the first time a clip is converted.
class ClipConverter {
public:
    struct Profile {
        int width = 320;
        int height = 240;
        int framesPerSecond = 25;
        int64_t videoBitRate = 225000;
        int keyFrameSeconds = 4;
        int sampleRate = 22050;
        int channels = 2;
        int64_t audioBitRate = 24000;
    };

    struct Result {
        bool ok = false;
        bool cancelled = false;
        QString error; // why it failed, in English, for the user (passes through GetLang)
        QString detail; // the engine's own words, for the log
    };

    virtual ~ClipConverter() = default;

    // Converts `source` into `target`, blocking until done; run it off the
    // window's thread. The target appears whole or not at all: the output goes
    // to a temporary file beside it that is renamed over it at the end, and a
    // failed or cancelled conversion removes it. `progress` gets 0..100 from
    // the converting thread; setting `cancel` ends the conversion soon after.
    virtual Result convert(const QString &source, const QString &target, const Profile &profile,
        const std::function<void(int percent)> &progress, const std::atomic_bool &cancel)
        = 0;
};

// The texts a failed conversion reports (English; the window translates them).
namespace ClipConverterText {
inline constexpr const char *kNotVideo = "The file is not a video file...";
inline constexpr const char *kCannotWrite = "The converted file could not be written...";
inline constexpr const char *kFailed = "The video could not be converted...";
inline constexpr const char *kNoEngine = "The video converter could not be loaded...";
} // namespace ClipConverterText
Q_DECLARE_METATYPE(ClipConverter::Result)
