#include "HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace devstream {

namespace {

// Converts through unsigned char, because std::tolower is undefined for negative char values.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Also removes a trailing '\r', so lines ending in CRLF lose their CR.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "%41" becomes 'A'; a '%' without two hex digits after it is kept as written.
std::string percentDecode(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// At most 19 digits, so value*10 + digit always fits in 64 bits; an empty string is rejected.
bool parseNumber(std::string_view s, uint64_t &value)
{
    if (s.empty() || s.size() > 19)
        return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

} // namespace

std::optional<HttpRequest> HttpRequest::parse(std::string_view head)
{
    HttpRequest request;
    size_t lineStart = 0;
    bool first = true;
    // Lines are split at '\n'; the last may have none.
    while (lineStart < head.size()) {
        size_t lineEnd = head.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = head.size();
        const std::string_view line = trim(head.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (first) {
            first = false;
            // The request line needs two spaces, e.g. "GET /live.asf HTTP/1.0"; when the first is
            // missing, the second search starts at npos and also fails.
            const size_t sp1 = line.find(' ');
            const size_t sp2 = line.find(' ', sp1 == std::string_view::npos ? sp1 : sp1 + 1);
            if (sp1 == std::string_view::npos || sp2 == std::string_view::npos)
                return std::nullopt;
            request.m_method = std::string(line.substr(0, sp1));
            request.m_target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
            if (request.m_target.empty() || line.substr(sp2 + 1).rfind("HTTP/", 0) != 0)
                return std::nullopt;
            continue;
        }
        // A blank line ends the headers; a line with no colon is skipped.
        if (line.empty())
            break;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        request.m_headers.emplace_back(
            lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    // An empty head has no request line.
    if (first)
        return std::nullopt;

    std::string_view path = request.m_target;
    if (const size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        // An absolute target (a proxy-style request): keep only the path.
        const size_t slash = path.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of("?#"));
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    request.m_path = percentDecode(path);
    return request;
}

std::string HttpRequest::header(std::string_view name) const
{
    const std::string key = lower(name);
    for (const auto &[n, v] : m_headers)
        if (n == key)
            return v;
    return {};
}

std::vector<std::string> HttpRequest::headers(std::string_view name) const
{
    const std::string key = lower(name);
    std::vector<std::string> values;
    for (const auto &[n, v] : m_headers)
        if (n == key)
            values.push_back(v);
    return values;
}

std::string HttpRequest::pragmas() const
{
    std::string all;
    for (const std::string &value : headers("pragma"))
        all += lower(value) + ",";
    return all;
}

bool HttpRequest::isMmsh() const
{
    const std::string agent = lower(header("user-agent"));
    if (agent.find("nsplayer") != std::string::npos || agent.find("nsserver") != std::string::npos)
        return true;
    const std::string p = pragmas();
    return p.find("xplaystrm=") != std::string::npos || p.find("xclientguid=") != std::string::npos;
}

bool HttpRequest::isMmshPlay() const
{
    return isMmsh() && pragmas().find("xplaystrm=1") != std::string::npos;
}

std::optional<uint32_t> HttpRequest::streamTime() const
{
    const std::string p = pragmas();
    const std::string key = "stream-time=";
    const size_t at = p.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    // Only the leading digits count: players append other text to the last Pragma.
    size_t end = at + key.size();
    // Reads at most 10 digits: "stream-time=12345abc" gives 12345, and 9999999999 is clamped to
    // 4294967295; with no digits, parseNumber fails on the empty text.
    while (end < p.size() && end - at - key.size() < 10 && std::isdigit(static_cast<unsigned char>(p[end])))
        ++end;
    uint64_t value = 0;
    if (!parseNumber(std::string_view(p).substr(at + key.size(), end - at - key.size()), value))
        return std::nullopt;
    return uint32_t(std::min<uint64_t>(value, UINT32_MAX));
}

std::optional<std::pair<uint64_t, std::optional<uint64_t>>> HttpRequest::byteRange() const
{
    // Accepts one range: "bytes=100-" gives (100, none) and "bytes=100-199" gives (100, 199);
    // lists and a last byte below the first are rejected.
    const std::string value = lower(trim(header("range")));
    if (value.rfind("bytes=", 0) != 0)
        return std::nullopt;
    const std::string_view ranges = trim(std::string_view(value).substr(6));
    const size_t dash = ranges.find('-');
    if (dash == std::string_view::npos || ranges.find(',') != std::string_view::npos)
        return std::nullopt;
    uint64_t first = 0, last = 0;
    if (!parseNumber(trim(ranges.substr(0, dash)), first))
        return std::nullopt; // suffix ranges ("bytes=-500") are not needed by players
    const std::string_view lastText = trim(ranges.substr(dash + 1));
    if (lastText.empty())
        return std::make_pair(first, std::optional<uint64_t>());
    if (!parseNumber(lastText, last) || last < first)
        return std::nullopt;
    return std::make_pair(first, std::optional<uint64_t>(last));
}

} // namespace devstream
