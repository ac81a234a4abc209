#pragma once

#include <optional>
#include <string>

namespace devsrv {

// The description file the New Ad window uploads with an ad (TITLE.ini):
// an INI file whose section "General" holds "message", "link", "webfile"
// and "mobilefile". Values may be quoted and escaped the way Qt's and
// Windows' INI writers do it ("a, b" in quotes, \" and \\ inside; Qt
// writes the section as "[%General]" when the group is named explicitly).
struct AdDescription {
    std::string message, link, webFile, mobileFile;

    // Nothing when the text has no "General" section; missing keys stay "".
    static std::optional<AdDescription> parse(const std::string &text);
};

} // namespace devsrv
