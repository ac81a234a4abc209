#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace devstream {

// The framing a Windows Media encoder sends when it pushes a stream to a
// publishing point (the body of its PushStart request): every chunk is '$',
// a type letter, a 16-bit little-endian length of the payload that follows,
// then the payload. $H carries the ASF header, $D one data packet (its
// padding may be left out), $C a changed header, $E the end (a 32-bit
// reason) and $F filler. Unlike the framing a server sends to its players
// there is no location id and no AF flags.
class PushFraming {
public:
    struct Chunk {
        char type = 0;
        std::vector<uint8_t> payload;
    };

    // Takes received bytes. False once the bytes are not push framing; the
    // reader then takes nothing more.
    bool feed(const uint8_t *data, size_t length);
    // The next complete chunk, if one is in.
    std::optional<Chunk> next();
    bool failed() const { return m_failed; }

private:
    std::vector<uint8_t> m_buffer;
    size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace devstream
