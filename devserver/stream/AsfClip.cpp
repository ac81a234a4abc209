/*
 * Reads an ASF clip for streaming. open() parses the Header Object and the 50-byte start of the
 * Data Object, then scans every fixed-size data packet to record send times, presentation times
 * and key frames; fromHeader() builds a clip from header bytes alone, with no packets. The header
 * bytes are kept, so fileHeader() and broadcastHeader() can hand out patched copies.
 * packetForTime() and keyPacketAtOrBefore() choose where playback starts, and rewritePacket() and
 * startAtKeyFrame() adjust packet bytes in place before sending. packetAt() serves packets from
 * memory when open() kept them, and otherwise reads them from the file descriptor each time.
 */
#include "AsfClip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devstream {

namespace {

// GUIDs as they are laid out on disk (first three fields little-endian).
constexpr uint8_t kHeaderObject[16]
    = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
constexpr uint8_t kDataObject[16]
    = { 0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
constexpr uint8_t kFileProperties[16]
    = { 0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 };
constexpr uint8_t kStreamProperties[16]
    = { 0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 };
constexpr uint8_t kVideoMedia[16]
    = { 0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B };

// The Data Object's fixed part is a 16-byte id, an 8-byte size, a 16-byte file id, an 8-byte
// packet count and 2 reserved bytes, 50 in all. The packet count read at offset 40 below comes
// from this part.
constexpr size_t kDataObjectHeaderSize = 50;
// Headers above 1 MiB are refused, which also bounds the buffer allocated from a size read off
// disk.
constexpr uint64_t kMaxHeaderSize = 1 << 20;

// ASF stores multi-byte fields low byte first, so the bytes 34 12 read as 0x1234.
uint16_t rd16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t rd64(const uint8_t *p)
{
    return uint64_t(rd32(p)) | (uint64_t(rd32(p + 4)) << 32);
}
void wr32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void wr64(uint8_t *p, uint64_t v)
{
    wr32(p, uint32_t(v));
    wr32(p + 4, uint32_t(v >> 32));
}

// Field sizes coded by the two-bit length types of the packet header.
constexpr size_t kTypeSize[4] = { 0, 1, 2, 4 };

// Reads a field 0, 1, 2 or 4 bytes wide, as chosen by a two-bit length type, and advances pos. A
// type-0 field is absent and reads as 0. The read fails without moving pos when the field would
// run past length.
bool readVar(const uint8_t *data, size_t length, size_t &pos, int type, uint32_t &value)
{
    const size_t n = kTypeSize[type & 3];
    if (pos + n > length)
        return false;
    switch (n) {
    case 0:
        value = 0;
        break;
    case 1:
        value = data[pos];
        break;
    case 2:
        value = rd16(data + pos);
        break;
    default:
        value = rd32(data + pos);
        break;
    }
    pos += n;
    return true;
}

// pread may return fewer bytes than asked, so the read loops. EINTR is retried, and end of file
// (0) or an error fails.
bool preadAll(int fd, uint8_t *out, size_t length, uint64_t offset)
{
    while (length > 0) {
        const ssize_t n = ::pread(fd, out, length, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        length -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Accepts a null error pointer, and its false return lets callers write "return fail(...)".
bool fail(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

std::shared_ptr<AsfClip> AsfClip::open(const std::string &path, bool keepPackets, std::string *error)
{
    // Any failure returns null, and the half-built clip's destructor closes the descriptor. With
    // keepPackets, all packets are read into memory once, so packetAt() copies from there instead
    // of reading the file.
    std::shared_ptr<AsfClip> clip(new AsfClip);
    clip->m_path = path;
    clip->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (clip->m_fd < 0) {
        fail(error, path + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat st { };
    if (::fstat(clip->m_fd, &st) != 0) {
        fail(error, path + ": " + std::strerror(errno));
        return nullptr;
    }
    clip->m_fileSize = uint64_t(st.st_size);
    // parseHeader must run first, because scanPackets relies on the packet size, data offset and
    // video stream that it sets.
    if (!clip->parseHeader(error) || !clip->scanPackets(error))
        return nullptr;
    if (keepPackets) {
        clip->m_packetBytes.resize(clip->m_packets.size() * size_t(clip->m_packetSize));
        if (!preadAll(clip->m_fd, clip->m_packetBytes.data(), clip->m_packetBytes.size(),
                clip->firstPacketOffset())) {
            fail(error, path + ": cannot read the data packets");
            return nullptr;
        }
    }
    return clip;
}

AsfClip::~AsfClip()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool AsfClip::parseHeader(std::string *error)
{
    uint8_t start[30];
    // The first 30 bytes are the Header Object's fixed part, with its 64-bit size at offset 16;
    // the list of header objects starts after them.
    if (m_fileSize < sizeof start || !preadAll(m_fd, start, sizeof start, 0)
        || std::memcmp(start, kHeaderObject, 16) != 0)
        return fail(error, m_path + ": not an ASF file");
    const uint64_t headerSize = rd64(start + 16);
    // The size must cover at least the fixed part and leave room in the file for the Data Object's
    // 50 bytes. A 5000-byte header, for example, needs a file of at least 5050 bytes.
    if (headerSize < 30 || headerSize > kMaxHeaderSize || headerSize + kDataObjectHeaderSize > m_fileSize)
        return fail(error, m_path + ": bad ASF header size");
    // Reads the header together with the Data Object's fixed part, so m_header ends exactly where
    // the first packet begins.
    m_header.resize(size_t(headerSize) + kDataObjectHeaderSize);
    if (!preadAll(m_fd, m_header.data(), m_header.size(), 0))
        return fail(error, m_path + ": cannot read the ASF header");
    return parseHeaderBytes(error);
}

// A pushed header must be exactly the Header Object plus the Data Object's 50 bytes. Such a clip
// has no file and no scanned packets.
std::shared_ptr<AsfClip> AsfClip::fromHeader(const std::vector<uint8_t> &header, std::string *error)
{
    std::shared_ptr<AsfClip> clip(new AsfClip);
    clip->m_path = "pushed header";
    if (header.size() < 30 || std::memcmp(header.data(), kHeaderObject, 16) != 0) {
        fail(error, "not an ASF header");
        return nullptr;
    }
    const uint64_t headerSize = rd64(header.data() + 16);
    if (headerSize < 30 || headerSize > kMaxHeaderSize
        || headerSize + kDataObjectHeaderSize != header.size()) {
        fail(error, "the ASF header is not the Header Object and the start of the Data Object");
        return nullptr;
    }
    clip->m_header = header;
    if (!clip->parseHeaderBytes(error))
        return nullptr;
    return clip;
}

bool AsfClip::parseHeaderBytes(std::string *error)
{
    // Works on m_header from either source. The Data Object id must sit right after the header,
    // and the header's objects are then walked from offset 30.
    const uint64_t headerSize = m_header.size() - kDataObjectHeaderSize;
    m_dataOffset = headerSize;
    const uint8_t *data = m_header.data() + headerSize;
    if (std::memcmp(data, kDataObject, 16) != 0)
        return fail(error, m_path + ": no Data Object after the header");
    m_declaredPackets = rd64(data + 40);

    bool haveFileProperties = false;
    size_t pos = 30;
    // Each object begins with a 16-byte id and a 64-bit size at offset 16, so 24 bytes must remain
    // before another object can be read. Sizes under 24 are refused.
    while (pos + 24 <= headerSize) {
        const uint8_t *object = m_header.data() + pos;
        const uint64_t size = rd64(object + 16);
        // Compared without adding: a size near 2^64 would wrap "pos + size"
        // around and send the walk back to the start for ever.
        if (size < 24 || size > headerSize - pos)
            return fail(error, m_path + ": damaged header object");
        // File Properties gives the preroll (offset 80) and the minimum and maximum packet sizes
        // (offsets 92 and 96). They must be equal and between 32 and 65527 bytes.
        if (std::memcmp(object, kFileProperties, 16) == 0 && size >= 104) {
            haveFileProperties = true;
            m_filePropertiesPos = pos;
            // The preroll is kept only as its low 32 bits.
            m_preroll = uint32_t(rd64(object + 80));
            const uint32_t minSize = rd32(object + 92);
            const uint32_t maxSize = rd32(object + 96);
            if (minSize != maxSize || maxSize < 32 || maxSize > 65535 - 8)
                return fail(error, m_path + ": data packets are not of one usable fixed size");
            m_packetSize = maxSize;
        } else if (std::memcmp(object, kStreamProperties, 16) == 0 && size >= 78) {
            // The first stream of video type becomes m_videoStream, numbered by the low 7 bits of
            // the flags at offset 72. Later video streams are ignored.
            if (std::memcmp(object + 24, kVideoMedia, 16) == 0 && m_videoStream < 0)
                m_videoStream = rd16(object + 72) & 0x7F;
        }
        pos += size_t(size);
    }
    if (!haveFileProperties)
        return fail(error, m_path + ": no File Properties Object");
    return true;
}

bool AsfClip::scanPackets(std::string *error)
{
    const uint64_t first = firstPacketOffset();
    // The available packets are limited by the bytes left in the file. They are then limited by
    // the declared packet count, or by the Data Object's size when that count is 0. For example,
    // 10,000 bytes with 3,200-byte packets gives 3, cut to 2 if the header declares 2.
    uint64_t available = (m_fileSize - first) / m_packetSize;
    const uint64_t dataObjectSize = rd64(m_header.data() + m_dataOffset + 16);
    if (m_declaredPackets > 0)
        available = std::min(available, m_declaredPackets);
    else if (dataObjectSize > kDataObjectHeaderSize)
        available = std::min(available, (dataObjectSize - kDataObjectHeaderSize) / m_packetSize);
    if (available == 0)
        return fail(error, m_path + ": no data packets");

    struct StreamTimes {
        std::vector<uint32_t> starts;
    };
    // Each stream's object start times are collected here and used after the scan to measure how
    // long one pass of the loop lasts.
    std::map<int, StreamTimes> streams;
    m_packets.reserve(size_t(available));
    m_keyBefore.reserve(size_t(available));

    // Packets are read 256 at a time, which bounds both memory use and the number of reads.
    constexpr size_t kBlock = 256;
    std::vector<uint8_t> block;
    ParsedPacket parsed;
    long lastKey = -1;
    for (uint64_t done = 0; done < available;) {
        const size_t count = size_t(std::min<uint64_t>(kBlock, available - done));
        block.resize(count * m_packetSize);
        if (!preadAll(m_fd, block.data(), block.size(), first + done * m_packetSize))
            return fail(error, m_path + ": cannot read the data packets");
        for (size_t i = 0; i < count; ++i) {
            const uint8_t *packet = block.data() + i * m_packetSize;
            if (!parsePacket(packet, m_packetSize, parsed))
                return fail(error, m_path + ": damaged data packet " + std::to_string(done + i));
            PacketInfo info;
            info.sendTime = parsed.sendTime;
            info.duration = parsed.duration;
            bool haveFirst = false;
            for (const Payload &payload : parsed.payloads) {
                // Only payloads that begin a media object (compressed runs, or offset 0) and carry
                // a presentation time count as frame starts. A compressed payload counts once per
                // sub-payload.
                const bool startsObject = payload.compressed || payload.offset == 0;
                if (!startsObject || !payload.hasPresentationTime)
                    continue;
                for (int k = 0; k < payload.subPayloads; ++k)
                    streams[payload.stream].starts.push_back(payload.presentationTime);
                // These per-stream object totals let rewritePacket renumber objects on later
                // passes of the loop.
                m_objectsPerStream[payload.stream] += uint32_t(payload.subPayloads);
                if (!haveFirst || payload.presentationTime < info.firstTime)
                    info.firstTime = payload.presentationTime;
                haveFirst = true;
                if (payload.stream == m_videoStream && payload.keyFrame && !info.keyFrameStart) {
                    info.keyFrameStart = true;
                    info.keyTime = payload.presentationTime;
                }
            }
            // A packet with no frame start uses its send time as its first time.
            if (!haveFirst)
                info.firstTime = info.sendTime;
            // Without a video stream, every packet is a start point. Otherwise lastKey stays at
            // the latest packet that begins a key frame, and m_keyBefore[i] holds it, or -1 when
            // none has appeared yet.
            if (info.keyFrameStart || m_videoStream < 0)
                lastKey = long(m_packets.size());
            m_keyBefore.push_back(lastKey);
            m_packets.push_back(info);
        }
        done += count;
    }

    // A pass of the loop lasts from the earliest presentation time to the end
    // of the last frame of the longest stream; a frame lasts the typical gap
    // between its stream's frames.
    uint32_t earliest = UINT32_MAX;
    uint32_t end = 0;
    for (auto &[stream, times] : streams) {
        auto &starts = times.starts;
        // Every map entry has at least one start, since entries are only created by a push. The
        // median positive gap between sorted starts is taken as a frame's length: starts 0, 40,
        // 80, 200 give gaps 40, 40, 120, a median of 40, and an end of 240.
        std::sort(starts.begin(), starts.end());
        earliest = std::min(earliest, starts.front());
        std::vector<uint32_t> gaps;
        for (size_t i = 1; i < starts.size(); ++i)
            if (starts[i] > starts[i - 1])
                gaps.push_back(starts[i] - starts[i - 1]);
        uint32_t frame = 0;
        if (!gaps.empty()) {
            std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
            frame = gaps[gaps.size() / 2];
        }
        end = std::max(end, starts.back() + frame);
    }
    const PacketInfo &last = m_packets.back();
    // Adding the last packet's duration, at least 1 ms, gives even a single-packet clip a non-zero
    // period. The loop period is the larger of this send span and the presentation span.
    const uint32_t sendSpan
        = last.sendTime - m_packets.front().sendTime + std::max<uint32_t>(last.duration, 1);
    m_loopPeriod = std::max(streams.empty() ? 0 : end - earliest, sendSpan);
    return true;
}

// Patches a copy of the header to describe a finite file of `packets` packets. File Properties
// gets the file size, packet count, durations and flags, and the Data Object gets its size and
// count. For example, 100 packets of 3200 bytes give a Data Object of 320050 bytes.
std::vector<uint8_t> AsfClip::fileHeader(uint64_t packets, uint64_t playDuration, uint64_t sendDuration) const
{
    std::vector<uint8_t> header = m_header;
    uint8_t *fp = header.data() + m_filePropertiesPos;
    const uint64_t dataSize = kDataObjectHeaderSize + packets * m_packetSize;
    wr64(fp + 40, m_dataOffset + dataSize); // file size
    wr64(fp + 56, packets);
    wr64(fp + 64, playDuration);
    wr64(fp + 72, sendDuration);
    wr32(fp + 88, 0x02); // seekable, not a broadcast
    uint8_t *data = header.data() + m_dataOffset;
    wr64(data + 16, dataSize);
    wr64(data + 40, packets);
    return header;
}

// Zeroes the sizes, counts and durations, and sets the Data Object's size to its 50-byte fixed
// part alone.
std::vector<uint8_t> AsfClip::broadcastHeader() const
{
    std::vector<uint8_t> header = m_header;
    uint8_t *fp = header.data() + m_filePropertiesPos;
    wr64(fp + 40, 0); // file size
    wr64(fp + 56, 0); // data packets count
    wr64(fp + 64, 0); // play duration
    wr64(fp + 72, 0); // send duration
    wr32(fp + 88, 0x01); // broadcast, not seekable
    uint8_t *data = header.data() + m_dataOffset;
    wr64(data + 16, kDataObjectHeaderSize);
    wr64(data + 40, 0);
    return header;
}

// Out-of-range indices return false. Otherwise the packet is copied from memory when open() kept
// the packets, or read from its offset in the file.
bool AsfClip::packetAt(size_t index, std::vector<uint8_t> &out) const
{
    if (index >= m_packets.size())
        return false;
    out.resize(m_packetSize);
    if (!m_packetBytes.empty()) {
        std::memcpy(out.data(), m_packetBytes.data() + index * m_packetSize, m_packetSize);
        return true;
    }
    return preadAll(m_fd, out.data(), m_packetSize, firstPacketOffset() + uint64_t(index) * m_packetSize);
}

bool AsfClip::readBytes(uint64_t offset, size_t length, uint8_t *out) const
{
    // Refuses any range that ends past the file size recorded at open.
    if (offset + length > m_fileSize)
        return false;
    return preadAll(m_fd, out, length, offset);
}

size_t AsfClip::packetForTime(uint32_t ms) const
{
    // Stored presentation times include the preroll, so it is added to the target; ms 5000 with a
    // 3000 ms preroll looks for 8000.
    const uint64_t target = uint64_t(ms) + m_preroll;
    size_t candidate = 0;
    bool found = false;
    // Keeps the last packet at or before the target that starts a key frame, or any packet when
    // there is no video stream. The scan stops once a packet's first time and send time are both
    // past the target.
    for (size_t i = 0; i < m_packets.size(); ++i) {
        const PacketInfo &info = m_packets[i];
        const uint32_t time = m_videoStream >= 0 ? info.keyTime : info.firstTime;
        if ((m_videoStream < 0 || info.keyFrameStart) && time <= target) {
            candidate = i;
            found = true;
        }
        if (info.firstTime > target && info.sendTime > target)
            break;
    }
    if (!found)
        return 0;
    // Past the last frame: nothing left to play.
    const PacketInfo &last = m_packets.back();
    // A target more than a second past the last packet returns the packet count. A target before
    // any start point returns 0.
    if (target > uint64_t(std::max(last.firstTime, last.sendTime)) + 1000)
        return m_packets.size();
    return candidate;
}

long AsfClip::keyPacketAtOrBefore(size_t index) const
{
    if (index >= m_keyBefore.size())
        return -1;
    return m_keyBefore[index];
}

bool AsfClip::rewritePacket(uint8_t *packet, size_t length, uint32_t timeShift, uint64_t pass) const
{
    // Shifts the send time and every writable presentation time by timeShift; presentationPos 0
    // marks a payload with no such field. On pass n above 0, each object number is raised by n
    // times its stream's object count and written back in the field's own width. With 120 objects
    // in a stream, object 5 on pass 2 becomes 245.
    ParsedPacket parsed;
    if (!parsePacket(packet, length, parsed))
        return false;
    wr32(packet + parsed.sendTimePos, parsed.sendTime + timeShift);
    for (const Payload &payload : parsed.payloads) {
        if (payload.presentationPos != 0)
            wr32(packet + payload.presentationPos, payload.presentationTime + timeShift);
        if (pass == 0 || payload.objectNumberSize == 0)
            continue;
        const auto it = m_objectsPerStream.find(payload.stream);
        const uint64_t objects = it == m_objectsPerStream.end() ? 0 : it->second;
        const uint64_t shifted = payload.objectNumber + pass * objects;
        uint8_t *p = packet + payload.objectNumberPos;
        for (size_t i = 0; i < payload.objectNumberSize; ++i)
            p[i] = uint8_t(shifted >> (8 * i));
    }
    return true;
}

bool AsfClip::startAtKeyFrame(uint8_t *packet, size_t length) const
{
    // Drops the video payloads that come before the first key-frame start, keeping those of other
    // streams. Returns false when there is no video stream, the packet does not parse, or it holds
    // no key-frame start.
    ParsedPacket parsed;
    if (m_videoStream < 0 || !parsePacket(packet, length, parsed))
        return false;
    const auto key = std::find_if(parsed.payloads.begin(), parsed.payloads.end(), [&](const Payload &p) {
        return p.stream == m_videoStream && p.keyFrame && (p.compressed || p.offset == 0);
    });
    if (key == parsed.payloads.end())
        return false;
    std::vector<const Payload *> kept;
    for (auto it = parsed.payloads.begin(); it != parsed.payloads.end(); ++it)
        if (it >= key || it->stream != m_videoStream)
            kept.push_back(&*it);
    // Nothing comes before the key frame, so the packet stays as it is.
    if (kept.size() == parsed.payloads.size())
        return true;

    // Only a packet of several payloads has some before the key frame's. It
    // is written again with the padding length as a 16-bit field, which every
    // packet has room for once a payload is out.
    const size_t flagsPos = parsed.lengthFlagsPos;
    const uint8_t lengthFlags = packet[flagsPos];
    std::vector<uint8_t> out(packet, packet + flagsPos);
    // Bits 3 and 4 of the length flags become 2, which marks a 16-bit padding field; the other
    // bits are kept.
    out.push_back(uint8_t((lengthFlags & ~0x18) | (2 << 3)));
    out.push_back(packet[flagsPos + 1]);
    size_t pos = flagsPos + 2;
    // The packet length and sequence fields stay as they were.
    const size_t kept1 = kTypeSize[(lengthFlags >> 5) & 3] + kTypeSize[(lengthFlags >> 1) & 3];
    out.insert(out.end(), packet + pos, packet + pos + kept1);
    // Skips the old padding field, whatever its width was.
    pos += kept1 + kTypeSize[(lengthFlags >> 3) & 3];
    const size_t paddingPos = out.size();
    out.insert(out.end(), 2, 0);
    out.insert(out.end(), packet + pos, packet + pos + 6); // send time and duration
    // Keeps the payload length type in the top two bits and writes the new payload count into the
    // low six.
    out.push_back(uint8_t((packet[parsed.payloadFlagsPos] & 0xC0) | kept.size()));
    for (const Payload *payload : kept)
        out.insert(out.end(), packet + payload->begin, packet + payload->end);
    // The rebuilt packet must fit within the stated packet length, or within the buffer when none
    // is stated. The difference becomes padding: a 3200-byte packet rebuilt to 2900 bytes gets
    // 300. The tail is then zero-filled to the full length.
    const size_t used
        = parsed.packetLength != 0 && parsed.packetLength <= length ? parsed.packetLength : length;
    if (out.size() > used)
        return false;
    const size_t padding = used - out.size();
    out[paddingPos] = uint8_t(padding);
    out[paddingPos + 1] = uint8_t(padding >> 8);
    out.resize(length, 0);
    std::memcpy(packet, out.data(), length);
    return true;
}

bool AsfClip::parsePacket(const uint8_t *data, size_t length, ParsedPacket &out)
{
    // Parses one data packet into values and byte positions without changing it, so
    // rewritePacket() and startAtKeyFrame() can write fields in place. Fails whenever a field
    // would run past the packet's end.
    out = ParsedPacket();
    size_t pos = 0;
    if (length < 8)
        return false;
    if (data[0] & 0x80) {
        // Error correction data: its length in the low nibble, length type must be 0.
        if (data[0] & 0x60)
            return false;
        // A first byte of 0x82, for example, means two bytes of error correction data, so the
        // length flags sit at offset 3.
        pos = 1 + (data[0] & 0x0F);
    }
    if (pos + 2 > length)
        return false;
    out.lengthFlagsPos = pos;
    const uint8_t lengthFlags = data[pos++];
    const uint8_t propertyFlags = data[pos++];
    const bool multiple = lengthFlags & 0x01;
    uint32_t packetLength = 0, sequence = 0, padding = 0;
    if (!readVar(data, length, pos, (lengthFlags >> 5) & 3, packetLength)
        || !readVar(data, length, pos, (lengthFlags >> 1) & 3, sequence)
        || !readVar(data, length, pos, (lengthFlags >> 3) & 3, padding))
        return false;
    if (pos + 6 > length)
        return false;
    out.sendTimePos = pos;
    out.sendTime = rd32(data + pos);
    out.duration = rd16(data + pos + 4);
    pos += 6;
    out.packetLength = packetLength;
    // A stated packet length that is non-zero and within the buffer ends the packet, and the
    // padding is then taken off that end. Length 3200 with 100 bytes of padding, for example,
    // leaves payloads ending at 3100.
    size_t end = (packetLength != 0 && packetLength <= length) ? packetLength : length;
    // A packet length shorter than its own header would make "end - pos" wrap.
    if (end < pos || padding > end - pos)
        return false;
    end -= padding;

    // The property flags give the widths of each payload's replicated data length, offset and
    // object number fields.
    const int replicatedType = propertyFlags & 3;
    const int offsetType = (propertyFlags >> 2) & 3;
    const int objectType = (propertyFlags >> 4) & 3;
    int count = 1;
    int payloadLengthType = 0;
    // With several payloads, one byte holds the count in its low six bits and the payload length
    // type in its top two.
    if (multiple) {
        if (pos >= end)
            return false;
        out.payloadFlagsPos = pos;
        count = data[pos] & 0x3F;
        payloadLengthType = (data[pos] >> 6) & 3;
        ++pos;
    }
    for (int n = 0; n < count; ++n) {
        Payload payload;
        if (pos >= end)
            return false;
        payload.begin = pos;
        payload.stream = data[pos] & 0x7F;
        payload.keyFrame = data[pos] & 0x80;
        ++pos;
        payload.objectNumberPos = pos;
        payload.objectNumberSize = kTypeSize[objectType];
        // The offset field follows the object number, and for a compressed payload it holds the
        // presentation time, so its position is kept.
        const size_t offsetPos = pos + payload.objectNumberSize;
        uint32_t replicatedLength = 0;
        if (!readVar(data, end, pos, objectType, payload.objectNumber)
            || !readVar(data, end, pos, offsetType, payload.offset)
            || !readVar(data, end, pos, replicatedType, replicatedLength))
            return false;
        if (pos + replicatedLength > end)
            return false;
        // Replicated data of 8 or more bytes holds the presentation time in its bytes 4 to 7. The
        // value is read here and its position kept for rewriting.
        if (replicatedLength == 1) {
            // Compressed payload: the offset field holds the presentation time,
            // the data is a run of (size byte, media object) pairs.
            payload.compressed = true;
            payload.presentationTime = payload.offset;
            payload.hasPresentationTime = true;
            if (kTypeSize[offsetType] == 4)
                payload.presentationPos = offsetPos;
        } else if (replicatedLength >= 8) {
            payload.presentationTime = rd32(data + pos + 4);
            payload.hasPresentationTime = true;
            payload.presentationPos = pos + 4;
        }
        pos += replicatedLength;
        uint32_t payloadLength = 0;
        if (multiple) {
            if (!readVar(data, end, pos, payloadLengthType, payloadLength))
                return false;
        } else {
            // A single payload runs to the end of the packet, less the padding.
            payloadLength = uint32_t(end - pos);
        }
        if (pos + payloadLength > end)
            return false;
        if (payload.compressed) {
            int objects = 0;
            // Counts sub-payloads by jumping from each size byte past its object. Sizes 10 and 20
            // in a 32-byte run, for example, give 2.
            for (size_t sub = pos; sub < pos + payloadLength; sub += 1 + data[sub])
                ++objects;
            payload.subPayloads = objects;
        }
        pos += payloadLength;
        payload.end = pos;
        out.payloads.push_back(payload);
    }
    return true;
}

} // namespace devstream
