#pragma once

#include <map>
#include <string>

namespace devsrv {

// An entry's item file (TITLE.ini) as the authoring window writes it: a
// "General" section with the count, the dates, the subject, the class and
// the price, and one section per question or page named by its full text.
// Read the way the Windows profile functions read it: a section runs to the
// next line that begins with "[", a key ends at the first "=", nothing is
// taken for an inline comment, section and key names compare in any case.
// Lines of any length; CR LF or LF; a UTF-8 byte order mark is skipped.
class EduIni {
public:
    static EduIni parse(const std::string &text);

    // "" when the section or the key is missing.
    std::string value(const std::string &section, const std::string &key) const;
    bool hasSection(const std::string &section) const;

private:
    // Keys: lower-cased section, then lower-cased key.
    std::map<std::string, std::map<std::string, std::string>> m_sections;
};

} // namespace devsrv
