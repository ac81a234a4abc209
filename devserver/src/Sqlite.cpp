/*
 * Implements the RAII wrappers over SQLite. Database owns one connection, Statement prepares SQL
 * on it and is bound, stepped and read column by column, and Transaction brackets work in BEGIN
 * IMMEDIATE and COMMIT or ROLLBACK. Any failing call becomes an Error carrying SQLite's message.
 * Statement and Transaction keep a reference to their Database, so the Database must outlive them.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace devsrv::sql {

namespace {
// A null handle here only means SQLite could not allocate a connection, hence the fixed text;
// noreturn lets step() end without a return after it.
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw Error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
} // namespace

Database::Database(const std::string &path)
{
    // FULLMUTEX serializes use of the one connection from several threads; CREATE makes the file
    // when it does not exist yet.
    if (sqlite3_open_v2(
            path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // A failed open may still leave a handle, so its message is read first and then the handle
        // closed, since the destructor does not run when the constructor throws.
        std::string message = "cannot open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error(message);
    }
    // Another connection's lock is waited on for up to five seconds before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
}

Database::~Database()
{
    if (m_db)
        sqlite3_close(m_db);
}

void Database::exec(const char *sql)
{
    char *message = nullptr;
    // sqlite3_exec runs every statement in the text in turn, which lets one call hold a whole
    // schema; its error text must be freed with sqlite3_free.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw Error(std::string("SQL failed: ") + text);
    }
}

std::int64_t Database::changes() const
{
    return sqlite3_changes64(m_db);
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

Statement::Statement(Database &db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        fail(db.handle(), std::string("cannot prepare \"") + sql + "\"");
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string or view may end before
    // step().
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        fail(m_db.handle(), "bind");
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        fail(m_db.handle(), "bind");
    return *this;
}

Statement &Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db.handle(), "bind");
    return *this;
}

Statement &Statement::bindBlob(int index, const std::string &bytes)
{
    if (sqlite3_bind_blob(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        fail(m_db.handle(), "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db.handle(), "step");
}

void Statement::run()
{
    // Rows, if any, are stepped past and dropped until SQLITE_DONE.
    while (step()) { }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // Without clearing, the next run would reuse the old values of any parameter not bound again.
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::string Statement::text(int column) const
{
    // Reading as a blob returns the stored bytes without text conversion, so binary columns such
    // as salt and digest come back whole; NULL yields an empty string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    // IMMEDIATE takes the write lock at once, so what is read inside the transaction cannot be
    // changed by another writer before COMMIT.
    m_db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_done) {
        // A destructor may run while another exception unwinds, so a failing ROLLBACK is swallowed
        // rather than thrown.
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.exec("COMMIT");
    // Set only after COMMIT succeeded; if COMMIT throws, the destructor still tries ROLLBACK.
    m_done = true;
}

} // namespace devsrv::sql
