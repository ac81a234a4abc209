#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devstream {

class AsfClip;

// The live stream of one publishing point as an encoder pushes it: the ASF
// header of the running push and its latest data packets, which the stream
// server hands on to every viewer of the point. Each push is a session of
// its own; when it ends (the encoder stopped or its connection dropped)
// its viewers get the end of the stream, and the next push starts afresh.
class PushFeed {
public:
    PushFeed();
    ~PushFeed();
    PushFeed(const PushFeed &) = delete;
    PushFeed &operator=(const PushFeed &) = delete;

    // A push begins with this header (Header Object + Data Object start).
    // False, with *error, when it is not a header the server can serve.
    bool begin(const std::vector<uint8_t> &header, std::string *error);
    // One data packet of the running push; one sent without its padding is
    // padded back to the header's packet size. False when no push runs or
    // the packet is larger than that size.
    bool packet(const uint8_t *data, size_t length);
    // The running push is over: viewers get what is left, then the end.
    void end();

    bool live() const;
    int viewers() const { return m_viewers; }
    // The packet size of the running (or last) push, 0 before any.
    uint32_t packetSize() const;

    struct Join {
        uint64_t session = 0;
        std::vector<uint8_t> header; // marked as a broadcast
        uint64_t start = 0; // first packet to send
        bool waitForKey = false; // no key frame yet: skip to the first one
    };
    // Where a new viewer starts: the newest packet where a video key frame
    // begins. Nothing when no push runs.
    std::optional<Join> join() const;

    // Sends the packets of the joined push to one viewer through `send`
    // (location = packet number) until the push ends, `send` fails or
    // `stopping` says so. Returns how it ended, for the log.
    std::string pump(const Join &join,
        const std::function<bool(uint32_t location, const uint8_t *packet, size_t length)> &send,
        const std::function<bool()> &stopping);

    // Wakes every waiting viewer (the server is stopping).
    void wake();

private:
    struct Packet {
        uint64_t index = 0;
        bool key = false;
        std::vector<uint8_t> bytes;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_session = 0;
    bool m_live = false;
    std::shared_ptr<AsfClip> m_clip; // the running push's header
    std::vector<uint8_t> m_broadcastHeader;
    std::deque<Packet> m_packets;
    uint64_t m_nextIndex = 0;
    std::atomic<int> m_viewers { 0 };
};

} // namespace devstream
