#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsrv {

// The command text of a request: the raw request target without its leading
// "/", percent-decoded exactly once. The client percent-encodes only what
// HTTP cannot carry (space, controls, bytes outside ASCII, "%", "#", "?"),
// so "|", "^", "_", "~" and "/" arrive as they are.
std::string commandTextFromTarget(std::string_view rawTarget);

// Undoes %XX escapes once; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// Splits at every occurrence of `sep` (empty fields kept).
std::vector<std::string> split(std::string_view text, char sep);

// Splits off the last `count` fields separated by `sep`; the text before them
// (which may itself contain `sep`) is returned as the head. Nothing when the
// text has fewer than `count` separators.
struct TailSplit {
    std::string head;
    std::vector<std::string> tail;
};
std::optional<TailSplit> splitTail(std::string_view text, char sep, std::size_t count);

std::string tildesToSpaces(std::string text);
bool startsWith(std::string_view text, std::string_view prefix);
bool isDigits(std::string_view text);

} // namespace devsrv
