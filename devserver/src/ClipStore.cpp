/*
 * Keeps uploaded clips in the Store's database, with every method holding the Store's mutex for
 * its whole run. The constructor creates the clip tables and seeds the upload sections. addPending
 * queues a clip, and pending, clips and approved read clips back through clipFrom. approve turns a
 * waiting clip into a title and a catalogue entry in one transaction.
 */
#include "ClipStore.h"

namespace devsrv {

namespace {

// clipFrom reads these columns by position, so the order here and there must stay the same.
constexpr const char *kClipColumns = "id, uploader, name, section, file, uploaded, approved, "
                                     "approved_by, title, category, approved_at";

// What the upload window offers; approved clips become catalogue titles of these categories.
const char *const kSections[] = { "Lessons", "Science", "Sport", "Culture" };

UploadedClip clipFrom(sql::Statement &st)
{
    UploadedClip c;
    c.id = st.integer(0);
    c.uploader = st.text(1);
    c.name = st.text(2);
    c.section = st.text(3);
    c.file = st.text(4);
    c.uploaded = st.integer(5);
    c.approved = st.integer(6) != 0;
    c.approvedBy = st.text(7);
    c.title = st.text(8);
    c.category = st.text(9);
    c.approvedAt = st.integer(10);
    return c;
}

} // namespace

ClipStore::ClipStore(Store &store) : m_store(store)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS clip_sections(position INTEGER NOT NULL, name TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS uploaded_clips(
    id INTEGER PRIMARY KEY,
    uploader TEXT NOT NULL REFERENCES accounts(name),
    name TEXT NOT NULL,
    section TEXT NOT NULL,
    file TEXT NOT NULL,
    uploaded INTEGER NOT NULL,
    approved INTEGER NOT NULL DEFAULT 0,
    approved_by TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    category TEXT NOT NULL DEFAULT '',
    approved_at INTEGER NOT NULL DEFAULT 0);
)sql");
    // Sections are seeded only into an empty table, so existing rows and their order survive a
    // restart.
    sql::Statement any(db, "SELECT 1 FROM clip_sections");
    if (any.step())
        return;
    int position = 0;
    for (const char *name : kSections) {
        sql::Statement st(db, "INSERT INTO clip_sections(position, name) VALUES(?1, ?2)");
        // Positions count from 1 in array order, the order sections() sorts by.
        st.bind(1, ++position).bind(2, name).run();
    }
}

std::string ClipStore::slugFor(std::int64_t clipId)
{
    // Clip 7 gives "upload-7"; ClipCommands uses the same slug to register the file with the
    // stream server.
    return "upload-" + std::to_string(clipId);
}

std::vector<std::string> ClipStore::sections()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<std::string> out;
    sql::Statement st(m_store.m_db, "SELECT name FROM clip_sections ORDER BY position");
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

void ClipStore::addPending(const UploadedClip &clip)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    // Inside the transaction, a waiting clip with the same uploader and name is dropped before the
    // new row goes in. Each uploader therefore keeps at most one waiting entry per name; approved
    // rows are untouched.
    sql::Statement drop(db, "DELETE FROM uploaded_clips WHERE uploader = ?1 AND name = ?2 AND approved = 0");
    drop.bind(1, clip.uploader).bind(2, clip.name).run();
    sql::Statement st(
        db, "INSERT INTO uploaded_clips(uploader, name, section, file, uploaded) VALUES(?1, ?2, ?3, ?4, ?5)");
    st.bind(1, clip.uploader)
        .bind(2, clip.name)
        .bind(3, clip.section)
        .bind(4, clip.file)
        .bind(5, clip.uploaded);
    st.run();
    tx.commit();
}

std::vector<UploadedClip> ClipStore::pending()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<UploadedClip> out;
    // Only unapproved rows are read, oldest id first, which is the order the administrator's list
    // shows.
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kClipColumns + " FROM uploaded_clips WHERE approved = 0 ORDER BY id")
            .c_str());
    while (st.step())
        out.push_back(clipFrom(st));
    return out;
}

std::vector<UploadedClip> ClipStore::clips()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<UploadedClip> out;
    sql::Statement st(
        m_store.m_db, (std::string("SELECT ") + kClipColumns + " FROM uploaded_clips ORDER BY id").c_str());
    while (st.step())
        out.push_back(clipFrom(st));
    return out;
}

std::vector<UploadedClip> ClipStore::approved()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<UploadedClip> out;
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kClipColumns + " FROM uploaded_clips WHERE approved = 1 ORDER BY id")
            .c_str());
    while (st.step())
        out.push_back(clipFrom(st));
    return out;
}

Approval ClipStore::approve(std::int64_t id, const std::string &title, const std::string &category,
    const std::string &admin, Clock now, UploadedClip &approved)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    // approved = 0 makes a second approval of the same clip return NoSuchClip.
    sql::Statement find(db,
        (std::string("SELECT ") + kClipColumns + " FROM uploaded_clips WHERE id = ?1 AND approved = 0")
            .c_str());
    find.bind(1, id);
    // Both early returns come before any write and before commit; `approved` is already filled
    // when TitleTaken is returned.
    if (!find.step())
        return Approval::NoSuchClip;
    approved = clipFrom(find);
    sql::Statement taken(db, "SELECT 1 FROM titles WHERE name = ?1");
    taken.bind(1, title);
    // A title of this name anywhere in the titles table blocks the approval, not only one made
    // from a clip.
    if (taken.step())
        return Approval::TitleTaken;

    // The catalogue does not know a clip's length; the stream server reads it from the file.
    sql::Statement addTitle(db, "INSERT INTO titles(name, slug, price, seconds) VALUES(?1, ?2, 0, 0)");
    addTitle.bind(1, title).bind(2, slugFor(approved.id)).run();
    // The entry goes after the last catalogue position, which is 1 in an empty catalogue. It is
    // marked edu_only, and the price of 0 above makes it free.
    sql::Statement addEntry(db,
        "INSERT INTO catalogue(position, category, title, edu_only) "
        "VALUES((SELECT coalesce(max(position), 0) + 1 FROM catalogue), ?1, ?2, 1)");
    addEntry.bind(1, category).bind(2, title).run();
    // The row keeps the title, category, approver and time, which moves it from the pending list
    // to the approved list.
    sql::Statement mark(db,
        "UPDATE uploaded_clips SET approved = 1, approved_by = ?2, title = ?3, category = ?4, approved_at = "
        "?5 "
        "WHERE id = ?1");
    mark.bind(1, approved.id).bind(2, admin).bind(3, title).bind(4, category).bind(5, now).run();
    tx.commit();
    // The caller's copy is brought in line with the row just written.
    approved.approved = true;
    approved.approvedBy = admin;
    approved.title = title;
    approved.category = category;
    approved.approvedAt = now;
    return Approval::Approved;
}

} // namespace devsrv
