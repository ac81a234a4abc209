/*
 * Builds and checks 16-bit PCM WAV data for the SIP loopback rig. writeTone writes a sine as a
 * mono file with a 44-byte header. toneShare reads a WAV laid out by any writer, keeps its first
 * channel, cuts it into 20 ms frames and uses the Goertzel filter to count the frames dominated by
 * one frequency. The two functions share only the little-endian helpers, and toneShare does not
 * assume the layout that writeTone produces.
 */
#include "ToneWav.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace ToneWav {

namespace {

// WAV fields are little-endian whatever the host order, so each value is converted before its
// bytes are appended.
void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Power of one frequency in a frame (Goertzel).
double goertzel(const qint16 *samples, int count, double frequency, int sampleRate)
{
    // The Goertzel recurrence needs only this one coefficient per frequency, and the frequency
    // need not fall on a DFT bin.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / sampleRate);
    double previous = 0, beforePrevious = 0;
    for (int i = 0; i < count; ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // This is the squared magnitude at the frequency, taken from the last two filter states.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

} // namespace

bool writeTone(const QString &path, double frequency, int seconds, int sampleRate)
{
    // At the default 8000 Hz, 120 s gives 960000 samples, which makes 1920000 data bytes and a
    // RIFF size of 1920036.
    const quint32 samples = quint32(seconds) * quint32(sampleRate);
    QByteArray out;
    out.append("RIFF");
    put32(out, 36 + samples * 2);
    out.append("WAVEfmt ");
    // The fmt body is 16 bytes: format 1 (PCM), 1 channel, the sample rate, a byte rate of rate*2,
    // a block align of 2 and 16 bits per sample.
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, quint32(sampleRate));
    put32(out, quint32(sampleRate) * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data");
    put32(out, samples * 2);
    // An amplitude of 12000 out of 32767 leaves headroom, and the cast through qint16 keeps the
    // two's-complement bits of negative samples.
    for (quint32 i = 0; i < samples; ++i)
        put16(out, quint16(qint16(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * i / sampleRate)))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

double toneShare(const QString &path, double frequency)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // Twelve bytes hold "RIFF", its size and "WAVE", so shorter input is rejected before any chunk
    // is read.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return -1;
    int sampleRate = 0;
    int channels = 0;
    QByteArray data;
    // Walk the chunks: writers put LIST or fact chunks before the data.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16) {
            // Channels sit 2 bytes into the fmt body and the rate 4 bytes in; samples are read as
            // 16-bit whatever the format says.
            channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            sampleRate = int(qFromLittleEndian<quint32>(bytes.constData() + body + 4));
        } else if (id == "data") {
            // A recording still open may carry a size of 0 or too large.
            data = bytes.mid(body, size == 0 ? -1 : qsizetype(size));
            break;
        }
        // Chunks are padded to an even length, so a 17-byte chunk moves the cursor on by 8 + 17 +
        // 1 bytes.
        at = body + size + (size & 1);
    }
    if (sampleRate <= 0 || channels <= 0 || data.isEmpty())
        return -1;
    std::vector<qint16> mono;
    // Only the first channel is kept: with 2 channels a frame is 4 bytes, and its first 2 bytes
    // are read.
    const qsizetype frames = data.size() / (2 * channels);
    mono.reserve(size_t(frames));
    for (qsizetype i = 0; i < frames; ++i)
        mono.push_back(qFromLittleEndian<qint16>(data.constData() + i * 2 * channels));
    // At 8000 Hz a frame is 160 samples, which is 20 ms.
    const int frameLength = sampleRate / 50;
    const qsizetype frameCount = qsizetype(mono.size()) / frameLength;
    // Less than one full frame gives 0 rather than -1, because the file itself was readable.
    if (frameCount == 0)
        return 0;
    qsizetype withTone = 0;
    for (qsizetype f = 0; f < frameCount; ++f) {
        const qint16 *frame = mono.data() + f * frameLength;
        double energy = 0;
        for (int i = 0; i < frameLength; ++i)
            energy += double(frame[i]) * frame[i];
        // Goertzel power of a pure tone is about energy * N / 2; count the
        // frame when most of its energy is at the frequency and it is not near silence.
        const double tone = goertzel(frame, frameLength, frequency, sampleRate);
        const double rms = std::sqrt(energy / frameLength);
        if (rms > 300 && tone > 0.5 * energy * frameLength / 2.0)
            ++withTone;
    }
    // Samples left over after the last full frame are ignored; for example, 3 tone frames out of 4
    // give 0.75.
    return double(withTone) / double(frameCount);
}

} // namespace ToneWav
