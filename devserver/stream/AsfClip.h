#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devstream {

// One ASF file as the server needs it: the header (Header Object plus the
// 50-byte start of the Data Object), the fixed-size data packets with their
// send times and the packets where a video key frame starts.
//
// Packets of a live clip are kept in memory and re-stamped for every pass of
// the loop (rewritePacket); packets of a file are read from disk on demand so
// a long re-run does not sit in memory.
class AsfClip {
public:
    struct PacketInfo {
        uint32_t sendTime = 0; // ms, as written in the packet
        uint16_t duration = 0; // ms
        bool keyFrameStart = false; // a video key frame begins in this packet
        uint32_t keyTime = 0; // presentation time of that key frame (ms, preroll included)
        uint32_t firstTime = 0; // smallest presentation time of a payload starting here
    };

    // Reads and checks the file. keepPackets loads every packet into memory
    // (live clips); otherwise packetAt() reads from disk.
    static std::shared_ptr<AsfClip> open(const std::string &path, bool keepPackets, std::string *error);

    // An ASF header received over the network (Header Object plus the 50-byte
    // start of the Data Object) with no file behind it: header(),
    // broadcastHeader(), fileHeader(), packetSize(), videoStream() and
    // startAtKeyFrame() work, the packet accessors see no packets.
    static std::shared_ptr<AsfClip> fromHeader(const std::vector<uint8_t> &header, std::string *error);

    ~AsfClip();
    AsfClip(const AsfClip &) = delete;
    AsfClip &operator=(const AsfClip &) = delete;

    const std::string &path() const { return m_path; }
    uint64_t fileSize() const { return m_fileSize; }

    // Header Object + Data Object header exactly as in the file.
    const std::vector<uint8_t> &header() const { return m_header; }
    // The same header marked as a broadcast: File Properties flag 0x01,
    // sizes, counts and durations zeroed, Data Object of 50 bytes and no packets.
    std::vector<uint8_t> broadcastHeader() const;

    // The same header describing a finished file of `packets` packets:
    // seekable, with its sizes and the durations given (100-ns units).
    std::vector<uint8_t> fileHeader(uint64_t packets, uint64_t playDuration, uint64_t sendDuration) const;

    uint32_t packetSize() const { return m_packetSize; }
    size_t packetCount() const { return m_packets.size(); }
    uint64_t firstPacketOffset() const { return m_dataOffset + 50; }
    const PacketInfo &packetInfo(size_t index) const { return m_packets[index]; }
    uint32_t preroll() const { return m_preroll; }
    int videoStream() const { return m_videoStream; }

    // Time from the first packet of one pass to the first packet of the next
    // when the clip is played in a loop: the span of its presentation times
    // plus one frame, so the last frame of a pass keeps its full duration.
    uint32_t loopPeriod() const { return m_loopPeriod; }

    // Packet bytes (packetSize() of them). False on a read error.
    bool packetAt(size_t index, std::vector<uint8_t> &out) const;
    // Reads raw file bytes [offset, offset + length) for byte-range serving.
    bool readBytes(uint64_t offset, size_t length, uint8_t *out) const;

    // The packet to start from for a viewer who asks for presentation time
    // `ms` (preroll not included): the last packet at or before it where a
    // video key frame starts; packetCount() past the end.
    size_t packetForTime(uint32_t ms) const;
    // The last key frame packet at or before `index`, or -1 when none.
    long keyPacketAtOrBefore(size_t index) const;

    // Shifts send and presentation times of a packet by `timeShift` ms and
    // media object numbers by `pass` times the number of objects each stream
    // has in the clip, so a stream looped `pass` times stays continuous.
    // False if the packet cannot be parsed (it is then left unchanged).
    bool rewritePacket(uint8_t *packet, size_t length, uint32_t timeShift, uint64_t pass) const;

    // Makes `packet` (a key frame packet) the first a viewer gets: the video
    // payloads before the key frame that starts in it (the frames before it,
    // or the end of one) are taken out and the packet padded back to its
    // size, so a player's first picture is the key frame. False, and the
    // packet unchanged, when no video key frame starts in it or it cannot be
    // parsed.
    bool startAtKeyFrame(uint8_t *packet, size_t length) const;

    // Parsing hooks, public for tests.
    struct Payload {
        int stream = 0;
        size_t begin = 0, end = 0; // the payload's bytes in the packet, its stream byte first
        bool keyFrame = false;
        uint32_t objectNumber = 0;
        uint32_t offset = 0; // offset into the media object, or presentation time when compressed
        bool compressed = false;
        int subPayloads = 1; // media objects carried (compressed payloads carry several)
        uint32_t presentationTime = 0;
        bool hasPresentationTime = false;
        size_t objectNumberPos = 0, objectNumberSize = 0;
        size_t presentationPos = 0; // position of the 4-byte presentation time, 0 if none
    };
    struct ParsedPacket {
        size_t lengthFlagsPos = 0; // after the error correction data
        size_t payloadFlagsPos = 0; // multiple payloads only, else 0
        uint32_t packetLength = 0; // 0 when the packet does not say
        uint32_t sendTime = 0;
        uint16_t duration = 0;
        size_t sendTimePos = 0;
        std::vector<Payload> payloads;
    };
    static bool parsePacket(const uint8_t *packet, size_t length, ParsedPacket &out);

private:
    AsfClip() = default;
    bool parseHeader(std::string *error);
    bool parseHeaderBytes(std::string *error);
    bool scanPackets(std::string *error);

    std::string m_path;
    int m_fd = -1;
    uint64_t m_fileSize = 0;
    std::vector<uint8_t> m_header;
    size_t m_filePropertiesPos = 0; // offset of the File Properties Object in m_header
    uint64_t m_dataOffset = 0; // offset of the Data Object in the file
    uint64_t m_declaredPackets = 0;
    uint32_t m_packetSize = 0;
    uint32_t m_preroll = 0;
    int m_videoStream = -1;
    uint32_t m_loopPeriod = 0;
    std::vector<PacketInfo> m_packets;
    std::vector<long> m_keyBefore; // last key frame packet at or before each packet
    std::map<int, uint32_t> m_objectsPerStream;
    std::vector<uint8_t> m_packetBytes; // live clips only
};

} // namespace devstream
