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

// user "|" password ["|" rest]: the account fields of the small commands.
// The password runs to the next "|", so the rest (a title, a comment
// subject) may hold "|" itself.
struct Credentials {
    std::string user, password;
    std::size_t passwordOffset = 0; // where the password starts in the text
    bool hasRest = false;
    std::string rest;
};
std::optional<Credentials> splitCredentials(std::string_view text);

// user "|" password "^" and then `count` fields: the stream and title
// requests. The password runs from the first "|" to the fields, so it may
// hold "|" and "^" itself. Nothing without the fields or the "|".
struct AccountHead {
    std::string user, password;
    std::size_t passwordOffset = 0; // where the password starts in the text
    std::vector<std::string> tail;
};
std::optional<AccountHead> splitAccountHead(std::string_view text, std::size_t count);

std::string tildesToSpaces(std::string text);
// `text` with the `length` characters from `offset` (a password) replaced by
// "***", for the request log.
std::string maskRange(const std::string &text, std::size_t offset, std::size_t length);
bool startsWith(std::string_view text, std::string_view prefix);
bool isDigits(std::string_view text);

} // namespace devsrv
