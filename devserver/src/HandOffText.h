#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devsrv {

// The client's 6-bit text form of comments and reported entries: every
// character is taken as an 8-bit code, the bits run together and are cut
// into 6-bit symbols, the last symbol padded with zero bits. The symbols are
// the ten digits, the upper-case letters, the lower-case letters, "-" and "_"
// in that order, so the text travels in a request path without escapes.
inline constexpr std::string_view kHandOffAlphabet
    = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";

// The 8-bit codes (Latin-1) the symbols carry; nothing when a symbol is not
// in the alphabet, the length cannot come from whole 8-bit codes, or the
// padding bits are not zero.
std::optional<std::string> handOffDecode(std::string_view symbols);

// Latin-1 codes as UTF-8, the form the store keeps and the answers carry.
std::string latin1ToUtf8(std::string_view latin1);

} // namespace devsrv
