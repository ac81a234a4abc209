/*
 * Turns an ASF byte stream that arrives in chunks of any size into push frames. append buffers the
 * bytes, and cut consumes whatever is complete. First comes the whole header: its length and
 * packet size are checked, and it becomes one H frame. Then come fixed-size data packets, each
 * with its declared padding cut off, as D frames. Frames wait in a queue until takeFrame pops them
 * in order. Any failure records a reason and drops pending bytes, and every later append then
 * returns false.
 */
#include "AsfPushFramer.h"

#include "recording/AsfHeader.h"

namespace {

// Reads size bytes from `at` as little-endian, so bytes 0x34 0x12 give 0x1234. The caller checks
// the bounds.
uint64_t le(const QByteArray &bytes, qsizetype at, int size)
{
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// Sizes of the 2-bit length types of the payload parsing information.
int typeSize(int type)
{
    // The length-type values 0, 1 and 2 mean a field of that many bytes; 3 means a 4-byte field.
    return type == 3 ? 4 : type;
}

} // namespace

bool AsfPushFramer::append(const char *data, size_t size)
{
    if (!m_error.isEmpty())
        return false;
    m_pending.append(data, qsizetype(size));
    cut();
    return m_error.isEmpty();
}

void AsfPushFramer::cut()
{
    if (m_header.isEmpty()) {
        // Fewer than 30 bytes: wait for more before asking headerLength for the length.
        if (m_pending.size() < 30)
            return;
        const size_t whole = AsfHeader::headerLength(reinterpret_cast<const uint8_t *>(m_pending.constData()));
        if (whole == 0) {
            fail(QStringLiteral("the stream does not start with an ASF Header Object"));
            return;
        }
        // A header over 65535 bytes cannot be described by a frame's 16-bit length field.
        if (whole > size_t(kMaxHeaderSize)) {
            fail(QStringLiteral("ASF header of %1 bytes").arg(whole));
            return;
        }
        // Wait until the whole header is buffered; it is parsed only in one piece.
        if (m_pending.size() < qsizetype(whole))
            return;
        const auto *first = reinterpret_cast<const uint8_t *>(m_pending.constData());
        QString why;
        const std::optional<AsfHeader> header = AsfHeader::parse(std::vector<uint8_t>(first, first + whole), &why);
        if (!header) {
            fail(why);
            return;
        }
        // Data packets are framed the same way, so the packet size must fit the 16-bit length too.
        if (header->packetSize() > uint32_t(kMaxHeaderSize)) {
            fail(QStringLiteral("ASF packet size %1").arg(header->packetSize()));
            return;
        }
        m_packetSize = header->packetSize();
        m_header = m_pending.left(qsizetype(whole));
        m_pending.remove(0, qsizetype(whole));
        m_frames.push_back(frame('H', m_header));
    }
    // Only whole packets are cut. For example, with a packet size of 3200 and 7000 bytes pending,
    // two D frames are made and 600 bytes wait for the next append.
    while (m_pending.size() >= qsizetype(m_packetSize)) {
        QByteArray packet = m_pending.left(m_packetSize);
        m_pending.remove(0, m_packetSize);
        const int padding = paddingLength(packet);
        // A padding equal to or larger than the packet would leave no payload.
        if (padding < 0 || padding >= packet.size()) {
            fail(QStringLiteral("unreadable ASF data packet"));
            return;
        }
        packet.chop(padding);
        m_frames.push_back(frame('D', packet));
    }
}

bool AsfPushFramer::takeFrame(QByteArray *frame)
{
    if (m_frames.empty())
        return false;
    *frame = std::move(m_frames.front());
    m_frames.pop_front();
    return true;
}

QByteArray AsfPushFramer::headerFrame() const
{
    // The frame is rebuilt from the stored header on each call, so a new push can send it again.
    return m_header.isEmpty() ? QByteArray() : frame('H', m_header);
}

bool AsfPushFramer::fail(const QString &why)
{
    m_error = why;
    // Frames already queued stay available to takeFrame; only bytes not yet framed are dropped.
    m_pending.clear();
    return false;
}

QByteArray AsfPushFramer::frame(char type, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 4);
    out.append('$');
    out.append(type);
    // The length goes low byte first. A 3200-byte payload (0x0C80) gives 0x80 0x0C, and only these
    // 16 bits are written.
    out.append(char(payload.size() & 0xFF));
    out.append(char(payload.size() >> 8 & 0xFF));
    out.append(payload);
    return out;
}

QByteArray AsfPushFramer::endFrame()
{
    // The payload is four zero bytes, so the frame is '$', 'E', 0x04, 0x00 and then four zeros.
    return frame('E', QByteArray(4, '\0'));
}

int AsfPushFramer::paddingLength(const QByteArray &packet)
{
    qsizetype at = 0;
    if (packet.isEmpty())
        return -1;
    const uint8_t errorCorrection = uint8_t(packet[0]);
    // When bit 0x80 is set, the parsing information starts after the error correction flags byte
    // and the data length its low nibble gives.
    if (errorCorrection & 0x80) {
        // Error correction data present: its length in the low nibble.
        at = 1 + (errorCorrection & 0x0F);
    }
    if (packet.size() < at + 2)
        return -1;
    const uint8_t lengthTypes = uint8_t(packet[at]);
    at += 2; // length type flags, property flags
    // Packet length type is bits 5–6, sequence type bits 1–2 and padding length type bits 3–4. For
    // example, 0x10 gives a 2-byte padding field and no others.
    const int packetLengthSize = typeSize(lengthTypes >> 5 & 3);
    const int sequenceSize = typeSize(lengthTypes >> 1 & 3);
    const int paddingSize = typeSize(lengthTypes >> 3 & 3);
    at += packetLengthSize + sequenceSize;
    // The padding field must be followed by the 4-byte send time and the 2-byte duration for the
    // information to count as readable.
    if (packet.size() < at + paddingSize + 6)
        return -1;
    // A zero-size padding field means the packet declares no padding.
    return paddingSize == 0 ? 0 : int(le(packet, at, paddingSize));
}
