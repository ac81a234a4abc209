#pragma once

#include "LiveEncoder.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// The live encoder on libavdevice (V4L2 cameras, PulseAudio and ALSA inputs,
// lavfi for the test picture and tone), libavfilter (deinterlacing, scaling,
// the constant frame rate), libavcodec (WMV2, WMA2) and libavformat's ASF
// muxer, which writes into the sink through a custom AVIO and, when asked,
// into a copy file. Video and audio each run on a capture thread of their
// own; the muxers are shared under one lock.
class FfmpegLiveEncoder final : public LiveEncoder
{
public:
    FfmpegLiveEncoder();
    ~FfmpegLiveEncoder() override;

    QList<CaptureDevice> videoDevices(bool testCapture) override;
    QList<CaptureDevice> audioDevices(bool testCapture) override;
    bool start(const Settings &settings, Sink sink, Failure failure, QString *error, QString *detail) override;
    bool setCopyFile(const QString &path, QString *error) override;
    void stop() override;
    qint64 startedAtMs() const override { return m_startedAtMs; }

    // The lavfi graphs of the test devices (a picture with a running clock, a 1 kHz tone).
    static CaptureDevice testPicture();
    static CaptureDevice testTone();

private:
    struct State;
    void videoLoop();
    void audioLoop();
    void failed(const char *error, const QString &detail);
    int encode(void *encoder, void *frame, int index);

    std::unique_ptr<State> m;
    Failure m_failure;
    std::atomic_bool m_stop{false};
    std::atomic_bool m_failed{false};
    qint64 m_startedAtMs = 0;
    std::thread m_video;
    std::thread m_audio;
};
