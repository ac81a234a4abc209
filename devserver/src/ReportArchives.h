#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// The raw statistics the Excel reporting facility downloads from the
// service's port 81: "/webm" (web), "/mobm" (mobile) and "/aggr" (all
// platforms), each a zip archive of one CSV file per month of 2011 to 2015.
// Made once when the server starts, each written whole (temp file + rename).
// A knob swaps in an archive whose entries try to leave the folder they are
// unpacked into, for the client's test of its unpacking.
class ReportArchives {
public:
    // `folder`: where the archives are kept; `contents`: the channel names.
    ReportArchives(std::string folder, std::vector<std::string> contents);

    // Builds the archives; false (and `error`) when one cannot be written.
    bool build(std::string &error);

    // The archive's file for "/webm", "/mobm" or "/aggr"; nothing for other paths.
    std::optional<std::string> fileFor(const std::string &path) const;
    void setHostile(bool hostile);
    bool hostile() const;

    static constexpr int kFirstYear = 2011;
    static constexpr int kLastYear = 2015;
    static const std::vector<std::string> &webPlatforms();
    static const std::vector<std::string> &mobilePlatforms();

private:
    // The CSV text of one month for `platforms`; with `aggregate` one line per
    // day and content summing them, platform "All".
    std::string monthCsv(
        int year, int month, const std::vector<std::string> &platforms, bool aggregate) const;

    std::string m_folder;
    std::vector<std::string> m_contents;
    mutable std::mutex m_mutex;
    bool m_hostile = false;
};

// Writes a zip archive of `entries` (name, bytes) to `path` whole: a temp
// file beside it, renamed over it once complete. Names are stored as given.
bool writeZip(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries,
    std::string &error);

} // namespace devsrv
