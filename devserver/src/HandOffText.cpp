#include "HandOffText.h"

#include <cstdint>

namespace devsrv {

std::optional<std::string> handOffDecode(std::string_view symbols)
{
    std::string out;
    std::uint32_t bits = 0;
    int pending = 0;
    for (char symbol : symbols) {
        const std::size_t value = kHandOffAlphabet.find(symbol);
        if (value == std::string_view::npos)
            return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<char>((bits >> pending) & 0xFF));
        }
        bits &= (1u << pending) - 1;
    }
    // The encoder's last symbol holds fewer than 8 leftover bits, all zero; six
    // or more left over means a symbol too many (a length of 4n + 1).
    if (pending >= 6 || bits != 0)
        return std::nullopt;
    return out;
}

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace devsrv
