#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devstream {

// One request head as a media player sends it, and what it asks for.
// Windows Media players (and FFmpeg's mmsh client, which libmpv uses) say
// who they are with User-Agent NSPlayer/... and send their options as Pragma
// lines; a Pragma xPlayStrm=1 turns a Describe into a Play.
class HttpRequest {
public:
    // Parses everything up to the blank line. Nothing when the request line is unusable.
    static std::optional<HttpRequest> parse(std::string_view head);

    const std::string &method() const { return m_method; }
    const std::string &target() const { return m_target; }
    // The target without query, leading '/' and %-escapes: "live/velmar1".
    const std::string &path() const { return m_path; }

    // First value of a header (name compared case-insensitively), "" if absent.
    std::string header(std::string_view name) const;
    std::vector<std::string> headers(std::string_view name) const;

    bool isMmsh() const;
    bool isMmshPlay() const;
    // Pragma stream-time=N (ms) of an MMSH Play: where to start a file.
    std::optional<uint32_t> streamTime() const;
    // Range: bytes=first-[last]; nothing when absent or not a single byte range.
    std::optional<std::pair<uint64_t, std::optional<uint64_t>>> byteRange() const;

private:
    std::string pragmas() const;

    std::string m_method;
    std::string m_target;
    std::string m_path;
    std::vector<std::pair<std::string, std::string>> m_headers;
};

} // namespace devstream
