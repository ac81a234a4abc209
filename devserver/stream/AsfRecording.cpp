/*
 * Stores a pushed live stream as a finished ASF file in three steps: begin() reads the received
 * header through AsfClip::fromHeader and writes a zero-packet version of it to the partial file,
 * packet() appends each data packet padded to the header's packet size while tracking the earliest
 * and latest send times, and finish() writes the header again at offset 0 with the real packet
 * count and durations, then links the file under its final name. abandon() closes and deletes the
 * partial file; the destructor and any failing step call it, so an unfinished recording leaves no
 * file behind.
 */
#include "AsfRecording.h"

#include "AsfClip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace devstream {

namespace {

// Writes every byte, retrying on EINTR and continuing after short writes; a zero or failed write
// returns false with errno left for the caller's message.
bool writeAll(int fd, const uint8_t *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace

AsfRecording::~AsfRecording()
{
    abandon();
}

bool AsfRecording::begin(const std::string &partPath, const std::vector<uint8_t> &header, std::string *error)
{
    // Calling begin() on an active recording first drops its partial file.
    abandon();
    m_clip = AsfClip::fromHeader(header, error);
    if (!m_clip)
        return false;
    m_fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        if (error)
            *error = partPath + ": " + std::strerror(errno);
        return false;
    }
    m_partPath = partPath;
    m_packets = 0;
    m_haveTimes = false;
    m_firstSend = m_endSend = 0;
    // The header as it will end up, with no packets yet: the same size, so
    // finish() writes it again in place.
    const std::vector<uint8_t> start = m_clip->fileHeader(0, 0, 0);
    if (!writeAll(m_fd, start.data(), start.size())) {
        if (error)
            *error = partPath + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    return true;
}

bool AsfRecording::packet(const uint8_t *data, size_t length)
{
    if (m_fd < 0 || length > m_clip->packetSize())
        return false;
    // Short packets are zero-filled to the fixed packet size, e.g. 3000 bytes in a 3200-byte clip
    // gain 200 zeros, so every packet takes the same room and the header's sizes stay right;
    // parsing runs on the padded copy.
    std::vector<uint8_t> padded(data, data + length);
    padded.resize(m_clip->packetSize(), 0);
    AsfClip::ParsedPacket parsed;
    // A packet that does not parse is still written and counted; it only adds nothing to the send
    // times.
    if (AsfClip::parsePacket(padded.data(), padded.size(), parsed)) {
        if (!m_haveTimes) {
            m_firstSend = parsed.sendTime;
            m_haveTimes = true;
        }
        // The end is the latest send time plus duration, e.g. send 5000 and duration 300 give
        // 5300.
        m_endSend = std::max(m_endSend, parsed.sendTime + parsed.duration);
    }
    if (!writeAll(m_fd, padded.data(), padded.size()))
        return false;
    ++m_packets;
    return true;
}

bool AsfRecording::finish(const std::string &finalPath, std::string *error)
{
    if (m_fd < 0)
        return false;
    auto failed = [&](const std::string &why) {
        if (error)
            *error = why;
        abandon();
        return false;
    };
    if (m_packets == 0)
        return failed("nothing was recorded");
    // Milliseconds become 100-ns units; play adds the preroll. First 1000 and end 61000 give 60000
    // ms, so send 600000000 and, with 3000 ms preroll, play 630000000.
    const uint64_t sendMs = m_haveTimes && m_endSend > m_firstSend ? m_endSend - m_firstSend : 0;
    const uint64_t sendDuration = sendMs * 10000;
    const uint64_t playDuration = (sendMs + m_clip->preroll()) * 10000;
    const std::vector<uint8_t> header = m_clip->fileHeader(m_packets, playDuration, sendDuration);
    // The final header has the same size as the placeholder from begin(), so it overwrites only
    // the header; fsync puts the data on disk before the file gets its visible name.
    if (::lseek(m_fd, 0, SEEK_SET) != 0 || !writeAll(m_fd, header.data(), header.size())
        || ::fsync(m_fd) != 0)
        return failed(m_partPath + ": " + std::strerror(errno));
    ::close(m_fd);
    m_fd = -1;
    // link() fails when the name is taken: a finished recording is never replaced.
    if (::link(m_partPath.c_str(), finalPath.c_str()) != 0) {
        const std::string why = finalPath + ": " + std::strerror(errno);
        std::remove(m_partPath.c_str());
        return failed(why);
    }
    // After link() the data lives on under finalPath, so removing the partial name only drops the
    // hidden entry.
    std::remove(m_partPath.c_str());
    m_partPath.clear();
    return true;
}

void AsfRecording::abandon()
{
    // Resets the descriptor and path, so later calls, including the destructor's, do nothing.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_partPath.empty()) {
        std::remove(m_partPath.c_str());
        m_partPath.clear();
    }
}

} // namespace devstream
