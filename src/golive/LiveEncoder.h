#pragma once

#include "LiveProfile.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <functional>

// A capture device as the encoder opens it: the name the boxes show, the
// capture system ("v4l2", "pulse", "alsa", or "lavfi" for the test picture
// and tone) and the device within it.
struct CaptureDevice
{
    QString name;
    QString format;
    QString url;
    bool operator==(const CaptureDevice &) const = default;
};

// Captures a video and an audio device, encodes them with a broadcast profile
// and writes one live ASF stream (the header, then fixed-size data packets)
// to a sink; optionally a copy of the broadcast into an ASF file as well.
// Capture and encoding run on threads of their own; the sink is called from
// them and must not block for long.
//
// The engine (libavdevice, libavcodec, libavformat) lives in the module
// "ktvlive.so", loaded by the first broadcast.
class LiveEncoder
{
public:
    struct Settings
    {
        CaptureDevice video;
        CaptureDevice audio;
        LiveProfile profile;
        bool deinterlace = false;
        QString copyFile; // empty: no copy
    };
    // The ASF byte stream as the muxer writes it.
    using Sink = std::function<void(const char *data, size_t size)>;
    // A fault after the start (a device gone, the copy not writable); called
    // once, from an encoding thread. `error` is English for the user.
    using Failure = std::function<void(const QString &error, const QString &detail)>;

    virtual ~LiveEncoder() = default;

    // The devices of the system, in enumeration order; with `testCapture` the
    // test picture (a running clock) and the test tone come first.
    virtual QList<CaptureDevice> videoDevices(bool testCapture) = 0;
    virtual QList<CaptureDevice> audioDevices(bool testCapture) = 0;

    // Opens the devices and encoders and starts the threads. False with an
    // English `error` (and the engine's words in `detail`) when it cannot.
    virtual bool start(const Settings &settings, Sink sink, Failure failure, QString *error, QString *detail) = 0;
    // Starts a new copy file at time 0 (finishing the one before), or with an
    // empty path finishes the copy. A finished copy is a whole ASF file.
    virtual bool setCopyFile(const QString &path, QString *error) = 0;
    // Stops capture and encoding and finishes the copy file. Safe to call twice.
    virtual void stop() = 0;
    // The wall-clock time (ms since the epoch) of the stream's time 0, for delay measurements.
    virtual qint64 startedAtMs() const = 0;
};

// The texts a broadcast reports (English; windows translate them).
namespace LiveText {
inline constexpr const char *kNoEngine = "The broadcasting module could not be loaded...";
inline constexpr const char *kVideoDevice = "The video capture device could not be opened...";
inline constexpr const char *kAudioDevice = "The audio capture device could not be opened...";
inline constexpr const char *kEncoder = "The broadcast could not be encoded...";
inline constexpr const char *kCopyFile = "The copy of the broadcast could not be written...";
inline constexpr const char *kDeviceLost = "The capture device stopped delivering pictures or sound...";
inline constexpr const char *kPushRefused = "The publishing server refused the broadcast...";
inline constexpr const char *kPushUnreachable = "The publishing server could not be reached...";
inline constexpr const char *kPushLost = "The connection to the publishing server was lost. The broadcast has stopped...";
} // namespace LiveText
