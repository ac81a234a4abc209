/*
 * Keeps the Go Live state in tables of the Store's own database. Every method takes the Store's
 * mutex around its statements, so these queries and the Store's own never run at once. The
 * constructor creates the tables and seeds the demo accounts and broadcast rights only once. A
 * broadcast row with ended 0 is running: open reuses it, close stamps its end time. Viewer
 * registrations are kept as one row each; recording names count up per broadcast.
 */
#include "GoLiveStore.h"

#include "PasswordHash.h"

namespace devsrv {

namespace {

// The column indexes follow kBroadcastColumns: id, owner, started, ended, private, demo.
Broadcast broadcastFrom(sql::Statement &st)
{
    Broadcast b;
    b.id = st.integer(0);
    b.owner = st.text(1);
    b.started = st.integer(2);
    b.ended = st.integer(3);
    b.isPrivate = st.integer(4) != 0;
    b.demo = st.integer(5) != 0;
    return b;
}

// running and latest both select with this list, so broadcastFrom's indexes fit both queries.
constexpr const char *kBroadcastColumns = "id, owner, started, ended, private, demo";

// The accounts of the Go Live demo: one that may broadcast, one that only gets the free demo.
struct SeedAccount {
    const char *name;
    int credits;
};
constexpr SeedAccount kGoLiveAccounts[] = { { "golive", 100 }, { "golivefree", 0 } };
// Accounts whose "golv" answers "ok".
constexpr const char *kBroadcasters[] = { "admin", "demo", "golive" };

} // namespace

GoLiveStore::GoLiveStore(Store &store) : m_store(store)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    // IF NOT EXISTS lets the constructor run again on an existing database. The broadcast and
    // rights tables reference the Store's accounts table.
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS golive_rights(account TEXT PRIMARY KEY REFERENCES accounts(name));
CREATE TABLE IF NOT EXISTS broadcasts(
    id INTEGER PRIMARY KEY,
    owner TEXT NOT NULL REFERENCES accounts(name),
    started INTEGER NOT NULL,
    ended INTEGER NOT NULL DEFAULT 0,
    private INTEGER NOT NULL DEFAULT 0,
    demo INTEGER NOT NULL DEFAULT 0,
    recordings INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS broadcast_views(
    broadcast INTEGER NOT NULL REFERENCES broadcasts(id),
    viewer TEXT NOT NULL,
    at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS broadcast_recordings(
    name TEXT PRIMARY KEY,
    owner TEXT NOT NULL,
    broadcast INTEGER NOT NULL,
    packets INTEGER NOT NULL,
    bytes INTEGER NOT NULL,
    at INTEGER NOT NULL);
)sql");
    // The seeded "golivefree" account marks that seeding has already happened; once it exists, no
    // account or right is inserted again.
    sql::Statement any(db, "SELECT 1 FROM accounts WHERE name = 'golivefree'");
    if (any.step())
        return;
    sql::Transaction tx(db);
    for (const SeedAccount &a : kGoLiveAccounts) {
        // The salt and digest come from PasswordHash::make applied to the account's own name.
        const PasswordHash hash = PasswordHash::make(a.name);
        sql::Statement st(db,
            "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits, can_record) "
            "VALUES(?1, ?2, ?3, 'U', ?4, 1)");
        // Both seeded accounts get role 'U' and can_record 1. INSERT OR IGNORE keeps an existing
        // account of the same name untouched.
        st.bind(1, a.name).bindBlob(2, hash.salt).bindBlob(3, hash.digest).bind(4, a.credits).run();
    }
    // The rights also cover "admin" and "demo", which are not created here.
    for (const char *name : kBroadcasters) {
        sql::Statement st(db, "INSERT OR IGNORE INTO golive_rights(account) VALUES(?1)");
        st.bind(1, name).run();
    }
    tx.commit();
}

// A row in golive_rights is the whole permission; no row means the account only gets the demo.
bool GoLiveStore::mayBroadcast(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT 1 FROM golive_rights WHERE account = ?1");
    st.bind(1, account);
    return st.step();
}

// If several rows have ended 0, the one with the highest id wins.
std::optional<Broadcast> GoLiveStore::running(const std::string &owner)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kBroadcastColumns
            + " FROM broadcasts WHERE owner = ?1 AND ended = 0 ORDER BY id DESC LIMIT 1")
            .c_str());
    st.bind(1, owner);
    if (!st.step())
        return std::nullopt;
    return broadcastFrom(st);
}

// Unlike running, this ignores `ended` and takes the highest id.
std::optional<Broadcast> GoLiveStore::latest(const std::string &owner)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kBroadcastColumns
            + " FROM broadcasts WHERE owner = ?1 ORDER BY id DESC LIMIT 1")
            .c_str());
    st.bind(1, owner);
    if (!st.step())
        return std::nullopt;
    return broadcastFrom(st);
}

Broadcast GoLiveStore::open(const std::string &owner, Clock now)
{
    // running takes the mutex itself and releases it, so it is called before this method takes the
    // lock.
    if (auto b = running(owner))
        return *b;
    std::lock_guard lock(m_store.m_mutex);
    // The new row's ended, private, demo and recordings take their defaults of 0, matching a
    // default Broadcast.
    sql::Statement st(m_store.m_db, "INSERT INTO broadcasts(owner, started) VALUES(?1, ?2)");
    st.bind(1, owner).bind(2, now).run();
    Broadcast b;
    // lastInsertId is read while the lock is still held, so it belongs to this insert.
    b.id = m_store.m_db.lastInsertId();
    b.owner = owner;
    b.started = now;
    return b;
}

void GoLiveStore::setPrivate(std::int64_t broadcastId, bool isPrivate)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "UPDATE broadcasts SET private = ?2 WHERE id = ?1");
    st.bind(1, broadcastId).bind(2, isPrivate ? 1 : 0).run();
}

void GoLiveStore::setDemo(std::int64_t broadcastId, bool demo)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "UPDATE broadcasts SET demo = ?2 WHERE id = ?1");
    st.bind(1, broadcastId).bind(2, demo ? 1 : 0).run();
}

void GoLiveStore::close(std::int64_t broadcastId, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    // "ended = 0" keeps the first end time when a broadcast is closed twice.
    sql::Statement st(m_store.m_db, "UPDATE broadcasts SET ended = ?2 WHERE id = ?1 AND ended = 0");
    st.bind(1, broadcastId).bind(2, now).run();
}

void GoLiveStore::addView(std::int64_t broadcastId, const std::string &viewer, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    // Each registration adds a row, so the same viewer registering twice counts twice in views.
    sql::Statement st(m_store.m_db, "INSERT INTO broadcast_views(broadcast, viewer, at) VALUES(?1, ?2, ?3)");
    st.bind(1, broadcastId).bind(2, viewer).bind(3, now).run();
}

std::int64_t GoLiveStore::views(std::int64_t broadcastId)
{
    std::lock_guard lock(m_store.m_mutex);
    // Counts rows, not distinct viewers; with no result row the count is 0.
    sql::Statement st(m_store.m_db, "SELECT COUNT(*) FROM broadcast_views WHERE broadcast = ?1");
    st.bind(1, broadcastId);
    return st.step() ? st.integer(0) : 0;
}

std::vector<std::string> GoLiveStore::viewers(std::int64_t broadcastId)
{
    std::lock_guard lock(m_store.m_mutex);
    // GROUP BY with ORDER BY MIN(rowid) lists each viewer once, in the order of their first row.
    // Rows ann, bob, ann give ann, bob.
    sql::Statement st(m_store.m_db,
        "SELECT viewer FROM broadcast_views WHERE broadcast = ?1 GROUP BY viewer ORDER BY MIN(rowid)");
    st.bind(1, broadcastId);
    std::vector<std::string> out;
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

std::string GoLiveStore::newRecordingName(const Broadcast &broadcast)
{
    std::int64_t n = 0;
    {
        std::lock_guard lock(m_store.m_mutex);
        // The counter goes up and is read back in one statement, so a broadcast's first recording
        // gets 1. An unknown id leaves n at 0.
        sql::Statement st(m_store.m_db,
            "UPDATE broadcasts SET recordings = recordings + 1 WHERE id = ?1 RETURNING recordings");
        st.bind(1, broadcast.id);
        if (st.step())
            n = st.integer(0);
    }
    std::string owner;
    // Every other byte, "_" included, becomes "-", so the two joining underscores stay the only
    // ones. Owner "a.b c", id 7 and n 2 give "a-b-c_7_2".
    for (char c : broadcast.owner) {
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        owner += plain ? c : '-';
    }
    return owner + "_" + std::to_string(broadcast.id) + "_" + std::to_string(n);
}

void GoLiveStore::addRecording(const BroadcastRecording &r)
{
    std::lock_guard lock(m_store.m_mutex);
    // OR REPLACE lets a row with the same name overwrite the earlier one.
    sql::Statement st(m_store.m_db,
        "INSERT OR REPLACE INTO broadcast_recordings(name, owner, broadcast, packets, bytes, at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, r.name)
        .bind(2, r.owner)
        .bind(3, r.broadcastId)
        .bind(4, r.packets)
        .bind(5, r.bytes)
        .bind(6, r.at)
        .run();
}

std::vector<BroadcastRecording> GoLiveStore::recordings()
{
    std::lock_guard lock(m_store.m_mutex);
    // Ordered by time, with the name breaking ties.
    sql::Statement st(m_store.m_db,
        "SELECT name, owner, broadcast, packets, bytes, at FROM broadcast_recordings ORDER BY at, name");
    std::vector<BroadcastRecording> out;
    while (st.step()) {
        BroadcastRecording r;
        r.name = st.text(0);
        r.owner = st.text(1);
        r.broadcastId = st.integer(2);
        r.packets = st.integer(3);
        r.bytes = st.integer(4);
        r.at = st.integer(5);
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace devsrv
