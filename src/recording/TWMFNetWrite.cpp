#include "TWMFNetWrite.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

namespace {

constexpr int32_t kUnexpected = int32_t(0x8000FFFF);
constexpr int32_t kOutOfMemory = int32_t(0x8007000E);

// A system error as a result code (facility "win32", as the logs have always shown them).
int32_t fromErrno(int error)
{
    return int32_t(0x80070000u | (uint32_t(error) & 0xFFFF));
}

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString hex(int32_t code)
{
    return QString::number(uint32_t(code), 16).toUpper();
}

// A plain HTTP download names the client; a server would answer a Windows
// Media player's name with MMSH framing (the mmsh transport sends that name itself).
const char *const kUserAgent = "KTVWD";

} // namespace

TWMFNetWrite::TWMFNetWrite(QString journalPath, int timeoutMs)
    : m_journal(std::move(journalPath)), m_timeoutMs(timeoutMs)
{
}

TWMFNetWrite::~TWMFNetWrite()
{
    CloseAll();
}

QString TWMFNetWrite::transportAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("mms://"), Qt::CaseInsensitive))
        return QStringLiteral("mmsh://") + address.mid(6);
    return address;
}

void TWMFNetWrite::log(const QString &line)
{
    if (onLog)
        onLog(line);
}

int TWMFNetWrite::interrupted(void *self)
{
    auto *writer = static_cast<TWMFNetWrite *>(self);
    if (writer->m_stop.load())
        return 1;
    const int64_t deadline = writer->m_deadline.load();
    if (deadline && steadyMs() > deadline) {
        writer->m_timedOut = true;
        return 1;
    }
    return 0;
}

void TWMFNetWrite::arm()
{
    m_deadline = steadyMs() + m_timeoutMs;
}

int32_t TWMFNetWrite::Init()
{
    m_file = std::make_unique<AsfRecordingFile>(m_journal);
    m_initialised = true;
    return 0;
}

bool TWMFNetWrite::readFully(uint8_t *out, size_t length, int *code)
{
    size_t got = 0;
    while (got < length) {
        const int n = avio_read(m_reader, out + got, int(std::min<size_t>(length - got, INT_MAX)));
        if (n <= 0) {
            *code = n == 0 ? AVERROR_EOF : n;
            return false;
        }
        got += size_t(n);
    }
    return true;
}

int32_t TWMFNetWrite::openFailure(int code)
{
    // An interrupted transport answers whatever its last call met; Cancel
    // decides.
    if (m_stop.load()) {
        log(QStringLiteral("Opening the source was cancelled"));
        return kCancelled;
    }
    if (m_timedOut.load() || code == AVERROR(ETIMEDOUT)) {
        log(QStringLiteral("The source did not answer within %1 s").arg(m_timeoutMs / 1000.0));
        return kSourceTimedOut;
    }
    return code;
}

int32_t TWMFNetWrite::Configure(const QString &address, const QString &outputFile)
{
    if (!m_initialised || m_reader)
        return kUnexpected;
    m_hrAsync = 0;

    // The file is opened now; a failure shows when writing begins.
    int error = 0;
    if (!m_file->open(outputFile, &error))
        m_fileError = error;
    m_outputFile = outputFile;
    m_url = QFile::encodeName(transportAddress(address));
    m_network = address.contains(QLatin1String("://")) && !address.startsWith(QLatin1String("file:"));
    const int32_t opened = openSource(&m_header, true);
    m_hrAsync = opened;
    // The header's attribute and script objects go to the file unchanged with
    // the rest of the header, so there is nothing to copy one by one here.
    return opened;
}

int32_t TWMFNetWrite::openSource(std::optional<AsfHeader> *header, bool logFailures)
{
    const auto fail = [&](const QString &line) {
        if (logFailures)
            log(line);
    };
    AVDictionary *options = nullptr;
    av_dict_set_int(&options, "rw_timeout", int64_t(m_timeoutMs) * 1000, 0);
    av_dict_set_int(&options, "timeout", int64_t(m_timeoutMs) * 1000, 0);
    av_dict_set(&options, "user_agent", kUserAgent, 0);
    const AVIOInterruptCB interrupt { &TWMFNetWrite::interrupted, this };
    m_timedOut = false;
    arm();
    const int opened = avio_open2(&m_reader, m_url.constData(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (opened < 0) {
        m_reader = nullptr;
        fail(QStringLiteral("Could not open file"));
        return logFailures ? openFailure(opened) : opened;
    }

    // The source is open once its header has arrived.
    std::vector<uint8_t> bytes(30);
    int code = 0;
    size_t length = 0;
    arm();
    if (readFully(bytes.data(), 30, &code)) {
        length = AsfHeader::headerLength(bytes.data());
        if (length == 0)
            code = AVERROR_INVALIDDATA;
    }
    if (length > 0) {
        bytes.resize(length);
        readFully(bytes.data() + 30, length - 30, &code);
    }
    if (code < 0) {
        fail(QStringLiteral("Open failed (hr=$%1)").arg(hex(code)));
        return logFailures ? openFailure(code) : code;
    }

    QString why;
    AsfHeader::Fault fault = AsfHeader::Fault::NotAsf;
    *header = AsfHeader::parse(bytes, &why, &fault);
    if (!*header && fault == AsfHeader::Fault::PacketSize) {
        // Packets are kept whole in memory and padded on disk: a source
        // claiming huge ones would fill both.
        log(QStringLiteral("The stream cannot be recorded: ") + why);
        return kUnsupportedPackets;
    }
    if (!*header) {
        fail(QStringLiteral("Could not Query for IWMProfile"));
        return AVERROR_INVALIDDATA;
    }
    if ((*header)->streamNumbers().empty()) {
        fail(QStringLiteral("GetStreamCount on IWMProfile failed (hr=$%1)").arg(hex(AVERROR_INVALIDDATA)));
        header->reset();
        return AVERROR_INVALIDDATA;
    }
    return 0;
}

int32_t TWMFNetWrite::WritetoNet()
{
    if (!m_initialised || m_thread.joinable())
        return kUnexpected;
    int code = m_fileError;
    if (!m_header || !m_file->isOpen() || !m_file->begin(*m_header, &code)) {
        const int32_t hr = code ? fromErrno(code) : kUnexpected;
        log(QStringLiteral("BeginWriting on IWMWriter failed (hr=$%1)").arg(hex(hr)));
        return hr;
    }
    try {
        m_thread = std::thread([this] { pump(); });
    } catch (const std::system_error &e) {
        const int32_t hr = fromErrno(e.code().value());
        log(QStringLiteral("Could not start IWMReader (hr=$%1)").arg(hex(hr)));
        return hr;
    }
    return 0;
}

void TWMFNetWrite::pump()
{
    size_t size = m_header->packetSize();
    // A file source announces its packets; an index may follow them.
    const uint64_t limit = m_header->broadcast() ? 0 : m_header->declaredPackets();
    std::vector<uint8_t> packet(size);
    while (!m_stop.load()) {
        if (limit && m_samples.load() >= limit) {
            endOfSource(QStringLiteral("EndOfStream detected in reader"));
            return;
        }
        int code = 0;
        arm();
        if (!readFully(packet.data(), size, &code)) {
            if (m_stop.load())
                return;
            if (m_timedOut.load())
                code = AVERROR(ETIMEDOUT);
            const QString why = code == AVERROR_EOF ? QStringLiteral("EndOfStream detected in reader")
                                                    : QStringLiteral("Reader stopped (hr=$%1)").arg(hex(code));
            if (!m_network || !m_header->broadcast()) {
                endOfSource(why);
                return;
            }
            // A live source that breaks or restarts comes back, as the player
            // reconnects to it; the no-data watchdog decides when to give up.
            log(why);
            if (!reconnect())
                return;
            size = m_header->packetSize();
            packet.resize(size);
            continue;
        }
        if (m_checkFirstPacket && !goOn(packet.data(), size))
            return;
        switch (m_file->append(packet.data(), size)) {
        case AsfRecordingFile::Result::Written:
            break;
        case AsfRecordingFile::Result::DiskFull:
            log(QStringLiteral("Could not write to the file: the disk is full (hr=$%1)")
                    .arg(hex(fromErrno(m_file->lastError()))));
            if (onDiskFull)
                onDiskFull();
            return;
        case AsfRecordingFile::Result::Failed:
            log(QStringLiteral("Could not write to the file (hr=$%1)")
                    .arg(hex(fromErrno(m_file->lastError()))));
            return;
        }
        m_samples.fetch_add(1);
        m_bytes.fetch_add(size);
        if (onSample)
            onSample();
    }
}

bool TWMFNetWrite::reconnect()
{
    avio_closep(&m_reader);
    for (int attempt = 1; !m_stop.load(); ++attempt) {
        std::optional<AsfHeader> header;
        const int32_t code = openSource(&header, false);
        if (code == kUnsupportedPackets) {
            endOfSource(QStringLiteral("EndOfStream detected in reader"));
            return false;
        }
        if (code == 0)
            return carryOn(*header, attempt);
        if (m_reader)
            avio_closep(&m_reader);
        if (m_stop.load())
            return false;
        if (attempt == 1)
            log(QStringLiteral("Reconnecting to the source (hr=$%1)").arg(hex(code)));
        // A pause between tries, cut short by Stop.
        for (int waited = 0; waited < kReconnectPauseMs && !m_stop.load(); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool TWMFNetWrite::carryOn(const AsfHeader &header, int attempt)
{
    m_reconnected = QStringLiteral("Reconnected to the source")
        + (attempt > 1 ? QStringLiteral(" after %1 tries").arg(attempt) : QString());
    if (header.streamNumbers() == m_header->streamNumbers() && header.packetSize() == m_header->packetSize()) {
        // The same streams: the file goes on, unless the first packet shows
        // that the source started over (see goOn()).
        m_checkFirstPacket = true;
        return true;
    }
    return nextFile(header, QStringLiteral(": its streams changed, the recording goes on in "));
}

bool TWMFNetWrite::goOn(const uint8_t *packet, size_t length)
{
    m_checkFirstPacket = false;
    const auto times = AsfHeader::packetTimes(packet, length);
    // A source that started over sends its times from the start again; a file
    // whose times go back does not play straight, so the new start gets a file
    // of its own. A source that only lost its connection goes on from the live edge.
    if (times && m_file->packets() > 0 && uint64_t(times->sendMs) + kTimeSlackMs < m_file->endSendMs())
        return nextFile(*m_header, QStringLiteral(": it started over, the recording goes on in "));
    log(m_reconnected + QStringLiteral(": the recording goes on in ") + m_file->path());
    return true;
}

bool TWMFNetWrite::nextFile(const AsfHeader &header, const QString &why)
{
    int code = 0;
    if (m_file->packets() == 0) {
        // Nothing came in this file yet (the source broke again right after
        // its header): it takes the new header rather than being left empty.
        if (!m_file->beginAgain(header, &code)) {
            log(QStringLiteral("BeginWriting on IWMWriter failed (hr=$%1)").arg(hex(fromErrno(code))));
            m_eof = true;
            return false;
        }
        m_header = header;
        log(m_reconnected + why + m_file->path());
        return true;
    }
    // This file is finished whole and the recording goes on in one named after it.
    if (!m_file->finish(&code))
        log(QStringLiteral("Could not EndWriting on IWMWriter (hr=$%1)").arg(hex(fromErrno(code))));
    const QString next = continuationName(m_outputFile, ++m_continuations);
    m_file = std::make_unique<AsfRecordingFile>(m_journal);
    if (!m_file->open(next, &code) || !m_file->begin(header, &code)) {
        log(QStringLiteral("BeginWriting on IWMWriter failed (hr=$%1)").arg(hex(fromErrno(code))));
        m_eof = true;
        return false;
    }
    m_header = header;
    log(m_reconnected + why + next);
    return true;
}

QString TWMFNetWrite::continuationName(const QString &path, int number)
{
    const int dot = path.lastIndexOf(u'.');
    const int slash = path.lastIndexOf(u'/');
    const QString suffix = QStringLiteral(" (%1)").arg(number + 1);
    if (dot > slash)
        return path.left(dot) + suffix + path.mid(dot);
    return path + suffix;
}

void TWMFNetWrite::endOfSource(const QString &line)
{
    m_eof = true;
    log(line);
    // Nothing more can come: the file gets its final header now rather than
    // when the recording is stopped, so it is complete while the page still
    // shows the recording.
    finishFile();
}

int32_t TWMFNetWrite::finishFile()
{
    if (!m_file || !m_file->isOpen())
        return 0;
    if (m_continuations > 0 && m_file->packets() == 0) {
        // A file the recording went on in that never got a packet is no part
        // of the recording.
        m_file->discard();
        return 0;
    }
    int code = 0;
    if (m_file->finish(&code))
        return 0;
    const int32_t hr = fromErrno(code);
    log(QStringLiteral("Could not EndWriting on IWMWriter (hr=$%1)").arg(hex(hr)));
    return hr;
}

int32_t TWMFNetWrite::CloseAll()
{
    if (!m_reader && !m_thread.joinable() && !(m_file && m_file->isOpen()))
        return kUnexpected; // nothing was opened: the reader cannot be stopped
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    int32_t result = finishFile();
    if (m_reader) {
        // A network transport closed after an interrupted read reports the
        // interrupted read again; only a file source's close result means anything.
        const bool network = m_network;
        const int closed = avio_closep(&m_reader);
        if (closed < 0 && result == 0 && !network) {
            result = closed;
            log(QStringLiteral("Could not close the file (hr=$%1)").arg(hex(closed)));
        }
    }
    return result;
}

extern "C" Q_DECL_EXPORT StreamWriter *ktvCreateStreamWriter(const QString *journalPath)
{
    return new TWMFNetWrite(journalPath ? *journalPath : QString());
}
