/*
 * Splits an item file's text into lines and files each "key=value" under the most recent
 * "[section]" header. Section and key names are lower-cased, so value() and hasSection() match
 * them in any case. Values lose only the blanks around them and one pair of enclosing quotes.
 */
#include "EduIni.h"

#include <cctype>

namespace devsrv {

namespace {

std::string trimmed(const std::string &text)
{
    std::size_t begin = 0, end = text.size();
    // Only spaces and tabs count as blanks here; parse removes a trailing CR before calling this.
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A value written quoted by an INI writer that quotes ("a, b").
std::string unquoted(const std::string &value)
{
    // Only a value quoted at both ends loses its quotes: "a, b" in quotes gives a, b, while a
    // value with a lone leading quote stays as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

EduIni EduIni::parse(const std::string &text)
{
    EduIni ini;
    std::map<std::string, std::string> *current = nullptr;
    std::size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // The last line may have no newline: end is then the text's size, and pos moves past it,
        // which ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = trimmed(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The name runs to the last "]": question texts may hold "]" themselves.
            const std::size_t close = line.rfind(']');
            const std::string name
                = close == std::string::npos || close == 0 ? line.substr(1) : line.substr(1, close - 1);
            std::string key = lower(trimmed(name));
            // Qt's INI writer names a group called "General" "%General".
            if (key == "%general")
                key = "general";
            // The pointer stays valid while later sections are added, since std::map does not move
            // its elements on insert.
            current = &ini.m_sections[key];
            continue;
        }
        const std::size_t equals = line.find('=');
        // Key lines before the first section header and lines without "=" are skipped.
        if (!current || equals == std::string::npos)
            continue;
        const std::string key = lower(trimmed(line.substr(0, equals)));
        // The first occurrence of a key wins, as with the profile functions.
        current->emplace(key, unquoted(trimmed(line.substr(equals + 1))));
    }
    return ini;
}

std::string EduIni::value(const std::string &section, const std::string &key) const
{
    const auto s = m_sections.find(lower(trimmed(section)));
    if (s == m_sections.end())
        return {};
    const auto k = s->second.find(lower(key));
    return k == s->second.end() ? std::string() : k->second;
}

bool EduIni::hasSection(const std::string &section) const
{
    return m_sections.count(lower(trimmed(section))) != 0;
}

} // namespace devsrv
