// bench/golive.sh: one broadcast from the test capture through the client's
// own encoder and push client to a publishing point, with a viewer pulling
// the broadcast back; prints the encoder's CPU time, the bit rates pushed and
// received, the size and rate the viewer sees, and the delay from capture to
// viewer (the packet's capture time against its arrival).
//
// Usage: golive_push PUBLISHING_POINT VIEWER_ADDRESS SECONDS PROFILE_POSITION
#include "golive/CurlPushClient.h"
#include "golive/FfmpegLiveEncoder.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Converts the clock to seconds. The clock_gettime result is not checked, and t starts zeroed.
double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Shared between the viewing thread and main. Only stop is atomic; main reads the other fields
// only after joining the thread.
struct Viewer
{
    std::atomic_bool stop{false};
    std::vector<double> delaysMs;
    int64_t videoBytes = 0, audioBytes = 0, videoPackets = 0;
    double firstMs = 0, lastMs = 0;
    int width = 0, height = 0;
    double frameRate = 0;
    QString videoCodec, audioCodec;
    double cpu = 0;
    QString error;
};

// libavformat calls this during blocking I/O; a nonzero return aborts the read once stop is set.
int interrupted(void *opaque)
{
    return static_cast<Viewer *>(opaque)->stop.load();
}

void watch(Viewer &v, const QByteArray &address, qint64 streamStartMs)
{
    AVFormatContext *f = avformat_alloc_context();
    f->interrupt_callback = {interrupted, &v};
    AVDictionary *options = nullptr;
    // rw_timeout is given in microseconds: 10000000 is 10 s.
    av_dict_set(&options, "rw_timeout", "10000000", 0);
    // On failure, libavformat frees a caller-allocated context.
    int e = avformat_open_input(&f, address.constData(), nullptr, &options);
    av_dict_free(&options);
    if (e < 0) {
        v.error = QStringLiteral("viewer could not open the broadcast");
        // Thread CPU is recorded on this path too, so main's subtraction still holds.
        v.cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        return;
    }
    // 500000 µs caps stream probing at half a second.
    f->max_analyze_duration = 500000;
    // The result is not checked, so codec names and the size may stay empty or zero.
    avformat_find_stream_info(f, nullptr);
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVStream *s = f->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            v.videoCodec = QString::fromLatin1(avcodec_get_name(s->codecpar->codec_id));
            v.width = s->codecpar->width;
            v.height = s->codecpar->height;
            // Uses the average frame rate when known (nonzero numerator), otherwise r_frame_rate.
            v.frameRate = av_q2d(s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate);
        } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            v.audioCodec = QString::fromLatin1(avcodec_get_name(s->codecpar->codec_id));
        }
    }
    AVPacket *p = av_packet_alloc();
    // Ends when stop is set or when reading fails or the stream ends.
    while (!v.stop && av_read_frame(f, p) >= 0) {
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        const AVStream *s = f->streams[p->stream_index];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            v.videoBytes += p->size;
            ++v.videoPackets;
            if (p->pts != AV_NOPTS_VALUE) {
                // The demuxer takes the preroll off: pts is the capture time since the stream's start.
                const double captured = double(streamStartMs) + double(av_rescale_q(p->pts, s->time_base, {1, 1000}));
                v.delaysMs.push_back(now - captured);
            }
        } else {
            v.audioBytes += p->size;
        }
        // Zero means no packet yet; the first and last arrivals give the span used for the rates.
        if (v.firstMs == 0)
            v.firstMs = now;
        v.lastMs = now;
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&f);
    // This is the viewing thread's own CPU time, which main subtracts from the process total.
    v.cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: golive_push PUBLISHING_POINT VIEWER_ADDRESS SECONDS PROFILE_POSITION\n");
        return 2;
    }
    const QString point = QString::fromUtf8(argv[1]);
    const QByteArray viewerAddress = argv[2];
    const int seconds = std::atoi(argv[3]);
    const LiveProfile profile = LiveProfile::atPosition(std::atoi(argv[4]));
    avformat_network_init();

    CurlPushClient push;
    std::atomic_bool failed{false};
    QString error, detail;
    // The failure callback only prints and sets failed, which decides the exit status at the end.
    if (!push.open(point, {}, [&](const QString &e, const QString &d) {
            std::fprintf(stderr, "push failed: %s (%s)\n", qPrintable(e), qPrintable(d));
            failed = true;
        }, &error, &detail)) {
        std::fprintf(stderr, "push setup: %s (%s)\n", qPrintable(error), qPrintable(detail));
        return 1;
    }
    FfmpegLiveEncoder encoder;
    LiveEncoder::Settings settings;
    settings.video = FfmpegLiveEncoder::testPicture();
    settings.audio = FfmpegLiveEncoder::testTone();
    settings.profile = profile;
    // The process clock covers every thread; the baseline is taken before the encoder starts.
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    // Each encoded chunk is handed straight to the push client.
    if (!encoder.start(settings, [&](const char *d, size_t n) { push.write(d, n); }, {}, &error, &detail)) {
        std::fprintf(stderr, "encoder: %s (%s)\n", qPrintable(error), qPrintable(detail));
        return 1;
    }
    Viewer viewer;
    // The viewer joins once the point has the header and a first key frame.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The encoder's start time is the base for turning packet timestamps into capture times.
    std::thread viewing([&] { watch(viewer, viewerAddress, encoder.startedAtMs()); });
    // The two seconds already slept are part of the SECONDS run.
    std::this_thread::sleep_for(std::chrono::seconds(seconds - 2));
    // Read before stopping, so pushed_bit_rate divides the bytes by SECONDS.
    const uint64_t pushedBytes = push.bytesSent();
    // The encoder stops before the push closes, and the viewer is stopped and joined before its
    // fields are read.
    encoder.stop();
    push.close();
    viewer.stop = true;
    viewing.join();
    // Process CPU over the run minus the viewer thread's share; the push client and main remain in
    // the figure.
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore - viewer.cpu;

    std::vector<double> delays = viewer.delaysMs;
    std::sort(delays.begin(), delays.end());
    // Seconds between the first and last viewer packets; each rate below is 0 when the span is not
    // positive.
    const double span = (viewer.lastMs - viewer.firstMs) / 1000.0;
    std::printf("encoder_cpu_seconds=%.2f\n", cpu);
    std::printf("pushed_bit_rate=%.0f\n", double(pushedBytes) * 8.0 / seconds);
    std::printf("profile_bit_rate=%lld\n", static_cast<long long>(profile.totalBitRate()));
    std::printf("viewer_video_bit_rate=%.0f\n", span > 0 ? double(viewer.videoBytes) * 8.0 / span : 0.0);
    std::printf("viewer_audio_bit_rate=%.0f\n", span > 0 ? double(viewer.audioBytes) * 8.0 / span : 0.0);
    std::printf("profile_video_bit_rate=%lld\n", static_cast<long long>(profile.videoBitRate));
    std::printf("viewer_codecs=%s,%s\n", qPrintable(viewer.videoCodec), qPrintable(viewer.audioCodec));
    std::printf("viewer_size=%dx%d\n", viewer.width, viewer.height);
    std::printf("viewer_frames_per_second=%.2f\n", span > 0 ? double(viewer.videoPackets) / span : 0.0);
    std::printf("viewer_declared_rate=%.2f\n", viewer.frameRate);
    if (!delays.empty())
        std::printf("capture_to_viewer_ms_median=%.0f p90=%.0f\n", delays[delays.size() / 2],
                    delays[delays.size() * 9 / 10]);
    if (!viewer.error.isEmpty())
        std::printf("viewer_error=%s\n", qPrintable(viewer.error));
    // Only a failure reported by the push callback sets the exit status; a viewer error is printed
    // but returns 0.
    return failed ? 1 : 0;
}
