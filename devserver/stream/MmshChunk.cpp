/*
 * Builds the MMSH chunks the server writes: a $H chunk around the ASF header, $D chunks around
 * data packets, and the $E end chunk. $H and $D share append, which writes the 12-byte prefix and
 * then the payload.
 */
#include "MmshChunk.h"

namespace devstream::MmshChunk {

namespace {

void append(std::vector<uint8_t> &out, char type, uint32_t location, uint8_t afFlags, const uint8_t *payload,
    size_t length)
{
    // Counts the 8 prefix bytes after the first four plus the payload, e.g. 8 + 1000 = 1008 for a
    // 1000-byte packet.
    const uint16_t chunkLength = uint16_t(8 + length);
    const uint8_t prefix[kPrefixSize] = {
        '$',
        uint8_t(type),
        uint8_t(chunkLength),
        uint8_t(chunkLength >> 8),
        uint8_t(location),
        uint8_t(location >> 8),
        uint8_t(location >> 16),
        uint8_t(location >> 24),
        0, // incarnation
        afFlags,
        uint8_t(chunkLength),
        uint8_t(chunkLength >> 8),
    };
    out.insert(out.end(), prefix, prefix + kPrefixSize);
    out.insert(out.end(), payload, payload + length);
}

} // namespace

std::vector<uint8_t> header(const std::vector<uint8_t> &asfHeader)
{
    std::vector<uint8_t> out;
    out.reserve(kPrefixSize + asfHeader.size());
    // AF flags 0x0C: the whole header in this one chunk.
    append(out, 'H', 0, 0x0C, asfHeader.data(), asfHeader.size());
    return out;
}

void appendData(
    std::vector<uint8_t> &out, uint32_t location, uint8_t afFlags, const uint8_t *packet, size_t length)
{
    append(out, 'D', location, afFlags, packet, length);
}

std::vector<uint8_t> end(uint32_t reason)
{
    // An $E chunk carries only the 4-byte reason after its length, so the length field is 4.
    return { '$', 'E', 4, 0, uint8_t(reason), uint8_t(reason >> 8), uint8_t(reason >> 16),
        uint8_t(reason >> 24) };
}

} // namespace devstream::MmshChunk
