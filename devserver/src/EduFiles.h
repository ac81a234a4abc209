#pragma once

#include "EduIni.h"

#include <optional>
#include <string>

namespace devsrv {

class EduStore;
struct EduEntry;

// The education entries' files in the FTP area: ROOT/edu/FOLDER/ holds
// TITLE.ini, TITLE_preface.txt and the pictures and page texts the item
// file names.
class EduFiles {
public:
    explicit EduFiles(std::string ftpRoot);

    std::string folder(const std::string &identifier) const;
    std::string itemFile(const std::string &identifier, const std::string &title) const;
    std::string prefaceFile(const std::string &identifier, const std::string &title) const;

    // The entry's item file, with its subject, class, price and dates taken
    // into `entry`; nothing while the file has not arrived.
    std::optional<EduIni> read(EduEntry &entry) const;

    // The seeded entries' files, written where missing (an author's later
    // upload is kept).
    void seed() const;
    // The benchmark test: `questions` questions, each with its own picture,
    // in teacher/Benchmark Test.ini; its entry is added to `store` when
    // missing. Gives the entry's title.
    std::string seedBenchmark(EduStore &store, int questions) const;

    // Writes `bytes` to a temporary name beside `path`, then renames it.
    static bool writeWhole(const std::string &path, const std::string &bytes);
    static std::string readAll(const std::string &path);

private:
    std::string m_root; // ROOT/edu
};

} // namespace devsrv
