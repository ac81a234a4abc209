/*
 * Parses and rewrites the start of an ASF stream for a recording. parse() checks that the buffer
 * is exactly one Header Object plus the 50-byte Data Object start. It then walks the header's
 * child objects and keeps their offsets, the packet size, the preroll and the flags. attribute()
 * reads texts back through those offsets. placeholder() and finished() copy the stored bytes and
 * change only the size, count, duration and flag fields, through withFileFields(). packetTimes()
 * reads one data packet on its own, with no header.
 */
#include "AsfHeader.h"

#include <array>
#include <cstring>

namespace {

using Guid = std::array<uint8_t, 16>;

// GUIDs as ASF stores them: the first three fields little-endian.
constexpr Guid guid(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d)
{
    // Example of the byte order: a = 0x11223344 becomes bytes 44 33 22 11, so a Guid compares byte
    // for byte with what a stream holds.
    return { uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24), uint8_t(b), uint8_t(b >> 8),
        uint8_t(c), uint8_t(c >> 8), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7] };
}

constexpr Guid kHeaderObject
    = guid(0x75B22630, 0x668E, 0x11CF, { 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C });
constexpr Guid kDataObject
    = guid(0x75B22636, 0x668E, 0x11CF, { 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C });
constexpr Guid kFileProperties
    = guid(0x8CABDCA1, 0xA947, 0x11CF, { 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 });
constexpr Guid kStreamProperties
    = guid(0xB7DC0791, 0xA9B7, 0x11CF, { 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 });
constexpr Guid kContentDescription
    = guid(0x75B22633, 0x668E, 0x11CF, { 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C });
constexpr Guid kExtendedContent
    = guid(0xD2D0A440, 0xE307, 0x11D2, { 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50 });
constexpr Guid kScriptCommand
    = guid(0x1EFB1A30, 0x0B62, 0x11D0, { 0xA3, 0x9B, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6 });

// Every header buffer ends with these bytes. withFileFields writes the Data Object's size at +16
// and its packet count at +40.
constexpr size_t kDataObjectStart = 50;
// placeholder() and finished() swap these two bits: a recording in progress is broadcast and not
// seekable, a finished one the reverse.
constexpr uint32_t kBroadcast = 0x01;
constexpr uint32_t kSeekable = 0x02;

bool isGuid(const uint8_t *at, const Guid &g)
{
    return std::memcmp(at, g.data(), g.size()) == 0;
}

uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const uint8_t *p)
{
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}
void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void put64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Reads little-endian UTF-16 units. An odd last byte is skipped and trailing NULs are chopped, so
// stored "Ab\0" gives "Ab".
QString utf16(const uint8_t *p, size_t bytes)
{
    QString text;
    for (size_t i = 0; i + 1 < bytes; i += 2)
        text.append(QChar(le16(p + i)));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// A field of 0, 1, 2 or 4 bytes, as the packet's length type bits say.
bool readSized(const uint8_t *&p, const uint8_t *end, int type, uint32_t &out)
{
    // Types 0 to 3 give 0, 1, 2 and 4 bytes. The pointer moves only when the whole field fits.
    const int size = type == 3 ? 4 : type;
    if (end - p < size)
        return false;
    out = size == 0 ? 0 : size == 1 ? *p : size == 2 ? le16(p) : le32(p);
    p += size;
    return true;
}

} // namespace

const QStringList &AsfHeader::copiedAttributes()
{
    static const QStringList names = { QStringLiteral("Title"), QStringLiteral("Author"),
        QStringLiteral("Description"), QStringLiteral("Rating"), QStringLiteral("Copyright"),
        QStringLiteral("WM/AlbumTitle"), QStringLiteral("WM/Track"), QStringLiteral("WM/PromotionURL"),
        QStringLiteral("WM/AlbumCoverURL"), QStringLiteral("WM/Genre"), QStringLiteral("WM/Year"),
        QStringLiteral("WM/GenreID"), QStringLiteral("WM/MCDI"), QStringLiteral("BannerImageType"),
        QStringLiteral("BannerImageData"), QStringLiteral("BannerImageURL"), QStringLiteral("CopyrightURL") };
    return names;
}

size_t AsfHeader::headerLength(const uint8_t *first30)
{
    if (!isGuid(first30, kHeaderObject))
        return 0;
    // The object size at offset 16 must lie between 30 bytes and 64 MiB. Example: a size of 5000
    // gives 5050, because the Data Object start is added.
    const uint64_t size = le64(first30 + 16);
    if (size < 30 || size > (64u << 20))
        return 0;
    return size_t(size) + kDataObjectStart;
}

std::optional<AsfHeader> AsfHeader::parse(const std::vector<uint8_t> &bytes, QString *error, Fault *fault)
{
    auto refuse = [error, fault](Fault kind, const QString &why) -> std::optional<AsfHeader> {
        if (error)
            *error = why;
        if (fault)
            *fault = kind;
        return std::nullopt;
    };
    auto fail = [&refuse](const char *why) { return refuse(Fault::NotAsf, QString::fromLatin1(why)); };
    // The buffer must be exactly what headerLength() announces, so its last 50 bytes are the Data
    // Object start.
    if (bytes.size() < 30 + kDataObjectStart || headerLength(bytes.data()) != bytes.size())
        return fail("not an ASF header");
    AsfHeader h;
    h.m_bytes = bytes;
    h.m_dataObject = bytes.size() - kDataObjectStart;
    if (!isGuid(bytes.data() + h.m_dataObject, kDataObject))
        return fail("no Data Object after the header");
    const uint8_t *base = bytes.data();
    // Children start after the 30-byte preamble. Each must hold its 24-byte GUID and size and must
    // end at or before the Data Object start.
    for (size_t at = 30; at + 24 <= h.m_dataObject;) {
        const uint64_t size = le64(base + at + 16);
        if (size < 24 || size > h.m_dataObject - at)
            return fail("a header object overruns the header");
        const uint8_t *o = base + at;
        // A known GUID counts only when its object is big enough for the fields read. Short or
        // unknown objects are stepped over by their size.
        if (isGuid(o, kFileProperties) && size >= 104) {
            h.m_fileProperties = at;
            h.m_declaredPackets = le64(o + 56);
            h.m_preroll = le64(o + 80);
            h.m_flags = le32(o + 88);
            h.m_packetSize = le32(o + 92);
            const uint32_t maximum = le32(o + 96);
            // append() gives every packet one fixed slot, so packets of varying size are refused.
            if (maximum != h.m_packetSize)
                return refuse(Fault::PacketSize,
                    QStringLiteral("packets of varying size (%1 to %2 bytes)")
                        .arg(h.m_packetSize)
                        .arg(maximum));
            if (h.m_packetSize > kMaxPacketSize)
                return refuse(Fault::PacketSize,
                    QStringLiteral("packets of %1 bytes (at most %2 are recorded)")
                        .arg(h.m_packetSize)
                        .arg(kMaxPacketSize));
        } else if (isGuid(o, kStreamProperties) && size >= 74) {
            h.m_streams.push_back(le16(o + 72) & 0x7F);
        } else if (isGuid(o, kContentDescription) && size >= 34) {
            h.m_contentDescription = at;
        } else if (isGuid(o, kExtendedContent) && size >= 26) {
            h.m_extendedContent = at;
        } else if (isGuid(o, kScriptCommand) && size >= 44) {
            h.m_scriptCount = le16(o + 40);
        }
        at += size_t(size);
    }
    // An offset of 0 means absent. A child can never sit at 0, because children start at 30.
    if (!h.m_fileProperties)
        return fail("no File Properties Object");
    if (h.m_packetSize < 32)
        return refuse(Fault::PacketSize, QStringLiteral("no packet size"));
    return h;
}

std::optional<QString> AsfHeader::attribute(const QString &name) const
{
    const uint8_t *base = m_bytes.data();
    static const char *const kDescription[] = { "Title", "Author", "Copyright", "Description", "Rating" };
    // Five 16-bit lengths sit at offset 24 and the five strings follow from 34, in kDescription's
    // order. An empty string counts as absent.
    if (m_contentDescription) {
        const uint8_t *o = base + m_contentDescription;
        const size_t end = m_contentDescription + size_t(le64(o + 16));
        size_t at = m_contentDescription + 34;
        for (int i = 0; i < 5; ++i) {
            const size_t length = le16(o + 24 + 2 * i);
            if (at + length > end)
                break;
            if (name == QLatin1String(kDescription[i]) && length > 0)
                return utf16(base + at, length);
            at += length;
        }
    }
    if (m_extendedContent) {
        const uint8_t *o = base + m_extendedContent;
        const size_t end = m_extendedContent + size_t(le64(o + 16));
        // Each entry holds a name length, the name, a value type, a value length and the value.
        // Reading stops at the first entry that would pass the object's end.
        const int count = le16(o + 24);
        size_t at = m_extendedContent + 26;
        for (int i = 0; i < count && at + 2 <= end; ++i) {
            const size_t nameLength = le16(base + at);
            if (at + 2 + nameLength + 4 > end)
                break;
            const QString entry = utf16(base + at + 2, nameLength);
            const int type = le16(base + at + 2 + nameLength);
            const size_t valueLength = le16(base + at + 4 + nameLength);
            const size_t value = at + 6 + nameLength;
            if (value + valueLength > end)
                break;
            // Type 0 is text, and types 3, 4 and 5 with lengths 4, 8 and 2 become decimals.
            // Anything else is shown as lowercase hex, so bytes 01 02 give "0102".
            if (entry == name) {
                if (type == 0)
                    return utf16(base + value, valueLength);
                if (type == 3 && valueLength == 4)
                    return QString::number(le32(base + value));
                if (type == 4 && valueLength == 8)
                    return QString::number(le64(base + value));
                if (type == 5 && valueLength == 2)
                    return QString::number(le16(base + value));
                return QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char *>(base + value), qsizetype(valueLength)).toHex());
            }
            at = value + valueLength;
        }
    }
    return std::nullopt;
}

std::vector<uint8_t> AsfHeader::withFileFields(uint32_t flags, uint64_t fileSize, uint64_t packets,
    uint64_t playDuration, uint64_t sendDuration, uint64_t dataSize) const
{
    // Works on a copy, so the parsed header never changes. The offsets match those parse() reads:
    // packets at 56, flags at 88.
    std::vector<uint8_t> out = m_bytes;
    uint8_t *fp = out.data() + m_fileProperties;
    put64(fp + 40, fileSize);
    put64(fp + 56, packets);
    put64(fp + 64, playDuration);
    put64(fp + 72, sendDuration);
    put32(fp + 88, flags);
    uint8_t *data = out.data() + m_dataObject;
    put64(data + 16, dataSize);
    put64(data + 40, packets);
    return out;
}

std::vector<uint8_t> AsfHeader::placeholder() const
{
    // With sizes, packets and durations at 0, the header claims no packets until finished()
    // rewrites it.
    return withFileFields((m_flags | kBroadcast) & ~kSeekable, 0, 0, 0, 0, kDataObjectStart);
}

std::vector<uint8_t> AsfHeader::finished(uint64_t packets, uint32_t firstSendMs, uint32_t endSendMs) const
{
    // Example: 100 packets of 3200 bytes give 50 + 320000 = 320050. The file size adds
    // m_dataObject, the offset where the Data Object starts.
    const uint64_t dataSize = kDataObjectStart + packets * m_packetSize;
    const uint64_t spanMs = endSendMs > firstSendMs ? endSendMs - firstSendMs : 0;
    // Durations in 100 ns units; the play duration includes the preroll.
    const uint64_t play = (spanMs + m_preroll) * 10000;
    const uint64_t send = spanMs * 10000;
    return withFileFields(
        (m_flags & ~kBroadcast) | kSeekable, m_dataObject + dataSize, packets, play, send, dataSize);
}

std::optional<AsfHeader::PacketTimes> AsfHeader::packetTimes(const uint8_t *packet, size_t length)
{
    const uint8_t *p = packet;
    const uint8_t *end = packet + length;
    if (length < 8)
        return std::nullopt;
    // When the top bit is set, the low four bits count the error correction bytes that are
    // skipped.
    if (*p & 0x80) { // error correction data comes first
        const int size = *p & 0x0F;
        p += 1 + size;
    }
    if (end - p < 2)
        return std::nullopt;
    const uint8_t lengthFlags = *p++;
    ++p; // property flags
    uint32_t ignored = 0;
    // Three length fields are read and thrown away, sized by bits 5-6, 1-2 and 3-4 in that order.
    // The 32-bit send time and 16-bit duration then need six bytes.
    if (!readSized(p, end, (lengthFlags >> 5) & 3, ignored)
        || !readSized(p, end, (lengthFlags >> 1) & 3, ignored)
        || !readSized(p, end, (lengthFlags >> 3) & 3, ignored) || end - p < 6)
        return std::nullopt;
    return PacketTimes { le32(p), le16(p + 4) };
}
