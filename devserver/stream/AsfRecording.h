#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devstream {

class AsfClip;

// Keeps a pushed live stream as an ASF file: the packets go to a hidden
// partial file as they arrive; finish() writes the header of a finished,
// seekable file (sizes, packet count, durations) and only then gives the
// file its name, so a half-written recording never sits under a name a
// viewer can open.
class AsfRecording {
public:
    AsfRecording() = default;
    ~AsfRecording();
    AsfRecording(const AsfRecording &) = delete;
    AsfRecording &operator=(const AsfRecording &) = delete;

    // `partPath` receives the data until finish(). False, with *error, on failure.
    bool begin(const std::string &partPath, const std::vector<uint8_t> &header, std::string *error);
    // One data packet, padded to the header's packet size. False on a write
    // error or a packet larger than that size.
    bool packet(const uint8_t *data, size_t length);
    // Completes the file and renames it to `finalPath` (replacing nothing:
    // false when it exists). A recording without packets is removed.
    bool finish(const std::string &finalPath, std::string *error);
    // Removes the partial file.
    void abandon();

    bool active() const { return m_fd >= 0; }
    uint64_t packets() const { return m_packets; }

private:
    int m_fd = -1;
    std::string m_partPath;
    std::shared_ptr<AsfClip> m_clip;
    uint64_t m_packets = 0;
    bool m_haveTimes = false;
    uint32_t m_firstSend = 0, m_endSend = 0; // ms, send times of the first packet and past the last
};

} // namespace devstream
