/*
 * Builds three statistics archives from repeatable figures and maps request paths to archive
 * files. build() makes one CSV per month from kFirstYear to kLastYear for each of the web, mobile
 * and all-platform kinds through monthCsv(). It passes them to writeZip(), which writes each
 * archive whole, and then writes the hostile archive last. setHostile() and hostile() share
 * m_hostile under m_mutex, so fileFor() can be switched while requests read it.
 */
#include "ReportArchives.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <zip.h>

namespace devsrv {

namespace {

constexpr const char *kHeader = "date,content,platform,views,minutes,users\r\n";

int daysIn(int year, int month)
{
    static const int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Gregorian leap rule: 2012 is divisible by 4 and not by 100, so February 2012 gets 29 days.
    // Month must be 1-12 or kDays is read out of range.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Repeatable figures: the same archive every start.
unsigned figure(unsigned a, unsigned b, unsigned c)
{
    // Unsigned arithmetic wraps instead of overflowing, so equal inputs give equal output.
    unsigned x = a * 2654435761u ^ b * 40503u ^ c * 2246822519u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return x;
}

} // namespace

ReportArchives::ReportArchives(std::string folder, std::vector<std::string> contents)
    : m_folder(std::move(folder)), m_contents(std::move(contents))
{
}

const std::vector<std::string> &ReportArchives::webPlatforms()
{
    static const std::vector<std::string> kWeb = { "Desktop Browser", "Windows Desktop Application" };
    return kWeb;
}

const std::vector<std::string> &ReportArchives::mobilePlatforms()
{
    static const std::vector<std::string> kMobile
        = { "Android", "Windows Phone", "Mobile HLS streams", "Mobile RTSP streams" };
    return kMobile;
}

std::string ReportArchives::monthCsv(
    int year, int month, const std::vector<std::string> &platforms, bool aggregate) const
{
    std::string out = kHeader;
    char date[32];
    for (int day = 1; day <= daysIn(year, month); ++day) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        for (std::size_t c = 0; c < m_contents.size(); ++c) {
            unsigned views = 0, minutes = 0, users = 0;
            for (const std::string &p : platforms) {
                // The seed mixes the date, the content's index and the platform name, so each row
                // gets its own figures. With seed 1000: views 5 + 0 = 5, users 1 + 5 * 40 / 100 =
                // 3, minutes 5 * (3 + 3) = 30.
                const unsigned seed = figure(static_cast<unsigned>(year * 400 + month * 32 + day),
                    static_cast<unsigned>(c), static_cast<unsigned>(std::hash<std::string>()(p)));
                const unsigned v = 5 + seed % 200;
                const unsigned u = 1 + v * (40 + seed % 50) / 100;
                const unsigned mi = v * (3 + (seed >> 8) % 40);
                if (!aggregate) {
                    out += std::string(date) + "," + m_contents[c] + "," + p + "," + std::to_string(v) + ","
                        + std::to_string(mi) + "," + std::to_string(u) + "\r\n";
                }
                views += v;
                minutes += mi;
                users += u;
            }
            // The "All" line sums the same per-platform figures, so it equals the web line plus
            // the mobile lines for that day and content.
            if (aggregate)
                out += std::string(date) + "," + m_contents[c] + ",All," + std::to_string(views) + ","
                    + std::to_string(minutes) + "," + std::to_string(users) + "\r\n";
        }
    }
    return out;
}

bool ReportArchives::build(std::string &error)
{
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    std::vector<std::string> all = webPlatforms();
    all.insert(all.end(), mobilePlatforms().begin(), mobilePlatforms().end());
    struct Kind {
        const char *file, *prefix;
        const std::vector<std::string> *platforms;
        bool aggregate;
    };
    const Kind kinds[] = {
        { "webm.zip", "web", &webPlatforms(), false },
        { "mobm.zip", "mobile", &mobilePlatforms(), false },
        { "aggr.zip", "aggregated", &all, true },
    };
    for (const Kind &k : kinds) {
        std::vector<std::pair<std::string, std::string>> entries;
        char name[48];
        // This gives sixty entries per archive, named like web-2013-07.csv. A failed archive stops
        // the build before the later ones.
        for (int y = kFirstYear; y <= kLastYear; ++y)
            for (int m = 1; m <= 12; ++m) {
                std::snprintf(name, sizeof name, "%s-%04d-%02d.csv", k.prefix, y, m);
                entries.emplace_back(name, monthCsv(y, m, *k.platforms, k.aggregate));
            }
        if (!writeZip((std::filesystem::path(m_folder) / k.file).string(), entries, error))
            return false;
    }
    // Entries that climb out of the unpacking folder or name an absolute path.
    return writeZip((std::filesystem::path(m_folder) / "hostile.zip").string(),
        { { "web-2011-01.csv", std::string(kHeader) + "2011-01-01,Kestrel News,Desktop Browser,1,1,1\r\n" },
            { "../x", "outside the folder\r\n" }, { "/abs", "an absolute path\r\n" } },
        error);
}

std::optional<std::string> ReportArchives::fileFor(const std::string &path) const
{
    if (path != "/webm" && path != "/mobm" && path != "/aggr")
        return std::nullopt;
    // While hostile is set, all three paths answer with hostile.zip.
    const std::string name = hostile() ? "hostile.zip" : path.substr(1) + ".zip";
    return (std::filesystem::path(m_folder) / name).string();
}

void ReportArchives::setHostile(bool hostile)
{
    std::lock_guard lock(m_mutex);
    m_hostile = hostile;
}

bool ReportArchives::hostile() const
{
    std::lock_guard lock(m_mutex);
    return m_hostile;
}

bool writeZip(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries,
    std::string &error)
{
    // The pid keeps two processes writing the same archive apart. A leftover temp file is removed
    // first.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    std::remove(temp.c_str());
    int code = 0;
    zip_t *zip = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        error = "cannot make " + temp;
        return false;
    }
    for (const auto &[name, bytes] : entries) {
        // Flag 0 leaves the bytes owned by `entries`. A source that failed to be added is not
        // owned by the archive, so it is freed here. ZIP_FL_OVERWRITE makes a repeated name
        // replace the earlier entry.
        zip_source_t *source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (source)
                zip_source_free(source);
            error = std::string("cannot add ") + name + ": " + zip_strerror(zip);
            zip_discard(zip);
            std::remove(temp.c_str());
            return false;
        }
    }
    // The buffers must live until zip_close, which writes them out.
    if (zip_close(zip) < 0) {
        // A failed zip_close leaves the handle open, so it is discarded. `path` keeps its previous
        // archive.
        error = std::string("cannot write ") + temp + ": " + zip_strerror(zip);
        zip_discard(zip);
        std::remove(temp.c_str());
        return false;
    }
    // rename swaps the file in one step, so readers see either the old archive or the complete new
    // one.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace devsrv
