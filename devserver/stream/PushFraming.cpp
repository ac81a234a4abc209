/*
 * Splits a push body into chunks: feed appends received bytes to one buffer, and next takes
 * complete chunks off its front by moving m_pos. A bad start byte or type sets m_failed, after
 * which both give nothing.
 */
#include "PushFraming.h"

namespace devstream {

bool PushFraming::feed(const uint8_t *data, size_t length)
{
    if (m_failed)
        return false;
    // Drop what was read already before the buffer grows.
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 65536) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(m_pos));
        m_pos = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + length);
    return true;
}

std::optional<PushFraming::Chunk> PushFraming::next()
{
    if (m_failed || m_buffer.size() - m_pos < 4)
        return std::nullopt;
    const uint8_t *p = m_buffer.data() + m_pos;
    const char type = char(p[1]);
    if (p[0] != '$' || (type != 'H' && type != 'D' && type != 'C' && type != 'E' && type != 'F')) {
        m_failed = true;
        return std::nullopt;
    }
    const size_t length = size_t(p[2]) | (size_t(p[3]) << 8);
    if (m_buffer.size() - m_pos < 4 + length)
        return std::nullopt;
    Chunk chunk;
    chunk.type = type;
    chunk.payload.assign(p + 4, p + 4 + length);
    m_pos += 4 + length;
    return chunk;
}

} // namespace devstream
