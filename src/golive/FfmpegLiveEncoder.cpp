/*
 * Captures one video and one audio source through libavdevice, encodes them as WMV2 and WMA2 and
 * muxes both into an ASF stream whose bytes go to the caller's sink, with an optional ASF copy on
 * disk. start() builds everything in order (inputs, video filter graph, encoders, resampler, live
 * muxer, copy file) into a State, then starts one thread for video and one for audio. Both threads
 * hand packets to encode(), which writes each to the copy and the live muxer under the State's
 * mutex. stop() raises m_stop, joins both threads, writes the live trailer, finishes the copy and
 * frees the State; failed() reports only the first failure and also raises m_stop.
 */
#include "FfmpegLiveEncoder.h"

#include <QFile>

#include <QDateTime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

namespace {

// Turns a libav error code into its text; the buffer has libav's maximum message size.
QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// libavformat polls this during blocking I/O, and a return of 1 aborts the call with an error;
// opaque is the encoder's m_stop, so stop() can end a read that waits on a device.
int interruptCallback(void *opaque)
{
    return static_cast<const std::atomic_bool *>(opaque)->load() ? 1 : 0;
}

// The muxer's packets leave at once: a publishing point should not wait for a buffer to fill.
constexpr int kAvioBufferSize = 4096;

// An opened demuxer with the decoder of its chosen stream; the destructor also releases a
// half-opened Input left by a failed openInput.
struct Input
{
    AVFormatContext *format = nullptr;
    AVCodecContext *decoder = nullptr;
    // Index of the chosen stream, -1 until av_find_best_stream has picked one.
    int stream = -1;
    ~Input()
    {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

// A muxer and whether its header went out, which decides whether a trailer is due.
struct Output
{
    AVFormatContext *format = nullptr;
    bool headerWritten = false;
    ~Output()
    {
        // How pb is released depends on how it was made: avio_open's file is closed, while a
        // custom context from avio_alloc_context has its buffer and itself freed separately.
        if (format && !(format->flags & AVFMT_FLAG_CUSTOM_IO) && format->pb)
            avio_closep(&format->pb);
        else if (format && format->pb) {
            av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
        }
        avformat_free_context(format);
    }
};

// Asks one libavdevice input format for its sources; empty when the format is not available or
// listing fails. Each entry is the prefix plus the description (the device name when there is
// none), the format name and the device name as URL.
QList<CaptureDevice> listSources(const char *formatName, const QString &prefix)
{
    QList<CaptureDevice> devices;
    const AVInputFormat *format = av_find_input_format(formatName);
    if (!format)
        return devices;
    AVDeviceInfoList *list = nullptr;
    if (avdevice_list_input_sources(format, nullptr, nullptr, &list) >= 0 && list) {
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo *info = list->devices[i];
            const QString url = QString::fromUtf8(info->device_name);
            QString name = info->device_description ? QString::fromUtf8(info->device_description) : url;
            devices.append({prefix + name, QString::fromLatin1(formatName), url});
        }
    }
    // Runs whether the listing succeeded or not; list may still be null here.
    avdevice_free_list_devices(&list);
    return devices;
}

} // namespace

// Everything one broadcast owns, made by start() and destroyed by stop(). The body frees encoders,
// resampler, FIFO and filter graph; the Input and Output members then free themselves.
struct FfmpegLiveEncoder::State
{
    LiveEncoder::Settings settings;
    LiveEncoder::Sink sink;
    Input video, audio;
    AVFilterGraph *graph = nullptr;
    AVFilterContext *source = nullptr;
    AVFilterContext *sinkFilter = nullptr;
    AVCodecContext *videoEncoder = nullptr;
    AVCodecContext *audioEncoder = nullptr;
    SwrContext *resampler = nullptr;
    AVAudioFifo *fifo = nullptr;
    int64_t startUs = 0;          // av_gettime_relative() of the stream's time 0
    int64_t videoOrigin = AV_NOPTS_VALUE; // first device timestamp, in microseconds
    // Stream time in microseconds at which the first picture arrived; every picture is placed
    // relative to it.
    int64_t videoAnchorUs = 0;
    int64_t nextAudioPts = AV_NOPTS_VALUE; // in samples of the encoder

    // Guards both muxers, copyPath and copyOffsetMs: the video and audio threads write packets
    // concurrently and setCopyFile may run on another thread.
    std::mutex mux;
    Output live;
    std::unique_ptr<Output> copy;
    QString copyPath;
    // Stream time in milliseconds of the first video key frame written to the copy, which becomes
    // the copy's time 0; AV_NOPTS_VALUE until one arrives.
    int64_t copyOffsetMs = AV_NOPTS_VALUE;

    ~State()
    {
        avcodec_free_context(&videoEncoder);
        avcodec_free_context(&audioEncoder);
        swr_free(&resampler);
        if (fifo)
            av_audio_fifo_free(fifo);
        avfilter_graph_free(&graph);
    }
};

FfmpegLiveEncoder::FfmpegLiveEncoder()
{
    // Makes the device formats (v4l2, pulse, alsa, lavfi) findable by av_find_input_format.
    avdevice_register_all();
}

FfmpegLiveEncoder::~FfmpegLiveEncoder()
{
    // Threads must not outlive the State they read, so they are joined and the muxers finished
    // here.
    stop();
}

CaptureDevice FfmpegLiveEncoder::testPicture()
{
    // testsrc2's moving pattern with the local time and the frame number drawn
    // over it: a viewer's picture next to a clock shows the delay. The
    // realtime filter paces the source like a camera.
    return {QStringLiteral("Test picture (clock)"), QStringLiteral("lavfi"),
            QStringLiteral("testsrc2=size=640x480:rate=25,drawtext=text='%{localtime} %{n}':fontsize=28:"
                           "fontcolor=white:box=1:boxcolor=black:x=10:y=10,realtime")};
}

CaptureDevice FfmpegLiveEncoder::testTone()
{
    // A 1 kHz sine at 44100 Hz in frames of 1024 samples; arealtime paces it like a sound card.
    return {QStringLiteral("Test tone (1 kHz)"), QStringLiteral("lavfi"),
            QStringLiteral("sine=frequency=1000:sample_rate=44100:samples_per_frame=1024,arealtime")};
}

QList<CaptureDevice> FfmpegLiveEncoder::videoDevices(bool testCapture)
{
    QList<CaptureDevice> devices;
    if (testCapture)
        devices.append(testPicture());
    devices.append(listSources("v4l2", QString()));
    return devices;
}

QList<CaptureDevice> FfmpegLiveEncoder::audioDevices(bool testCapture)
{
    QList<CaptureDevice> devices;
    if (testCapture)
        devices.append(testTone());
    // PulseAudio (or PipeWire's server for it) where one runs, ALSA's own inputs besides.
    devices.append(listSources("pulse", QString()));
    // ALSA entries carry the "ALSA: " prefix in their names only; their format and URL are
    // unchanged.
    devices.append(listSources("alsa", QStringLiteral("ALSA: ")));
    return devices;
}

// Opens the device, probes its streams, picks the best stream of the wanted type and opens its
// decoder. On failure it fills detail and returns false, leaving the partly filled Input to its
// destructor.
static bool openInput(Input &in, const CaptureDevice &device, AVMediaType type, std::atomic_bool *stop,
                      QString *detail)
{
    const AVInputFormat *format = av_find_input_format(device.format.toLatin1().constData());
    if (!format) {
        *detail = device.format + QStringLiteral(": no such capture system");
        return false;
    }
    // Allocated here instead of by avformat_open_input so the interrupt callback is already in
    // place while the device opens.
    in.format = avformat_alloc_context();
    in.format->interrupt_callback = {interruptCallback, stop};
    AVDictionary *options = nullptr;
    if (device.format == u"pulse")
        av_dict_set(&options, "fragment_size", "4096", 0); // short fragments: a short delay
    int e = avformat_open_input(&in.format, device.url.toUtf8().constData(), format, &options);
    av_dict_free(&options);
    if (e < 0) {
        *detail = device.url + QStringLiteral(": ") + averror(e);
        return false;
    }
    if ((e = avformat_find_stream_info(in.format, nullptr)) < 0) {
        *detail = QStringLiteral("stream info: ") + averror(e);
        return false;
    }
    // Negative when the device has no stream of that type.
    in.stream = av_find_best_stream(in.format, type, -1, -1, nullptr, 0);
    if (in.stream < 0) {
        *detail = device.url + QStringLiteral(": no stream of the kind");
        return false;
    }
    const AVStream *stream = in.format->streams[in.stream];
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        *detail = QStringLiteral("no decoder");
        return false;
    }
    in.decoder = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(in.decoder, stream->codecpar);
    // Lets the decoder read packet timestamps in the stream's time base; videoLoop relies on
    // best_effort_timestamp being in that base.
    in.decoder->pkt_timebase = stream->time_base;
    if ((e = avcodec_open2(in.decoder, decoder, nullptr)) < 0) {
        *detail = QStringLiteral("decoder: ") + averror(e);
        return false;
    }
    return true;
}

// AVIO write callback of the live muxer: opaque is &m->sink, every byte goes to the sink and the
// full size is always reported as written.
static int writeToSink(void *opaque, uint8_t *data, int size)
{
    const auto *sink = static_cast<const LiveEncoder::Sink *>(opaque);
    (*sink)(reinterpret_cast<const char *>(data), size_t(size));
    return size;
}

// Adds the video stream first and the audio stream second, so indices 0 and 1 match the index
// passed to encode(). Fails only when a stream cannot be created.
static bool addStreams(AVFormatContext *format, AVCodecContext *video, AVCodecContext *audio)
{
    for (AVCodecContext *c : {video, audio}) {
        AVStream *stream = avformat_new_stream(format, nullptr);
        if (!stream)
            return false;
        avcodec_parameters_from_context(stream->codecpar, c);
        stream->time_base = c->time_base;
        if (c == video)
            stream->avg_frame_rate = c->framerate;
    }
    return true;
}

bool FfmpegLiveEncoder::start(const Settings &settings, Sink sink, Failure failure, QString *error, QString *detail)
{
    // A broadcast already running is ended first; on an early return below, the partly built State
    // stays in m until the next stop().
    stop();
    m = std::make_unique<State>();
    m->settings = settings;
    m->sink = std::move(sink);
    m_failure = std::move(failure);
    // Reset before the threads start; m_failed keeps failed() to one report per broadcast.
    m_stop = false;
    m_failed = false;
    const LiveProfile &p = settings.profile;

    *error = QString::fromLatin1(LiveText::kVideoDevice);
    if (!openInput(m->video, settings.video, AVMEDIA_TYPE_VIDEO, &m_stop, detail))
        return false;
    *error = QString::fromLatin1(LiveText::kAudioDevice);
    if (!openInput(m->audio, settings.audio, AVMEDIA_TYPE_AUDIO, &m_stop, detail))
        return false;

    *error = QString::fromLatin1(LiveText::kEncoder);
    // Video: deinterlace when asked, the profile's size and constant frame rate.
    const AVCodecContext *d = m->video.decoder;
    m->graph = avfilter_graph_alloc();
    // The source's time base is one microsecond because videoLoop gives each picture its stream
    // time in microseconds; the pixel format goes in as its enum number.
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/1000000:pixel_aspect=1/1")
                                .arg(d->width)
                                .arg(d->height)
                                .arg(int(d->pix_fmt))
                                .toLatin1();
    int e = avfilter_graph_create_filter(&m->source, avfilter_get_by_name("buffer"), "in", args.constData(),
                                         nullptr, m->graph);
    if (e >= 0)
        e = avfilter_graph_create_filter(&m->sinkFilter, avfilter_get_by_name("buffersink"), "out", nullptr,
                                         nullptr, m->graph);
    if (e >= 0) {
        // For example, without deinterlacing and a 320x240 profile at 15 fps this gives
        // "scale=320:240,setsar=1,fps=15,format=yuv420p"; fps drops or repeats pictures for a
        // constant rate and yuv420p matches the encoder.
        const QByteArray chain = QStringLiteral("%1scale=%2:%3,setsar=1,fps=%4,format=yuv420p")
                                     .arg(settings.deinterlace ? QStringLiteral("yadif=deint=0,") : QString())
                                     .arg(p.width)
                                     .arg(p.height)
                                     .arg(p.framesPerSecond)
                                     .toLatin1();
        // outputs names the graph's open output, the buffer source labelled "in"; inputs names its
        // open input, the buffersink labelled "out"; the parsed chain is linked between them.
        AVFilterInOut *outputs = avfilter_inout_alloc();
        AVFilterInOut *inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m->source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m->sinkFilter;
        e = avfilter_graph_parse_ptr(m->graph, chain.constData(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (e >= 0)
            e = avfilter_graph_config(m->graph, nullptr);
    }
    if (e < 0) {
        *detail = QStringLiteral("video filters: ") + averror(e);
        return false;
    }

    const AVCodec *wmv2 = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    const AVCodec *wma2 = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!wmv2 || !wma2) {
        *detail = QStringLiteral("no WMV2 or WMA2 encoder");
        return false;
    }
    AVCodecContext *v = m->videoEncoder = avcodec_alloc_context3(wmv2);
    v->width = p.width;
    v->height = p.height;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->time_base = {1, p.framesPerSecond};
    v->framerate = {p.framesPerSecond, 1};
    v->sample_aspect_ratio = {1, 1};
    v->bit_rate = p.videoBitRate;
    // The profile's buffer window bounds how far the rate may stray.
    v->rc_buffer_size = int(p.videoBitRate * p.bufferWindowMs / 1000);
    v->rc_max_rate = p.videoBitRate * 2;
    // Key frame spacing in frames: 15 fps with 4 seconds gives 60.
    v->gop_size = p.framesPerSecond * p.keyFrameSeconds;
    v->max_b_frames = 0;
    // Codec headers go into extradata, which addStreams copies into each ASF stream header.
    v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((e = avcodec_open2(v, wmv2, nullptr)) < 0) {
        *detail = QStringLiteral("video encoder: ") + averror(e);
        return false;
    }
    AVCodecContext *a = m->audioEncoder = avcodec_alloc_context3(wma2);
    a->sample_rate = p.sampleRate;
    av_channel_layout_default(&a->ch_layout, p.channels);
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->bit_rate = p.audioBitRate;
    // One tick per sample, so audioLoop's pts is a sample count.
    a->time_base = {1, p.sampleRate};
    a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((e = avcodec_open2(a, wma2, nullptr)) < 0) {
        *detail = QStringLiteral("audio encoder: ") + averror(e);
        return false;
    }
    const AVCodecContext *ad = m->audio.decoder;
    AVChannelLayout inLayout;
    // Some devices report only a channel count; the resampler is then given the default layout for
    // that count.
    if (ad->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, ad->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &ad->ch_layout);
    // Converts the device's format, rate and layout to the encoder's planar float at the profile's
    // rate and channels.
    e = swr_alloc_set_opts2(&m->resampler, &a->ch_layout, a->sample_fmt, a->sample_rate, &inLayout,
                            ad->sample_fmt, ad->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (e < 0 || (e = swr_init(m->resampler)) < 0) {
        *detail = QStringLiteral("resampler: ") + averror(e);
        return false;
    }
    // Holds resampled samples until a whole encoder frame is there; eight frames of room at first,
    // and av_audio_fifo_write grows it when needed.
    m->fifo = av_audio_fifo_alloc(a->sample_fmt, a->ch_layout.nb_channels, a->frame_size * 8);

    // The live stream: the ASF muxer writing into the sink.
    if ((e = avformat_alloc_output_context2(&m->live.format, nullptr, "asf", nullptr)) < 0
        || !addStreams(m->live.format, v, a)) {
        *detail = QStringLiteral("asf muxer: ") + averror(e);
        return false;
    }
    auto *buffer = static_cast<unsigned char *>(av_malloc(kAvioBufferSize));
    // Write-only context calling writeToSink with &m->sink, whose address stays fixed while the
    // State lives.
    m->live.format->pb = avio_alloc_context(buffer, kAvioBufferSize, 1, &m->sink, nullptr, writeToSink, nullptr);
    // CUSTOM_IO tells libavformat and Output's destructor that pb is not a file of its own;
    // FLUSH_PACKETS, together with the small buffer, sends every packet to the sink at once.
    m->live.format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;
    if ((e = avformat_write_header(m->live.format, nullptr)) < 0) {
        *detail = QStringLiteral("asf header: ") + averror(e);
        return false;
    }
    // The header reaches the sink before any packet.
    avio_flush(m->live.format->pb);
    m->live.headerWritten = true;

    // Taken after the header is out: both loops measure stream time from this moment.
    m->startUs = av_gettime_relative();
    m_startedAtMs = QDateTime::currentMSecsSinceEpoch();
    // Opened only now because setCopyFile takes stream parameters from the opened encoders; it
    // sets *error itself.
    if (!settings.copyFile.isEmpty() && !setCopyFile(settings.copyFile, error)) {
        *detail = settings.copyFile;
        return false;
    }
    error->clear();
    // The threads start only once the State is complete.
    m_video = std::thread([this] { videoLoop(); });
    m_audio = std::thread([this] { audioLoop(); });
    return true;
}

// exchange lets only the first caller through; m_stop then ends both loops. From encode() this
// runs with m->mux held, so a callback calling setCopyFile on that thread would block on the same
// mutex.
void FfmpegLiveEncoder::failed(const char *error, const QString &detail)
{
    if (m_failed.exchange(true))
        return;
    m_stop = true;
    if (m_failure)
        m_failure(QString::fromLatin1(error), detail);
}

namespace {

// The copy file is written under a temporary name and renamed when its
// trailer (sizes, index) is in: a copy on disk is always a whole ASF file.
QString partName(const QString &path)
{
    // For example, "show.asf" is written as "show.asf.part".
    return path + QStringLiteral(".part");
}

// Writes the trailer when a header went out and closes the file. On any failure the .part file is
// deleted and false returned; on success it replaces any existing file at path, removed first
// since QFile::rename does not overwrite.
bool finishCopy(Output &copy, const QString &path)
{
    bool ok = true;
    if (copy.headerWritten)
        ok = av_write_trailer(copy.format) >= 0;
    if (copy.format && copy.format->pb)
        ok = avio_closep(&copy.format->pb) >= 0 && ok;
    if (!ok) {
        QFile::remove(partName(path));
        return false;
    }
    QFile::remove(path);
    return QFile::rename(partName(path), path);
}

} // namespace

// Under the mutex, finishes the current copy if any, then opens a new one at path, or just stops
// copying when path is empty. Returns false when there is no broadcast, the old copy could not be
// finished or the new one could not be opened.
bool FfmpegLiveEncoder::setCopyFile(const QString &path, QString *error)
{
    if (!m)
        return false;
    std::lock_guard lock(m->mux);
    bool ok = true;
    if (m->copy) {
        ok = finishCopy(*m->copy, m->copyPath);
        m->copy.reset();
    }
    m->copyPath = path;
    // A new copy waits for the next video key frame and starts from 0.
    m->copyOffsetMs = AV_NOPTS_VALUE;
    if (path.isEmpty()) {
        if (!ok)
            *error = QString::fromLatin1(LiveText::kCopyFile);
        return ok;
    }
    auto copy = std::make_unique<Output>();
    int e = avformat_alloc_output_context2(&copy->format, nullptr, "asf", nullptr);
    if (e >= 0 && !addStreams(copy->format, m->videoEncoder, m->audioEncoder))
        e = AVERROR(ENOMEM);
    if (e >= 0)
        e = avio_open(&copy->format->pb, QFile::encodeName(partName(path)).constData(), AVIO_FLAG_WRITE);
    if (e >= 0)
        e = avformat_write_header(copy->format, nullptr);
    // pb is closed here and left null, so the Output destructor only frees the context when copy
    // goes out of scope.
    if (e < 0) {
        *error = QString::fromLatin1(LiveText::kCopyFile);
        if (copy->format && copy->format->pb)
            avio_closep(&copy->format->pb);
        QFile::remove(partName(path));
        m->copyPath.clear();
        return false;
    }
    copy->headerWritten = true;
    m->copy = std::move(copy);
    return ok;
}

// Sends an encoder's packets to the live stream and the copy. `frame` null: the encoder's last packets.
int FfmpegLiveEncoder::encode(void *encoderContext, void *frameData, int index)
{
    auto *encoder = static_cast<AVCodecContext *>(encoderContext);
    int e = avcodec_send_frame(encoder, static_cast<AVFrame *>(frameData));
    // AVERROR_EOF means the encoder was drained before; its remaining packets are still collected.
    if (e < 0 && e != AVERROR_EOF)
        return e;
    AVPacket *packet = av_packet_alloc();
    for (;;) {
        e = avcodec_receive_packet(encoder, packet);
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) {
            e = 0;
            break;
        }
        if (e < 0)
            break;
        std::lock_guard lock(m->mux);
        if (m->copy) {
            // A copy starts at time 0, its picture with a key frame.
            AVStream *stream = m->copy->format->streams[index];
            // Packet time in milliseconds: pts 250 at 25 fps gives 10000.
            const int64_t ms = av_rescale_q(packet->pts, encoder->time_base, {1, 1000});
            const bool video = encoder == m->videoEncoder;
            // Audio packets before the first video key frame never reach the copy.
            if (m->copyOffsetMs == AV_NOPTS_VALUE && video && (packet->flags & AV_PKT_FLAG_KEY))
                m->copyOffsetMs = ms;
            if (m->copyOffsetMs != AV_NOPTS_VALUE && ms >= m->copyOffsetMs) {
                AVPacket *copy = av_packet_clone(packet);
                // With a key frame at 10000 ms, an audio packet at 44100 Hz is shifted back by
                // 441000 samples.
                const int64_t offset = av_rescale_q(m->copyOffsetMs, {1, 1000}, encoder->time_base);
                copy->pts -= offset;
                copy->dts -= offset;
                av_packet_rescale_ts(copy, encoder->time_base, stream->time_base);
                copy->stream_index = index;
                // A failed copy write drops the copy and its .part file and fails the whole
                // broadcast.
                if (av_interleaved_write_frame(m->copy->format, copy) < 0) {
                    m->copy.reset();
                    QFile::remove(partName(m->copyPath));
                    av_packet_free(&copy);
                    av_packet_free(&packet);
                    failed(LiveText::kCopyFile, m->copyPath);
                    return AVERROR(EIO);
                }
                av_packet_free(&copy);
            }
        }
        // Rescaled only after the clone, so the copy was shifted in the encoder's base.
        av_packet_rescale_ts(packet, encoder->time_base, m->live.format->streams[index]->time_base);
        packet->stream_index = index;
        // The muxer takes over the packet's data and leaves it empty for the next receive.
        e = av_interleaved_write_frame(m->live.format, packet);
        if (e < 0)
            break;
    }
    av_packet_free(&packet);
    return e;
}

// On its own thread, reads the camera, decodes, retimes, filters and encodes until m_stop or an
// error. At the end it reports device loss, or drains the encoder unless a failure was already
// reported.
void FfmpegLiveEncoder::videoLoop()
{
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *filtered = av_frame_alloc();
    const AVRational inBase = m->video.format->streams[m->video.stream]->time_base;
    int e = 0;
    while (!m_stop) {
        e = av_read_frame(m->video.format, packet);
        // Nothing ready yet: retry after 5 ms.
        if (e == AVERROR(EAGAIN)) {
            av_usleep(5000);
            continue;
        }
        if (e < 0)
            break;
        if (packet->stream_index != m->video.stream) {
            av_packet_unref(packet);
            continue;
        }
        e = avcodec_send_packet(m->video.decoder, packet);
        av_packet_unref(packet);
        while (e >= 0 && avcodec_receive_frame(m->video.decoder, frame) >= 0) {
            // The device's own clock keeps the pictures evenly spaced; the first
            // picture is placed at the moment it arrived.
            int64_t ts = frame->best_effort_timestamp;
            if (ts == AV_NOPTS_VALUE)
                ts = av_rescale_q(av_gettime_relative(), AV_TIME_BASE_Q, inBase);
            const int64_t us = av_rescale_q(ts, inBase, AV_TIME_BASE_Q);
            if (m->videoOrigin == AV_NOPTS_VALUE) {
                m->videoOrigin = us;
                m->videoAnchorUs = av_gettime_relative() - m->startUs;
            }
            // First picture at device time 5000000 us arriving 200000 us after start: anchor
            // 200000; the next at 5040000 gets pts 240000.
            frame->pts = m->videoAnchorUs + (us - m->videoOrigin);
            // The graph takes its own reference, so frame can be unreferenced right after.
            e = av_buffersrc_add_frame_flags(m->source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
            av_frame_unref(frame);
            while (e >= 0 && av_buffersink_get_frame(m->sinkFilter, filtered) >= 0) {
                // Cleared so the encoder picks frame types from gop_size instead of following the
                // decoder's.
                filtered->pict_type = AV_PICTURE_TYPE_NONE;
                e = encode(m->videoEncoder, filtered, 0);
                av_frame_unref(filtered);
            }
        }
        // EAGAIN from the decoder, graph or encoder only means more input is needed.
        if (e < 0 && e != AVERROR(EAGAIN))
            break;
        e = 0;
    }
    if (!m_stop && e < 0)
        failed(LiveText::kDeviceLost, QStringLiteral("video: ") + averror(e));
    else if (!m_failed)
        encode(m->videoEncoder, nullptr, 0);
    av_frame_free(&filtered);
    av_frame_free(&frame);
    av_packet_free(&packet);
}

// Same shape as videoLoop, but samples are resampled into the FIFO, cut into encoder frames and
// timed by counting samples.
void FfmpegLiveEncoder::audioLoop()
{
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *samples = av_frame_alloc();
    AVCodecContext *a = m->audioEncoder;
    int e = 0;
    while (!m_stop) {
        e = av_read_frame(m->audio.format, packet);
        if (e == AVERROR(EAGAIN)) {
            av_usleep(5000);
            continue;
        }
        if (e < 0)
            break;
        if (packet->stream_index != m->audio.stream) {
            av_packet_unref(packet);
            continue;
        }
        e = avcodec_send_packet(m->audio.decoder, packet);
        av_packet_unref(packet);
        while (e >= 0 && avcodec_receive_frame(m->audio.decoder, frame) >= 0) {
            // Sound is continuous: it is placed once, at the moment it began, and counted on from there.
            if (m->nextAudioPts == AV_NOPTS_VALUE)
                m->nextAudioPts = av_rescale((av_gettime_relative() - m->startUs), a->sample_rate, 1000000);
            // An upper bound that includes samples buffered in the resampler, so the converted
            // buffer is large enough.
            const int room = swr_get_out_samples(m->resampler, frame->nb_samples);
            uint8_t **converted = nullptr;
            // One allocation holds all planes; it is freed through converted[0], then the pointer
            // array.
            av_samples_alloc_array_and_samples(&converted, nullptr, a->ch_layout.nb_channels, room, a->sample_fmt, 0);
            const int n = swr_convert(m->resampler, converted, room, const_cast<const uint8_t **>(frame->extended_data),
                                      frame->nb_samples);
            if (n > 0)
                av_audio_fifo_write(m->fifo, reinterpret_cast<void **>(converted), n);
            if (converted)
                av_freep(&converted[0]);
            av_freep(&converted);
            av_frame_unref(frame);
            // The encoder takes exactly frame_size samples per frame: with a frame_size of 2048
            // and 3000 samples queued, one frame is encoded and 952 wait.
            while (e >= 0 && av_audio_fifo_size(m->fifo) >= a->frame_size) {
                samples->nb_samples = a->frame_size;
                samples->format = a->sample_fmt;
                samples->sample_rate = a->sample_rate;
                // Set on each pass because av_frame_unref clears them.
                av_channel_layout_copy(&samples->ch_layout, &a->ch_layout);
                e = av_frame_get_buffer(samples, 0);
                if (e < 0)
                    break;
                av_audio_fifo_read(m->fifo, reinterpret_cast<void **>(samples->data), a->frame_size);
                samples->pts = m->nextAudioPts;
                // Audio time follows the sample count, not the clock.
                m->nextAudioPts += a->frame_size;
                e = encode(a, samples, 1);
                av_frame_unref(samples);
            }
        }
        if (e < 0 && e != AVERROR(EAGAIN))
            break;
        e = 0;
    }
    if (!m_stop && e < 0)
        failed(LiveText::kDeviceLost, QStringLiteral("audio: ") + averror(e));
    else if (!m_failed)
        encode(a, nullptr, 1);
    av_frame_free(&samples);
    av_frame_free(&frame);
    av_packet_free(&packet);
}

// m_stop ends both loops and, through the interrupt callback, aborts a blocked device read; the
// joins come before the State is touched. Safe to call repeatedly or before any start().
void FfmpegLiveEncoder::stop()
{
    m_stop = true;
    if (m_video.joinable())
        m_video.join();
    if (m_audio.joinable())
        m_audio.join();
    if (!m)
        return;
    {
        std::lock_guard lock(m->mux);
        if (m->live.headerWritten) {
            av_write_trailer(m->live.format);
            avio_flush(m->live.format->pb);
            m->live.headerWritten = false;
        }
    }
    // The copy is finished whatever stopped the broadcast: a whole file stays.
    QString ignored;
    // An empty path finishes the copy: trailer, close and rename from .part.
    if (m->copy)
        setCopyFile(QString(), &ignored);
    // Destroying the State frees encoders, graph, inputs and muxers.
    m.reset();
}

// Exported C entry point returning a new encoder allocated with new.
extern "C" Q_DECL_EXPORT LiveEncoder *ktvCreateLiveEncoder()
{
    return new FfmpegLiveEncoder;
}
