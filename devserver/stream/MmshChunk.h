#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The framing an MMSH server wraps around ASF data in a Play response
// (little-endian):
//   '$', type, length of what follows (16 bits);
//   for $H and $D: location id (32 bits), incarnation (8), AF flags (8),
//   the length again (16), then the ASF header or one data packet;
//   for $E: a 32-bit reason, 0 when the stream is finished.
// Bit 7 of the first byte stays clear: players reject 0xA4 there.
namespace devstream::MmshChunk {

constexpr size_t kPrefixSize = 12;
// The largest ASF header a $H can carry (its length field is 16 bits).
constexpr size_t kMaxPayload = 65535 - 8;

std::vector<uint8_t> header(const std::vector<uint8_t> &asfHeader);
// Appends a $D chunk for one data packet. afFlags is the connection's
// wrapping 0..255 counter.
void appendData(
    std::vector<uint8_t> &out, uint32_t location, uint8_t afFlags, const uint8_t *packet, size_t length);
std::vector<uint8_t> end(uint32_t reason = 0);

} // namespace devstream::MmshChunk
