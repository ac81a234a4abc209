#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The start of an ASF stream as a recording keeps it: the Header Object with
// every object the source put there (attributes, script commands, stream
// properties) followed by the 50-byte start of the Data Object. A recording
// copies these bytes and changes only the File Properties and Data Object
// fields that describe the file's size and length.
class AsfHeader {
public:
    // The largest packet a recording takes. Streaming servers send a few KiB;
    // a header asking for more would have the writer allocate and pad every
    // packet to whatever the source claims.
    static constexpr uint32_t kMaxPacketSize = 64 * 1024;

    // Why a header was refused.
    enum class Fault {
        NotAsf, // not an ASF header, or a damaged one
        PacketSize, // no fixed packet size, or one above kMaxPacketSize
    };

    // Reads `bytes` (Header Object + Data Object start); nullopt, *error and
    // *fault when it is not ASF or its packets cannot be recorded.
    static std::optional<AsfHeader> parse(
        const std::vector<uint8_t> &bytes, QString *error = nullptr, Fault *fault = nullptr);
    // How many bytes the header takes, from the first 30 bytes of a stream; 0 when it is not ASF.
    static size_t headerLength(const uint8_t *first30);

    const std::vector<uint8_t> &bytes() const { return m_bytes; }
    uint32_t packetSize() const { return m_packetSize; }
    uint64_t prerollMs() const { return m_preroll; }
    bool broadcast() const { return m_flags & 0x01; }
    // Packets the source announces (0 for a live stream).
    uint64_t declaredPackets() const { return m_declaredPackets; }
    const std::vector<int> &streamNumbers() const { return m_streams; }
    int scriptCount() const { return m_scriptCount; }
    // The value of a file-level attribute as text ("Title", "WM/Genre", ...), nullopt when absent.
    std::optional<QString> attribute(const QString &name) const;

    // The header a recording starts with: marked as a broadcast with no size
    // and no packets, so a player reads a file cut short up to its last packet.
    std::vector<uint8_t> placeholder() const;
    // The header of a finished file of `packets` packets whose send times span
    // `firstSendMs` to `endSendMs` (the last packet's send time plus its duration).
    std::vector<uint8_t> finished(uint64_t packets, uint32_t firstSendMs, uint32_t endSendMs) const;

    // Send time and duration (ms) written in a data packet.
    struct PacketTimes {
        uint32_t sendMs = 0;
        uint16_t durationMs = 0;
    };
    static std::optional<PacketTimes> packetTimes(const uint8_t *packet, size_t length);

    // The seventeen file-level attributes a recording carries over.
    static const QStringList &copiedAttributes();

private:
    std::vector<uint8_t> withFileFields(uint32_t flags, uint64_t fileSize, uint64_t packets,
        uint64_t playDuration, uint64_t sendDuration, uint64_t dataSize) const;

    std::vector<uint8_t> m_bytes;
    size_t m_fileProperties = 0; // offset of the File Properties Object
    size_t m_dataObject = 0; // offset of the Data Object
    size_t m_contentDescription = 0;
    size_t m_extendedContent = 0;
    uint32_t m_packetSize = 0;
    uint64_t m_preroll = 0;
    uint32_t m_flags = 0;
    uint64_t m_declaredPackets = 0;
    std::vector<int> m_streams;
    int m_scriptCount = 0;
};
