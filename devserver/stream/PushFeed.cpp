/*
 * Keeps the running push of one publishing point and hands it to viewers. The encoder's thread
 * calls begin, packet for each data packet, then end; each call changes the state under m_mutex
 * and wakes waiting viewers through m_changed. Each viewer calls join for its start and header,
 * then pump on its own thread, which copies packets out of a bounded ring and sends them without
 * the lock. A session number, bumped by begin, tells pump when a new push has replaced its own.
 */
#include "PushFeed.h"

#include "AsfClip.h"
#include "MmshChunk.h"

#include <chrono>

namespace devstream {

namespace {

// About half a minute of a Go Live profile: enough to hold the last key
// frame (one every 4 s) and to let a slow viewer catch up.
constexpr size_t kKeptPackets = 2048;

// True only when a video payload here is a key frame that begins in this packet (compressed, or at
// offset 0 of its object). A clip without video or a packet that does not parse gives false.
bool startsKeyFrame(const AsfClip &clip, const uint8_t *packet, size_t length)
{
    AsfClip::ParsedPacket parsed;
    if (clip.videoStream() < 0 || !AsfClip::parsePacket(packet, length, parsed))
        return false;
    for (const AsfClip::Payload &p : parsed.payloads)
        if (p.stream == clip.videoStream() && p.keyFrame && (p.compressed || p.offset == 0))
            return true;
    return false;
}

} // namespace

PushFeed::PushFeed() = default;
PushFeed::~PushFeed() = default;

bool PushFeed::begin(const std::vector<uint8_t> &header, std::string *error)
{
    std::shared_ptr<AsfClip> clip = AsfClip::fromHeader(header, error);
    if (!clip)
        return false;
    if (header.size() > MmshChunk::kMaxPayload) {
        if (error)
            *error = "the ASF header is too large for one $H chunk";
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        // A new session empties the ring and numbers packets from 0 again; viewers of the old
        // session leave with "push replaced".
        ++m_session;
        m_live = true;
        m_clip = clip;
        m_broadcastHeader = clip->broadcastHeader();
        m_packets.clear();
        m_nextIndex = 0;
    }
    m_changed.notify_all();
    return true;
}

bool PushFeed::packet(const uint8_t *data, size_t length)
{
    {
        std::lock_guard lock(m_mutex);
        // m_clip is set whenever m_live is, since only begin sets m_live.
        if (!m_live || length > m_clip->packetSize())
            return false;
        Packet p;
        p.index = m_nextIndex++;
        p.bytes.assign(data, data + length);
        // Short packets are zero-padded, so every kept packet has the header's packet size.
        p.bytes.resize(m_clip->packetSize(), 0);
        p.key = startsKeyFrame(*m_clip, p.bytes.data(), p.bytes.size());
        m_packets.push_back(std::move(p));
        while (m_packets.size() > kKeptPackets)
            m_packets.pop_front();
    }
    m_changed.notify_all();
    return true;
}

void PushFeed::end()
{
    {
        std::lock_guard lock(m_mutex);
        // The ring stays, so pump still sends what a viewer had not reached before returning "push
        // ended".
        m_live = false;
    }
    m_changed.notify_all();
}

void PushFeed::wake()
{
    m_changed.notify_all();
}

bool PushFeed::live() const
{
    std::lock_guard lock(m_mutex);
    return m_live;
}

uint32_t PushFeed::packetSize() const
{
    std::lock_guard lock(m_mutex);
    return m_clip ? m_clip->packetSize() : 0;
}

std::optional<PushFeed::Join> PushFeed::join() const
{
    std::lock_guard lock(m_mutex);
    if (!m_live)
        return std::nullopt;
    Join join;
    join.session = m_session;
    join.header = m_broadcastHeader;
    join.start = m_nextIndex;
    join.waitForKey = true;
    // With no key frame kept, the viewer starts at the next packet to arrive and skips to the
    // first key frame.
    for (auto it = m_packets.rbegin(); it != m_packets.rend(); ++it) {
        if (it->key) {
            join.start = it->index;
            join.waitForKey = false;
            break;
        }
    }
    return join;
}

std::string PushFeed::pump(const Join &join,
    const std::function<bool(uint32_t, const uint8_t *, size_t)> &send, const std::function<bool()> &stopping)
{
    // Leave takes the viewer off the count on every return from the loop.
    ++m_viewers;
    struct Leave {
        std::atomic<int> &count;
        ~Leave() { --count; }
    } leave { m_viewers };

    uint64_t next = join.start;
    bool first = true;
    bool skipToKey = join.waitForKey;
    std::shared_ptr<AsfClip> clip;
    std::vector<uint8_t> bytes;
    for (;;) {
        bool key = false;
        {
            std::unique_lock lock(m_mutex);
            // The 500 ms limit has stopping() checked at least twice a second even without a
            // notification.
            m_changed.wait_for(lock, std::chrono::milliseconds(500),
                [&] { return m_session != join.session || !m_live || m_nextIndex > next; });
            if (stopping())
                return "stopped";
            if (m_session != join.session)
                return "push replaced";
            if (m_nextIndex <= next) {
                if (!m_live)
                    return "push ended";
                continue;
            }
            // Example: with packets 100..2147 kept and next at 50, next moves to the newest kept
            // key frame, or to 100 and a skip to the next key frame when none is kept.
            if (m_packets.empty() || next < m_packets.front().index) {
                // The viewer fell behind what is kept: on to the newest key frame.
                next = m_packets.empty() ? m_nextIndex : m_packets.front().index;
                for (auto it = m_packets.rbegin(); it != m_packets.rend(); ++it)
                    if (it->key) {
                        next = it->index;
                        break;
                    }
                first = true;
                skipToKey = true;
                continue;
            }
            const Packet &p = m_packets[size_t(next - m_packets.front().index)];
            // Packet and clip are copied so the send below runs without the lock.
            bytes = p.bytes;
            key = p.key;
            clip = m_clip;
        }
        if (skipToKey && !key) {
            ++next;
            continue;
        }
        skipToKey = false;
        // The first packet may carry the end of the frames before the key
        // frame; a player that decoded those first would start on a broken picture.
        if (first)
            clip->startAtKeyFrame(bytes.data(), bytes.size());
        first = false;
        if (!send(uint32_t(next), bytes.data(), bytes.size()))
            return "viewer left";
        ++next;
    }
}

} // namespace devstream
