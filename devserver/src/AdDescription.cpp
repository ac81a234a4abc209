/*
 * Reads an ad's INI description line by line: each line is trimmed, and blank and comment lines
 * are skipped. Section headers decide whether the key lines after them count, and only the four
 * known keys inside "General" are kept, after their values are trimmed and unquoted. The helpers
 * above it trim, lower-case and unquote single values for parse.
 */
#include "AdDescription.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace devsrv {

namespace {

std::string trimmed(const std::string &text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto begin = std::find_if(text.begin(), text.end(), notSpace);
    const auto end = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    // When the text is all white space, the forward search ends past the backward one, so the
    // empty string is returned instead of an inverted range.
    return begin < end ? std::string(begin, end) : std::string();
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string unquoted(const std::string &value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value;
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        // A backslash right before the closing quote has nothing after it inside the quotes, so it
        // is kept as it is; any escape other than \n and \t gives the escaped character itself,
        // which covers \" and \\.
        if (value[i] == '\\' && i + 2 < value.size()) {
            const char next = value[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace

std::optional<AdDescription> AdDescription::parse(const std::string &text)
{
    std::istringstream in(text);
    AdDescription d;
    bool inGeneral = false;
    bool sawGeneral = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A UTF-8 byte order mark before the first section.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line = line.substr(3);
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // Qt's INI writer names a group called "General" "%General".
            const std::string section = lower(trimmed(line.substr(1, line.size() - 2)));
            // Key lines are read only while the latest header is General, so a later section of
            // another name stops them.
            inGeneral = section == "general" || section == "%general";
            sawGeneral = sawGeneral || inGeneral;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGeneral || equals == std::string::npos)
            continue;
        const std::string key = lower(trimmed(line.substr(0, equals)));
        const std::string value = unquoted(trimmed(line.substr(equals + 1)));
        // Keys match case-insensitively, unknown keys are skipped, and a repeated key keeps its
        // last value.
        if (key == "message")
            d.message = value;
        else if (key == "link")
            d.link = value;
        else if (key == "webfile")
            d.webFile = value;
        else if (key == "mobilefile")
            d.mobileFile = value;
    }
    // An empty "[General]" section still counts and gives a description whose fields are all "".
    if (!sawGeneral)
        return std::nullopt;
    return d;
}

} // namespace devsrv
