/*
 * Reads and writes the small key=value release description (version, lowercase SHA-256, signature)
 * and compares dotted numeric versions. `parse` accepts only a well-formed version, a 64-character
 * hex digest and a non-empty signature, and leaves `out` untouched otherwise. `statement` carries
 * the version and digest under a fixed first line, without the signature.
 */
#include "SignedRelease.h"

#include <sstream>
#include <vector>

namespace {

constexpr size_t kMaxVersionLength = 32;

// The parts of a version, or nothing when it is not one.
std::vector<unsigned long> versionParts(const std::string &version)
{
    std::vector<unsigned long> parts;
    if (version.empty() || version.size() > kMaxVersionLength)
        return {};
    std::string part;
    // Running to `size()` closes the last part at the end of the string. An empty part, as in
    // "1..2" or "1.", rejects the whole version.
    for (size_t i = 0; i <= version.size(); ++i) {
        if (i == version.size() || version[i] == '.') {
            // A part longer than 9 digits is refused, which keeps `stoul` below its 32-bit limit.
            // Example: "1.90" gives {1, 90}.
            if (part.empty() || part.size() > 9)
                return {};
            parts.push_back(std::stoul(part));
            part.clear();
        } else if (version[i] >= '0' && version[i] <= '9') {
            part += version[i];
        } else {
            return {};
        }
    }
    return parts;
}

bool isHex(const std::string &text, size_t length)
{
    if (text.size() != length)
        return false;
    for (const char c : text) {
        // Only lowercase hex digits count, so an uppercase digest fails.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

bool SignedRelease::parse(const std::string &text, SignedRelease &out)
{
    SignedRelease release;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Trailing carriage returns and spaces are trimmed, so CRLF files parse the same.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        // Unknown keys are ignored, and a repeated key keeps its last value.
        if (key == "version")
            release.version = value;
        else if (key == "sha256")
            release.sha256 = value;
        else if (key == "signature")
            release.signature = value;
    }
    if (versionParts(release.version).empty() || !isHex(release.sha256, 64) || release.signature.empty())
        return false;
    out = release;
    return true;
}

std::string SignedRelease::text() const
{
    return "version=" + version + "\nsha256=" + sha256 + "\nsignature=" + signature + '\n';
}

std::string SignedRelease::statement() const
{
    return "Kestrel TV update\nversion=" + version + "\nsha256=" + sha256 + '\n';
}

bool SignedRelease::isNewer(const std::string &version, const std::string &than)
{
    std::vector<unsigned long> a = versionParts(version);
    std::vector<unsigned long> b = versionParts(than);
    if (a.empty() || b.empty())
        return false;
    // "2" and "2.0" are the same version.
    a.resize(std::max(a.size(), b.size()));
    b.resize(a.size());
    // Vectors compare part by part: "1.10" against "1.9" is {1,10} against {1,9}, so it is newer.
    // An invalid version is never newer.
    return a > b;
}
