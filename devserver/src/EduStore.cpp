/*
 * Keeps the education directory in the Store's shared database. The constructor creates the edu
 * tables and seeds them once; after that, each method holds the Store's mutex for as long as its
 * statements run. Entries are read through one column list and one row converter. Charges and
 * orders check the balance, debit it, record the purchase or order and write a ledger line in one
 * transaction. Results and orders get increasing ids; clearStats stores them per entry so that
 * results() and orders() can list only what came later.
 */
#include "EduStore.h"

#include "PasswordHash.h"

namespace devsrv {

namespace {

// entryFrom reads these columns by index, so a column added here must be read there at the same
// position.
constexpr const char *kEntryColumns = "id, mode, folder, title, owner, subject, klass, price, start_date, "
                                      "end_date, created, results_since, orders_since";

// Expects a statement that selected kEntryColumns and has just stepped onto a row.
EduEntry entryFrom(sql::Statement &st)
{
    EduEntry e;
    e.id = st.integer(0);
    e.mode = st.text(1);
    e.folder = st.text(2);
    e.title = st.text(3);
    e.owner = st.text(4);
    e.subject = st.text(5);
    e.klass = st.text(6);
    e.price = static_cast<int>(st.integer(7));
    e.startDate = st.text(8);
    e.endDate = st.text(9);
    e.created = st.integer(10);
    e.resultsSince = st.integer(11);
    e.ordersSince = st.integer(12);
    return e;
}

// The seeded directory: what each entry's item file says is written with
// the files themselves (EduFiles.cpp); these rows match them.
struct SeedEntry {
    const char *mode, *folder, *title, *owner, *subject, *klass;
    int price;
    const char *start, *end;
};

const SeedEntry kEntries[] = {
    // clang-format off
    {"test",    "teacher",  "Fractions Quiz",          "teacher",  "Math",      "5th",  0,  "01092025", "31082030"},
    {"test",    "teacher",  "Cell Biology",            "teacher",  "Biology",   "9th",  10, "01092025", "31082030"},
    {"test",    "teacher",  "Old Chemistry Test",      "teacher",  "Chemistry", "10th", 0,  "01092020", "31122020"},
    {"sondaj",  "eduadmin", "School Trip",             "eduadmin", "",          "",     0,  "01092025", "31082030"},
    {"concurs", "teacher",  "Geography Contest",       "teacher",  "Geograhpy", "8th",  5,  "01092025", "31082030"},
    {"curs",    "teacher",  "Solar System",            "teacher",  "Physics",   "6th",  0,  "01092025", "31082030"},
    {"magazin", "eduadmin", "www.kestrelshop.example", "eduadmin", "",          "",     0,  "01092025", "31082030"},
    // clang-format on
};

// Creates the "teacher" account only when no account of that name exists, makes teacher, eduadmin
// and admin authors, and inserts each kEntries row with created 0. It runs only inside the
// constructor's transaction, before the seeded-edu mark is set, so the plain INSERTs into
// edu_entries are not repeated on later starts.
void seedEdu(sql::Database &db)
{
    // The author who publishes the seeded entries; pupils take them.
    const PasswordHash hash = PasswordHash::make("teacher");
    sql::Statement account(db,
        "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits, can_record, ad_free, validated, "
        "edu) "
        "VALUES('teacher', ?1, ?2, 'U', 50, 1, 1, 1, 1)");
    account.bindBlob(1, hash.salt).bindBlob(2, hash.digest).run();
    // INSERT OR IGNORE leaves an author row that already exists as it is.
    for (const char *author : { "teacher", "eduadmin", "admin" }) {
        sql::Statement st(db, "INSERT OR IGNORE INTO edu_authors(account) VALUES(?1)");
        st.bind(1, author).run();
    }
    for (const SeedEntry &e : kEntries) {
        sql::Statement st(db,
            "INSERT INTO edu_entries(mode, folder, title, owner, subject, klass, price, start_date, "
            "end_date, "
            "created) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0)");
        st.bind(1, e.mode).bind(2, e.folder).bind(3, e.title).bind(4, e.owner).bind(5, e.subject);
        st.bind(6, e.klass).bind(7, e.price).bind(8, e.start).bind(9, e.end).run();
    }
}

} // namespace

bool isEduMode(const std::string &mode)
{
    // The comparison is exact and case-sensitive; any other string, "" included, is not an edu
    // mode.
    return mode == "test" || mode == "sondaj" || mode == "concurs" || mode == "curs" || mode == "magazin";
}

EduStore::EduStore(Store &store) : m_store(store)
{
    // The Store's lock is held while tables are created and seeded, so no other call that takes
    // this lock runs against a half-made schema.
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    // IF NOT EXISTS leaves existing tables and their rows untouched on later starts. addEntry and
    // rename rely on UNIQUE(folder, title) to refuse a second entry of the same title in one
    // folder.
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS edu_entries(
    id INTEGER PRIMARY KEY,
    mode TEXT NOT NULL,
    folder TEXT NOT NULL,
    title TEXT NOT NULL,
    owner TEXT NOT NULL,
    subject TEXT NOT NULL DEFAULT '',
    klass TEXT NOT NULL DEFAULT '',
    price INTEGER NOT NULL DEFAULT 0,
    start_date TEXT NOT NULL DEFAULT '',
    end_date TEXT NOT NULL DEFAULT '',
    created INTEGER NOT NULL,
    results_since INTEGER NOT NULL DEFAULT 0,
    orders_since INTEGER NOT NULL DEFAULT 0,
    UNIQUE(folder, title));
CREATE TABLE IF NOT EXISTS edu_authors(account TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS edu_editing(account TEXT PRIMARY KEY, entry INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS edu_purchases(
    account TEXT NOT NULL REFERENCES accounts(name),
    entry INTEGER NOT NULL REFERENCES edu_entries(id) ON DELETE CASCADE,
    credits INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY(account, entry));
CREATE TABLE IF NOT EXISTS edu_results(
    id INTEGER PRIMARY KEY,
    account TEXT NOT NULL REFERENCES accounts(name),
    entry INTEGER NOT NULL REFERENCES edu_entries(id) ON DELETE CASCADE,
    mode TEXT NOT NULL,
    value TEXT NOT NULL,
    points REAL NOT NULL DEFAULT 0,
    at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS edu_orders(
    id INTEGER PRIMARY KEY,
    account TEXT NOT NULL REFERENCES accounts(name),
    entry INTEGER NOT NULL REFERENCES edu_entries(id) ON DELETE CASCADE,
    page TEXT NOT NULL,
    pieces INTEGER NOT NULL,
    credits INTEGER NOT NULL,
    at INTEGER NOT NULL);
)sql");
    // A 'seeded-edu' row in meta marks a database that is already seeded; when it is present, the
    // constructor stops here.
    sql::Statement seeded(db, "SELECT 1 FROM meta WHERE key = 'seeded-edu'");
    if (seeded.step())
        return;
    // The seed rows and the mark are written in one transaction so that they are committed
    // together.
    sql::Transaction tx(db);
    seedEdu(db);
    sql::Statement mark(db, "INSERT INTO meta(key, value) VALUES('seeded-edu', '1')");
    mark.run();
    tx.commit();
}

std::vector<EduEntry> EduStore::entries(const std::string &mode)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<EduEntry> out;
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kEntryColumns + " FROM edu_entries WHERE mode = ?1 ORDER BY id").c_str());
    st.bind(1, mode);
    while (st.step())
        out.push_back(entryFrom(st));
    return out;
}

std::vector<EduEntry> EduStore::allEntries()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<EduEntry> out;
    sql::Statement st(
        m_store.m_db, (std::string("SELECT ") + kEntryColumns + " FROM edu_entries ORDER BY id").c_str());
    while (st.step())
        out.push_back(entryFrom(st));
    return out;
}

std::optional<EduEntry> EduStore::entry(const std::string &folder, const std::string &title)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kEntryColumns + " FROM edu_entries WHERE folder = ?1 AND title = ?2")
            .c_str());
    st.bind(1, folder).bind(2, title);
    if (!st.step())
        return std::nullopt;
    return entryFrom(st);
}

std::optional<EduEntry> EduStore::entry(std::int64_t id)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(
        m_store.m_db, (std::string("SELECT ") + kEntryColumns + " FROM edu_entries WHERE id = ?1").c_str());
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return entryFrom(st);
}

std::optional<std::int64_t> EduStore::addEntry(const EduEntry &e)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    // INSERT OR IGNORE turns a clash on UNIQUE(folder, title) into no change instead of an error;
    // changes() then reads 0 and nothing is returned. The id column is left out, so SQLite assigns
    // it and lastInsertId returns it.
    sql::Statement st(db,
        "INSERT OR IGNORE INTO edu_entries(mode, folder, title, owner, subject, klass, price, start_date, "
        "end_date, created) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    st.bind(1, e.mode).bind(2, e.folder).bind(3, e.title).bind(4, e.owner).bind(5, e.subject);
    st.bind(6, e.klass).bind(7, e.price).bind(8, e.startDate).bind(9, e.endDate).bind(10, e.created).run();
    if (db.changes() == 0)
        return std::nullopt;
    return db.lastInsertId();
}

bool EduStore::rename(std::int64_t id, const std::string &title)
{
    std::lock_guard lock(m_store.m_mutex);
    // UPDATE OR IGNORE skips the row when another entry in the same folder already has the new
    // title. The result is false then, and also when no entry has this id.
    sql::Statement st(m_store.m_db, "UPDATE OR IGNORE edu_entries SET title = ?2 WHERE id = ?1");
    st.bind(1, id).bind(2, title).run();
    return m_store.m_db.changes() == 1;
}

void EduStore::setDetails(const EduEntry &e)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "UPDATE edu_entries SET subject = ?2, klass = ?3, price = ?4, start_date = ?5, end_date = ?6 "
        "WHERE id = ?1");
    st.bind(1, e.id).bind(2, e.subject).bind(3, e.klass).bind(4, e.price).bind(5, e.startDate);
    st.bind(6, e.endDate).run();
}

void EduStore::removeEntry(std::int64_t id)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    // The dependent rows go first and the entry last. edu_editing has no foreign key, so no
    // cascade would reach it. These explicit DELETEs also work whether or not SQLite's foreign key
    // enforcement is on.
    for (const char *sql : { "DELETE FROM edu_purchases WHERE entry = ?1",
             "DELETE FROM edu_results WHERE entry = ?1", "DELETE FROM edu_orders WHERE entry = ?1",
             "DELETE FROM edu_editing WHERE entry = ?1", "DELETE FROM edu_entries WHERE id = ?1" }) {
        sql::Statement st(db, sql);
        st.bind(1, id).run();
    }
    tx.commit();
}

void EduStore::clearStats(std::int64_t id)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "UPDATE edu_entries SET results_since = (SELECT coalesce(max(id), 0) FROM edu_results), "
        "orders_since = (SELECT coalesce(max(id), 0) FROM edu_orders) WHERE id = ?1");
    st.bind(1, id).run();
}

bool EduStore::isAuthor(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT 1 FROM edu_authors WHERE account = ?1");
    st.bind(1, account);
    return st.step();
}

void EduStore::addAuthor(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "INSERT OR IGNORE INTO edu_authors(account) VALUES(?1)");
    st.bind(1, account).run();
}

void EduStore::setEditing(const std::string &account, std::int64_t id)
{
    std::lock_guard lock(m_store.m_mutex);
    // account is edu_editing's primary key, so INSERT OR REPLACE keeps one row per account, and
    // the latest id replaces the earlier one.
    sql::Statement st(m_store.m_db, "INSERT OR REPLACE INTO edu_editing(account, entry) VALUES(?1, ?2)");
    st.bind(1, account).bind(2, id).run();
}

std::optional<std::int64_t> EduStore::editing(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT entry FROM edu_editing WHERE account = ?1");
    st.bind(1, account);
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

bool EduStore::paid(const std::string &account, std::int64_t entry)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT 1 FROM edu_purchases WHERE account = ?1 AND entry = ?2");
    st.bind(1, account).bind(2, entry);
    return st.step();
}

EduCharge EduStore::charge(const std::string &account, std::int64_t entry, int price, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    sql::Statement owned(db, "SELECT 1 FROM edu_purchases WHERE account = ?1 AND entry = ?2");
    owned.bind(1, account).bind(2, entry);
    // An existing purchase row means the account has already paid. A price of 0 or less is also
    // reported as AlreadyPaid, so free entries never reach the balance check and leave no purchase
    // row.
    if (owned.step() || price <= 0)
        return EduCharge::AlreadyPaid;
    sql::Statement balance(db, "SELECT credits FROM accounts WHERE name = ?1");
    balance.bind(1, account);
    // An account that does not exist is reported as TooExpensive, the same as a balance below the
    // price.
    if (!balance.step() || balance.integer(0) < price)
        return EduCharge::TooExpensive;
    sql::Statement pay(db, "UPDATE accounts SET credits = credits - ?2 WHERE name = ?1");
    // The debit, the purchase row and a ledger line with the negated price are committed together.
    // Example: a balance of 50 and a price of 10 leave 40, a purchase of 10 and a ledger line of
    // -10.
    pay.bind(1, account).bind(2, price).run();
    sql::Statement keep(db, "INSERT INTO edu_purchases(account, entry, credits, at) VALUES(?1, ?2, ?3, ?4)");
    keep.bind(1, account).bind(2, entry).bind(3, price).bind(4, now).run();
    sql::Statement log(db, "INSERT INTO ledger(account, what, credits, at) VALUES(?1, ?2, ?3, ?4)");
    log.bind(1, account).bind(2, "edu entry " + std::to_string(entry)).bind(3, -price).bind(4, now).run();
    tx.commit();
    return EduCharge::Charged;
}

bool EduStore::order(const EduOrder &o)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    sql::Statement balance(db, "SELECT credits FROM accounts WHERE name = ?1");
    balance.bind(1, o.account);
    // Each call is a new order: only the balance is checked, not any earlier order of the same
    // page, and each order is charged on its own.
    if (!balance.step() || balance.integer(0) < o.credits)
        return false;
    sql::Statement pay(db, "UPDATE accounts SET credits = credits - ?2 WHERE name = ?1");
    pay.bind(1, o.account).bind(2, o.credits).run();
    sql::Statement keep(db,
        "INSERT INTO edu_orders(account, entry, page, pieces, credits, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    keep.bind(1, o.account).bind(2, o.entry).bind(3, o.page).bind(4, o.pieces).bind(5, o.credits);
    keep.bind(6, o.at).run();
    sql::Statement log(db, "INSERT INTO ledger(account, what, credits, at) VALUES(?1, ?2, ?3, ?4)");
    log.bind(1, o.account).bind(2, "edu order " + std::to_string(o.entry)).bind(3, -o.credits);
    log.bind(4, o.at).run();
    tx.commit();
    return true;
}

void EduStore::addResult(const EduResult &r)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "INSERT INTO edu_results(account, entry, mode, value, points, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    // Results are only ever appended, so an account may hold several for one entry; points()
    // reduces these to the best one per test.
    st.bind(1, r.account).bind(2, r.entry).bind(3, r.mode).bind(4, r.value).bind(5, r.points).bind(6, r.at);
    st.run();
}

bool EduStore::tookPart(const std::string &account, std::int64_t entry)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT 1 FROM edu_results WHERE account = ?1 AND entry = ?2");
    st.bind(1, account).bind(2, entry);
    return st.step();
}

std::vector<EduResult> EduStore::results(std::int64_t entry, std::int64_t afterId)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<EduResult> out;
    sql::Statement st(m_store.m_db,
        "SELECT account, entry, mode, value, points, at FROM edu_results "
        "WHERE (?1 = 0 OR entry = ?1) AND id > ?2 ORDER BY id");
    st.bind(1, entry).bind(2, afterId);
    while (st.step()) {
        EduResult r;
        r.account = st.text(0);
        r.entry = st.integer(1);
        r.mode = st.text(2);
        r.value = st.text(3);
        r.points = st.real(4);
        r.at = st.integer(5);
        out.push_back(r);
    }
    return out;
}

double EduStore::points(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    // The inner query takes the account's best points on each test entry, and the outer query sums
    // them; results of other modes do not count. Example: tries of 6 and 8 on one test and 5 on
    // another give 8 + 5 = 13. With no results the sum is 0.0.
    sql::Statement st(m_store.m_db,
        "SELECT coalesce(sum(best), 0.0) FROM (SELECT max(points) AS best FROM edu_results "
        "WHERE account = ?1 AND mode = 'test' GROUP BY entry)");
    st.bind(1, account);
    return st.step() ? st.real(0) : 0.0;
}

std::int64_t EduStore::finished(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    // Each entry is counted once, however many results it has, across all modes.
    sql::Statement st(m_store.m_db, "SELECT count(DISTINCT entry) FROM edu_results WHERE account = ?1");
    st.bind(1, account);
    return st.step() ? st.integer(0) : 0;
}

std::vector<EduPurchase> EduStore::purchases()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<EduPurchase> out;
    sql::Statement st(
        m_store.m_db, "SELECT account, entry, credits, at FROM edu_purchases ORDER BY at, entry");
    while (st.step())
        out.push_back({ st.text(0), st.integer(1), st.integer(2), st.integer(3) });
    return out;
}

std::vector<EduOrder> EduStore::orders(std::int64_t afterId)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<EduOrder> out;
    sql::Statement st(m_store.m_db,
        "SELECT account, entry, page, pieces, credits, at FROM edu_orders WHERE id > ?1 ORDER BY id");
    st.bind(1, afterId);
    while (st.step())
        out.push_back({ st.text(0), st.integer(1), st.text(2), static_cast<int>(st.integer(3)), st.integer(4),
            st.integer(5) });
    return out;
}

} // namespace devsrv
