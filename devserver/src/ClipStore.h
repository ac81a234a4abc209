#pragma once

#include "Store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// A clip registered after its upload: waiting for an administrator, or
// approved into the catalogue as the title `title`.
struct UploadedClip {
    std::int64_t id = 0;
    std::string uploader, name, section;
    std::string file; // the uploaded file's name in the FTP area's clips/uploads
    Clock uploaded = 0;
    bool approved = false;
    std::string approvedBy, title, category;
    Clock approvedAt = 0;
};

enum class Approval { Approved, NoSuchClip, TitleTaken };

// The clip sections offered for uploads, the clips waiting for approval and
// the titles approved clips became. Shares the Store's database and lock.
class ClipStore {
public:
    explicit ClipStore(Store &store);

    std::vector<std::string> sections();
    // A clip uploaded again under the same name replaces the waiting one.
    void addPending(const UploadedClip &clip);
    // Oldest first.
    std::vector<UploadedClip> pending();
    std::vector<UploadedClip> clips();
    // The waiting clip `id` becomes the title `title` in the catalogue
    // category `category`, free and listed for education accounts, in one
    // transaction; slugFor(id) names its stream path.
    Approval approve(std::int64_t id, const std::string &title, const std::string &category,
        const std::string &admin, Clock now, UploadedClip &approved);
    // The approved clips' titles with their files, to serve them after a restart.
    std::vector<UploadedClip> approved();

    // The stream path element of an approved clip's title.
    static std::string slugFor(std::int64_t clipId);

private:
    Store &m_store;
};

} // namespace devsrv
