/*
 * Parses the command text the server receives. The request target loses its leading "/" and is
 * percent-decoded, and the helpers then cut it into fields by "|", "^" or another separator. split
 * and splitCredentials count from the front, while splitTail and splitAccountHead count from the
 * back, so a password or title may itself hold a separator. maskRange hides the password span
 * those splitters report, for the request log.
 */
#include "CommandText.h"

#include <algorithm>

namespace devsrv {

namespace {
// Returns -1 for any character that is not a hex digit, which percentDecode takes as "leave the %
// as it is".
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the "%": "%4" at the end stays literal, while "%41" decodes
        // to one byte and skips both digits.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string commandTextFromTarget(std::string_view rawTarget)
{
    if (!rawTarget.empty() && rawTarget.front() == '/')
        rawTarget.remove_prefix(1);
    return percentDecode(rawTarget);
}

std::vector<std::string> split(std::string_view text, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::optional<TailSplit> splitTail(std::string_view text, char sep, std::size_t count)
{
    TailSplit result;
    result.tail.resize(count);
    std::size_t end = text.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Searches backwards from just before the previous separator; end == 0 ends the search,
        // since end - 1 would wrap. For "a^b^c" with count 2 the tail becomes {"b", "c"} and the
        // head "a".
        const std::size_t pos = end == 0 ? std::string_view::npos : text.rfind(sep, end - 1);
        if (pos == std::string_view::npos)
            return std::nullopt;
        result.tail[count - 1 - i] = std::string(text.substr(pos + 1, end - pos - 1));
        end = pos;
    }
    result.head = std::string(text.substr(0, end));
    return result;
}

std::string tildesToSpaces(std::string text)
{
    for (char &c : text)
        if (c == '~')
            c = ' ';
    return text;
}

std::optional<Credentials> splitCredentials(std::string_view text)
{
    const std::size_t first = text.find('|');
    if (first == std::string_view::npos)
        return std::nullopt;
    Credentials c;
    c.user = std::string(text.substr(0, first));
    c.passwordOffset = first + 1;
    const std::size_t second = text.find('|', first + 1);
    if (second == std::string_view::npos) {
        c.password = std::string(text.substr(first + 1));
        return c;
    }
    c.password = std::string(text.substr(first + 1, second - first - 1));
    c.hasRest = true;
    c.rest = std::string(text.substr(second + 1));
    return c;
}

std::optional<AccountHead> splitAccountHead(std::string_view text, std::size_t count)
{
    auto fields = splitTail(text, '^', count);
    // The "|" is sought only in the head, so a "|" inside the tail fields never counts as the
    // user/password boundary.
    const std::size_t bar = fields ? fields->head.find('|') : std::string::npos;
    if (bar == std::string::npos)
        return std::nullopt;
    AccountHead h;
    h.user = fields->head.substr(0, bar);
    h.password = fields->head.substr(bar + 1);
    h.passwordOffset = bar + 1;
    h.tail = std::move(fields->tail);
    return h;
}

std::string maskRange(const std::string &text, std::size_t offset, std::size_t length)
{
    // An offset past the end leaves the text unchanged; a length running past the end is clamped,
    // so everything from offset on becomes "***".
    if (offset > text.size())
        return text;
    return text.substr(0, offset) + "***" + text.substr(std::min(text.size(), offset + length));
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool isDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace devsrv
