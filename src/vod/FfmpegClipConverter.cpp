/*
 * Converts a video file into an ASF file with WMV2 picture and WMA2 sound, at the size, frame
 * rate, sample rate and bit rates of a given profile, using the FFmpeg libraries.
 * FfmpegClipConverter::convert writes to a temporary file beside the target and renames it only
 * after a complete, synced write. Conversion does the work: run opens the input, then the muxer,
 * then the video and audio codecs, and sends each packet read to its decoder. Pictures are turned
 * into a constant frame rate, and sound into whole encoder frames through a sample fifo, before
 * decoders and encoders are drained. The shared cancel flag is checked in the read loop, after
 * each decoded frame, and by FFmpeg's interrupt callback during blocking input and output.
 */
#include "FfmpegClipConverter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Turns an FFmpeg error code into the library's message, for the detail text of a result.
QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Scope owners for FFmpeg objects, so an early return anywhere in a conversion frees whatever was
// made so far.
struct FormatInput {
    AVFormatContext *p = nullptr;
    ~FormatInput() { avformat_close_input(&p); }
};
// Freeing the output context does not close its file, so the I/O handle is closed first.
struct FormatOutput {
    AVFormatContext *p = nullptr;
    ~FormatOutput()
    {
        if (p && p->pb)
            avio_closep(&p->pb);
        avformat_free_context(p);
    }
};
struct Codec {
    AVCodecContext *p = nullptr;
    ~Codec() { avcodec_free_context(&p); }
};
// Frame and Packet allocate on construction. The three owners above start empty and are filled by
// the open steps.
struct Frame {
    AVFrame *p = av_frame_alloc();
    ~Frame() { av_frame_free(&p); }
};
struct Packet {
    AVPacket *p = av_packet_alloc();
    ~Packet() { av_packet_free(&p); }
};

// A nonzero return makes a blocking FFmpeg open, read or write give up with an exit error once
// cancel is set.
int interruptCallback(void *opaque)
{
    return static_cast<const std::atomic_bool *>(opaque)->load() ? 1 : 0;
}

// One conversion; members are released in reverse order of their making.
class Conversion {
public:
    Conversion(const ClipConverter::Profile &profile, const std::function<void(int)> &progress,
        const std::atomic_bool &cancel)
        : m_profile(profile), m_progress(progress), m_cancel(cancel)
    {
    }
    ~Conversion()
    {
        sws_freeContext(m_scaler);
        swr_free(&m_resampler);
        if (m_fifo)
            av_audio_fifo_free(m_fifo);
    }

    ClipConverter::Result run(const QString &source, const QString &temporary);

private:
    // A cancelled run gets an empty error and only the detail, so callers tell a cancel from a
    // failure by cancelled being true.
    ClipConverter::Result fail(const char *text, const QString &detail)
    {
        ClipConverter::Result r;
        r.cancelled = m_cancel.load();
        r.error = r.cancelled ? QString() : QString::fromLatin1(text);
        r.detail = detail;
        return r;
    }
    bool openInput(const QString &source, QString *detail);
    bool openVideo(QString *detail);
    bool openAudio(QString *detail);
    bool openOutput(const QString &temporary, QString *detail);
    int decode(AVCodecContext *decoder, const AVPacket *packet, bool video);
    int videoFrame(AVFrame *frame);
    int audioFrame(AVFrame *frame);
    int encodeVideo(AVFrame *frame);
    int drainAudioFifo(bool flush);
    int encode(AVCodecContext *encoder, AVStream *stream, AVFrame *frame);
    void report(int64_t pts, AVRational timeBase);

    // These are references, so the profile, callback and flag must outlive the Conversion. convert
    // ensures this by keeping it inside one call.
    const ClipConverter::Profile &m_profile;
    const std::function<void(int)> &m_progress;
    const std::atomic_bool &m_cancel;

    FormatInput m_in;
    FormatOutput m_out;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    // Declared after m_in and m_out, so the codecs are freed before the format contexts. The
    // destructor body frees the scaler, resampler and fifo before any member.
    Codec m_videoDecoder, m_audioDecoder, m_videoEncoder, m_audioEncoder;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    SwsContext *m_scaler = nullptr;
    SwrContext *m_resampler = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    Frame m_scaled, m_decoded, m_samples;
    Packet m_encoded;
    int64_t m_nextVideoPts = 0; // in frames of the profile's rate
    int64_t m_nextAudioPts = 0; // in samples
    // Source time of the first picture, in the input stream's time base. Output frames are counted
    // from it, so a source that starts at ten seconds still yields frame 0 first.
    int64_t m_firstVideoPts = AV_NOPTS_VALUE;
    // Starts at -1, so the first computed percentage is always passed on.
    int m_lastPercent = -1;
};

bool Conversion::openInput(const QString &source, QString *detail)
{
    m_in.p = avformat_alloc_context();
    // The callback reads the cancel flag itself, so opening, probing and reading all stop once it
    // is set.
    m_in.p->interrupt_callback = { interruptCallback, const_cast<std::atomic_bool *>(&m_cancel) };
    int e = avformat_open_input(&m_in.p, QFile::encodeName(source).constData(), nullptr, nullptr);
    if (e < 0) {
        *detail = QStringLiteral("open: ") + averror(e);
        return false;
    }
    e = avformat_find_stream_info(m_in.p, nullptr);
    if (e < 0) {
        *detail = QStringLiteral("stream info: ") + averror(e);
        return false;
    }
    m_videoIndex = av_find_best_stream(m_in.p, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A still picture (a cover in a sound file, a lone image) is no video.
    if (m_videoIndex >= 0 && (m_in.p->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        m_videoIndex = -1;
    // Inputs read by an image2 demuxer, or by one whose name ends in _pipe, are refused as not
    // video even when they report a video stream.
    if (m_videoIndex < 0 || !m_in.p->iformat || QByteArray(m_in.p->iformat->name).contains("image2")
        || QByteArray(m_in.p->iformat->name).endsWith("_pipe")) {
        *detail = QStringLiteral("no video stream");
        return false;
    }
    // Passing the video index as the related stream prefers sound that belongs with the chosen
    // picture. A negative result means no sound and is handled in openAudio.
    m_audioIndex = av_find_best_stream(m_in.p, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
    return true;
}

bool Conversion::openVideo(QString *detail)
{
    const AVStream *in = m_in.p->streams[m_videoIndex];
    const AVCodec *decoder = avcodec_find_decoder(in->codecpar->codec_id);
    if (!decoder) {
        *detail = QStringLiteral("no decoder for the video");
        return false;
    }
    m_videoDecoder.p = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(m_videoDecoder.p, in->codecpar);
    m_videoDecoder.p->thread_count = 0; // as many as the machine has
    // With pkt_timebase set, the decoder gives best_effort_timestamp in the stream's own units,
    // which videoFrame relies on.
    m_videoDecoder.p->pkt_timebase = in->time_base;
    int e = avcodec_open2(m_videoDecoder.p, decoder, nullptr);
    if (e < 0) {
        *detail = QStringLiteral("video decoder: ") + averror(e);
        return false;
    }

    const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (!encoder) {
        *detail = QStringLiteral("no WMV2 encoder");
        return false;
    }
    AVCodecContext *c = m_videoEncoder.p = avcodec_alloc_context3(encoder);
    c->width = m_profile.width;
    c->height = m_profile.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // The encoder's time base is one frame: at 25 frames per second, a pts of 50 is the two-second
    // mark.
    c->time_base = { 1, m_profile.framesPerSecond };
    c->framerate = { m_profile.framesPerSecond, 1 };
    c->sample_aspect_ratio = { 1, 1 };
    c->bit_rate = m_profile.videoBitRate;
    // One key frame every keyFrameSeconds: at 25 frames per second and 2 seconds, a group is 50
    // frames.
    c->gop_size = m_profile.framesPerSecond * m_profile.keyFrameSeconds;
    // This needs m_out.p, so openOutput must run before openVideo, as run does.
    if (m_out.p->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    e = avcodec_open2(c, encoder, nullptr);
    if (e < 0) {
        *detail = QStringLiteral("video encoder: ") + averror(e);
        return false;
    }
    // Streams are numbered in the order they are made, so video is stream 0 and sound, if any,
    // stream 1.
    m_videoStream = avformat_new_stream(m_out.p, nullptr);
    avcodec_parameters_from_context(m_videoStream->codecpar, c);
    m_videoStream->time_base = c->time_base;
    m_videoStream->avg_frame_rate = c->framerate;

    // One reusable picture at the profile size. videoFrame scales each source picture into it and
    // encodes it once for each output frame it covers.
    m_scaled.p->format = c->pix_fmt;
    m_scaled.p->width = c->width;
    m_scaled.p->height = c->height;
    e = av_frame_get_buffer(m_scaled.p, 0);
    if (e < 0) {
        *detail = QStringLiteral("frame: ") + averror(e);
        return false;
    }
    return true;
}

bool Conversion::openAudio(QString *detail)
{
    if (m_audioIndex < 0)
        return true; // a silent video stays silent
    const AVStream *in = m_in.p->streams[m_audioIndex];
    const AVCodec *decoder = avcodec_find_decoder(in->codecpar->codec_id);
    if (!decoder) {
        // Sound no decoder reads is left out rather than refusing the picture.
        m_audioIndex = -1;
        return true;
    }
    m_audioDecoder.p = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(m_audioDecoder.p, in->codecpar);
    m_audioDecoder.p->pkt_timebase = in->time_base;
    int e = avcodec_open2(m_audioDecoder.p, decoder, nullptr);
    if (e < 0) {
        *detail = QStringLiteral("audio decoder: ") + averror(e);
        return false;
    }

    const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!encoder) {
        *detail = QStringLiteral("no WMA2 encoder");
        return false;
    }
    AVCodecContext *c = m_audioEncoder.p = avcodec_alloc_context3(encoder);
    c->sample_rate = m_profile.sampleRate;
    // The layout is the default for the channel count, for example stereo for 2.
    av_channel_layout_default(&c->ch_layout, m_profile.channels);
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->bit_rate = m_profile.audioBitRate;
    c->time_base = { 1, m_profile.sampleRate };
    if (m_out.p->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    e = avcodec_open2(c, encoder, nullptr);
    if (e < 0) {
        *detail = QStringLiteral("audio encoder: ") + averror(e);
        return false;
    }
    m_audioStream = avformat_new_stream(m_out.p, nullptr);
    avcodec_parameters_from_context(m_audioStream->codecpar, c);
    m_audioStream->time_base = c->time_base;

    // Some decoders give only a channel count with an unspecified order. A default layout for that
    // count lets the resampler accept it.
    AVChannelLayout inLayout;
    if (m_audioDecoder.p->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, m_audioDecoder.p->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &m_audioDecoder.p->ch_layout);
    // The resampler converts the decoder's format, rate and layout to the encoder's planar float
    // at the profile rate, so the encoder never sees the source's own format.
    e = swr_alloc_set_opts2(&m_resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout,
        m_audioDecoder.p->sample_fmt, m_audioDecoder.p->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (e < 0 || (e = swr_init(m_resampler)) < 0) {
        *detail = QStringLiteral("resampler: ") + averror(e);
        return false;
    }
    // The fifo starts with room for four encoder frames and holds resampled samples until a whole
    // frame is available.
    m_fifo = av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, c->frame_size * 4);
    return m_fifo != nullptr;
}

bool Conversion::openOutput(const QString &temporary, QString *detail)
{
    // The muxer is chosen by name and no file is opened here. run opens the file after all streams
    // exist.
    int e = avformat_alloc_output_context2(&m_out.p, nullptr, "asf", nullptr);
    if (e < 0) {
        *detail = QStringLiteral("asf muxer: ") + averror(e);
        return false;
    }
    (void)temporary;
    return true;
}

void Conversion::report(int64_t pts, AVRational timeBase)
{
    // Nothing is reported without a callback, a known duration and a timestamp.
    if (!m_progress || m_in.p->duration <= 0 || pts == AV_NOPTS_VALUE)
        return;
    const int64_t start = m_in.p->start_time == AV_NOPTS_VALUE ? 0 : m_in.p->start_time;
    const int64_t at = av_rescale_q(pts, timeBase, AV_TIME_BASE_Q) - start;
    // Capped at 99, so only convert sends 100, after the rename. At 30 seconds into a 60-second
    // source (both in microseconds), the result is 50.
    const int percent = int(std::clamp<int64_t>(at * 100 / m_in.p->duration, 0, 99));
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        m_progress(percent);
    }
}

int Conversion::encode(AVCodecContext *encoder, AVStream *stream, AVFrame *frame)
{
    // A null frame starts the encoder's draining, and the loop then collects its remaining packets
    // until end of stream.
    int e = avcodec_send_frame(encoder, frame);
    if (e < 0)
        return e;
    for (;;) {
        e = avcodec_receive_packet(encoder, m_encoded.p);
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
            return 0;
        if (e < 0)
            return e;
        // Packets come in the encoder's time base and are rescaled to the stream's, which the
        // muxer may have changed when the header was written.
        av_packet_rescale_ts(m_encoded.p, encoder->time_base, stream->time_base);
        m_encoded.p->stream_index = stream->index;
        e = av_interleaved_write_frame(m_out.p, m_encoded.p);
        if (e < 0)
            return e;
    }
}

int Conversion::encodeVideo(AVFrame *frame)
{
    return encode(m_videoEncoder.p, m_videoStream, frame);
}

// Constant frame rate: each decoded picture covers the output frames from its
// own time to the next picture's, so pictures are repeated or dropped as the
// source's rate asks.
int Conversion::videoFrame(AVFrame *frame)
{
    // With no decoder timestamp, the next output frame's time stands in, or 0 for the very first
    // picture.
    int64_t pts = frame->best_effort_timestamp;
    const AVRational inBase = m_in.p->streams[m_videoIndex]->time_base;
    if (pts == AV_NOPTS_VALUE)
        pts = m_firstVideoPts == AV_NOPTS_VALUE
            ? 0
            : av_rescale_q(m_nextVideoPts, m_videoEncoder.p->time_base, inBase);
    if (m_firstVideoPts == AV_NOPTS_VALUE)
        m_firstVideoPts = pts;
    report(pts, inBase);
    // Rounds to the nearest output frame. With an input time base of 1/1000, a first pts of 0 and
    // 25 frames per second, a picture at 1000 maps to frame 25.
    const int64_t at = av_rescale_q_rnd(pts - m_firstVideoPts, inBase, m_videoEncoder.p->time_base,
        AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    if (at < m_nextVideoPts)
        return 0; // the output already has a frame for this moment

    // The cached context is reused while the source size and format stay the same, and rebuilt if
    // they change mid-stream.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format),
        m_profile.width, m_profile.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return AVERROR(EINVAL);
    // The encoder may still hold a reference to the last picture, so the buffer is made writable
    // before it is scaled over.
    int e = av_frame_make_writable(m_scaled.p);
    if (e < 0)
        return e;
    sws_scale(
        m_scaler, frame->data, frame->linesize, 0, frame->height, m_scaled.p->data, m_scaled.p->linesize);
    // A gap in the source repeats its last picture; more than a second of it
    // is kept as a jump in time rather than filled.
    int64_t copies = std::clamp<int64_t>(at - m_nextVideoPts + 1, 1, m_profile.framesPerSecond);
    if (at - m_nextVideoPts + 1 > m_profile.framesPerSecond)
        m_nextVideoPts = at;
    // At 25 frames per second, with the next frame at 10 and a picture mapping to 12, three copies
    // are encoded, as frames 10, 11 and 12.
    for (; copies > 0; --copies) {
        m_scaled.p->pts = m_nextVideoPts++;
        if ((e = encodeVideo(m_scaled.p)) < 0)
            return e;
    }
    return 0;
}

int Conversion::drainAudioFifo(bool flush)
{
    // frame_size is the encoder's fixed number of samples per frame.
    const int frameSize = m_audioEncoder.p->frame_size;
    while (av_audio_fifo_size(m_fifo) >= frameSize || (flush && av_audio_fifo_size(m_fifo) > 0)) {
        const int n = qMin(frameSize, av_audio_fifo_size(m_fifo));
        av_frame_unref(m_samples.p);
        // A fresh buffer is made for each frame, because the previous one may still be held by the
        // encoder.
        m_samples.p->nb_samples = frameSize;
        m_samples.p->format = m_audioEncoder.p->sample_fmt;
        m_samples.p->sample_rate = m_audioEncoder.p->sample_rate;
        av_channel_layout_copy(&m_samples.p->ch_layout, &m_audioEncoder.p->ch_layout);
        int e = av_frame_get_buffer(m_samples.p, 0);
        if (e < 0)
            return e;
        // The last frame is padded with silence: the encoder takes whole frames.
        if (n < frameSize)
            av_samples_set_silence(m_samples.p->data, n, frameSize - n, m_samples.p->ch_layout.nb_channels,
                AVSampleFormat(m_samples.p->format));
        av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_samples.p->data), n);
        // Audio pts counts samples, matching the 1/sampleRate time base, so a padded last frame
        // still advances by a whole frame.
        m_samples.p->pts = m_nextAudioPts;
        m_nextAudioPts += frameSize;
        if ((e = encode(m_audioEncoder.p, m_audioStream, m_samples.p)) < 0)
            return e;
    }
    return 0;
}

int Conversion::audioFrame(AVFrame *frame)
{
    // Asks the resampler how many samples this input, plus anything it holds, can yield. A null
    // frame asks for what remains at the end.
    const int room = swr_get_out_samples(m_resampler, frame ? frame->nb_samples : 0);
    if (room <= 0)
        return 0;
    uint8_t **buffer = nullptr;
    int e = av_samples_alloc_array_and_samples(
        &buffer, nullptr, m_audioEncoder.p->ch_layout.nb_channels, room, m_audioEncoder.p->sample_fmt, 0);
    if (e < 0)
        return e;
    const int got = swr_convert(m_resampler, buffer, room,
        frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr, frame ? frame->nb_samples : 0);
    if (got > 0)
        av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(buffer), got);
    av_freep(&buffer[0]);
    av_freep(&buffer);
    if (got < 0)
        return got;
    // Only whole frames are encoded here. The remainder waits in the fifo for the next call or the
    // final flush.
    return drainAudioFifo(false);
}

int Conversion::decode(AVCodecContext *decoder, const AVPacket *packet, bool video)
{
    int e = avcodec_send_packet(decoder, packet);
    // End of file is tolerated, so sending the drain signal to an already drained decoder is not
    // an error.
    if (e < 0 && e != AVERROR_EOF)
        return e == AVERROR_INVALIDDATA ? 0 : e; // a damaged packet is skipped, as players do
    for (;;) {
        e = avcodec_receive_frame(decoder, m_decoded.p);
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
            return 0;
        if (e < 0)
            return e;
        e = video ? videoFrame(m_decoded.p) : audioFrame(m_decoded.p);
        av_frame_unref(m_decoded.p);
        if (e < 0)
            return e;
        // Checked after each frame, so a packet that decodes to many frames can be cut short.
        if (m_cancel.load())
            return AVERROR_EXIT;
    }
}

ClipConverter::Result Conversion::run(const QString &source, const QString &temporary)
{
    QString detail;
    if (!openInput(source, &detail))
        return fail(ClipConverterText::kNotVideo, detail);
    // openOutput comes first because openVideo and openAudio read the muxer's flags and add
    // streams to it.
    if (!openOutput(temporary, &detail) || !openVideo(&detail) || !openAudio(&detail))
        return fail(ClipConverterText::kFailed, detail);
    // The input's interrupt callback is reused, so creating and writing the file also stop on
    // cancel.
    int e = avio_open2(&m_out.p->pb, QFile::encodeName(temporary).constData(), AVIO_FLAG_WRITE,
        &m_in.p->interrupt_callback, nullptr);
    if (e < 0)
        return fail(ClipConverterText::kCannotWrite, QStringLiteral("create: ") + averror(e));
    e = avformat_write_header(m_out.p, nullptr);
    if (e < 0)
        return fail(ClipConverterText::kCannotWrite, QStringLiteral("header: ") + averror(e));
    if (m_progress)
        m_progress(0);

    Packet packet;
    for (;;) {
        if (m_cancel.load())
            return fail(ClipConverterText::kFailed, QStringLiteral("cancelled"));
        e = av_read_frame(m_in.p, packet.p);
        if (e == AVERROR_EOF)
            break;
        if (e < 0)
            return fail(ClipConverterText::kFailed, QStringLiteral("read: ") + averror(e));
        if (packet.p->stream_index == m_videoIndex)
            e = decode(m_videoDecoder.p, packet.p, true);
        else if (packet.p->stream_index == m_audioIndex)
            e = decode(m_audioDecoder.p, packet.p, false);
        else
            e = 0;
        av_packet_unref(packet.p);
        // Input or disk-full errors are reported as a write failure, and any other error as a
        // conversion failure.
        if (e < 0)
            return fail(e == AVERROR(EIO) || e == AVERROR(ENOSPC) ? ClipConverterText::kCannotWrite
                                                                  : ClipConverterText::kFailed,
                QStringLiteral("convert: ") + averror(e));
    }
    // Drain the decoders, then the encoders.
    if ((e = decode(m_videoDecoder.p, nullptr, true)) < 0
        || (m_audioIndex >= 0 && (e = decode(m_audioDecoder.p, nullptr, false)) < 0)
        || (m_audioIndex >= 0 && (e = audioFrame(nullptr)) < 0)
        || (m_audioIndex >= 0 && (e = drainAudioFifo(true)) < 0) || (e = encodeVideo(nullptr)) < 0
        || (m_audioIndex >= 0 && (e = encode(m_audioEncoder.p, m_audioStream, nullptr)) < 0))
        return fail(ClipConverterText::kFailed, QStringLiteral("flush: ") + averror(e));
    // No output frame means no picture was ever decoded, so the source counts as not a video after
    // all.
    if (m_nextVideoPts == 0)
        return fail(ClipConverterText::kNotVideo, QStringLiteral("no picture decoded"));
    e = av_write_trailer(m_out.p);
    if (e < 0)
        return fail(ClipConverterText::kCannotWrite, QStringLiteral("trailer: ") + averror(e));
    // Buffered writes may fail only now, so the I/O error is checked after flushing and before
    // closing.
    avio_flush(m_out.p->pb);
    if (m_out.p->pb->error < 0)
        return fail(ClipConverterText::kCannotWrite, QStringLiteral("write: ") + averror(m_out.p->pb->error));
    e = avio_closep(&m_out.p->pb);
    if (e < 0)
        return fail(ClipConverterText::kCannotWrite, QStringLiteral("close: ") + averror(e));
    ClipConverter::Result r;
    r.ok = true;
    return r;
}

} // namespace

// Runs one Conversion to a .part file, syncs it, renames it over the target, and removes the
// partial file on any failure.
ClipConverter::Result FfmpegClipConverter::convert(const QString &source, const QString &target,
    const Profile &profile, const std::function<void(int)> &progress, const std::atomic_bool &cancel)
{
    // The temporary file sits beside the target, so the rename stays on one disk.
    const QString temporary = target + QStringLiteral(".part");
    Result result;
    {
        Conversion conversion(profile, progress, cancel);
        result = conversion.run(source, temporary);
    } // closes the output before it is renamed or removed
    if (result.ok) {
        // On disk before the rename, so that a crash leaves the old file or the whole new one.
        const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            result = {};
            result.error = QString::fromLatin1(ClipConverterText::kCannotWrite);
            result.detail = QStringLiteral("sync: ") + QString::fromLocal8Bit(strerror(errno));
        }
        if (fd >= 0)
            ::close(fd);
    }
    if (result.ok
        && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData())
            != 0) {
        result = {};
        result.error = QString::fromLatin1(ClipConverterText::kCannotWrite);
        result.detail = QStringLiteral("rename: ") + QString::fromLocal8Bit(strerror(errno));
    }
    // Any failure, a cancel included, leaves no .part file behind. Success reports 100 only once
    // the target is in place.
    if (!result.ok)
        QFile::remove(temporary);
    else if (progress)
        progress(100);
    return result;
}

// Exported with C linkage and an unmangled name. The object is created with new, and the caller
// owns it.
extern "C" Q_DECL_EXPORT ClipConverter *ktvCreateClipConverter()
{
    return new FfmpegClipConverter;
}
