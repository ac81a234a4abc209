/*
 * Keeps administrative data in the Store's database: it creates the set-top box link table and
 * seeds education accounts waiting for approval. It serves the supervisor's list, validation and
 * deletion of education accounts. It also links set-top boxes, by normalized MAC, to accounts, one
 * box per account and one account per box. It counts profiles per town and finds an account's
 * latest subscription end. Every public method takes the Store's mutex, and the private
 * eduUserName relies on its caller holding it.
 */
#include "AdminStore.h"

#include "PasswordHash.h"

#include <cctype>

namespace devsrv {

namespace {

// Two education accounts waiting for the supervisor, so that the list has
// both kinds of line (their passwords are their names).
struct WaitingPupil {
    const char *name;
    std::vector<std::string> profile; // as "nerd" sends it, e-mail first
};

const WaitingPupil kWaiting[] = {
    { "elev1",
        { "elev1@example.com", "Ionescu", "Mihai", "Romania", "Cluj", "5_4_2009", "Masculin", "Cluj-Napoca",
            "Elev", "Colegiul National George Cosbuc", "9 A", "Pop Maria", "Rusu Ioan", "" } },
    { "elev2",
        { "elev2@example.com", "Dumitru", "Elena", "Romania", "Bihor", "17_11_2008", "Feminin", "Oradea",
            "Elev", "Liceul Teoretic Oradea", "10 C", "Marin Ana", "Stan Victor", "" } },
};

void seedAdmin(sql::Database &db)
{
    for (const WaitingPupil &p : kWaiting) {
        // Each seeded account's password hash is made from its name.
        const PasswordHash hash = PasswordHash::make(p.name);
        // OR IGNORE leaves an existing account or profile of that name unchanged; new ones get
        // role 'U', 10 credits, recording allowed and the education flag.
        sql::Statement account(db,
            "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits, can_record, edu) "
            "VALUES(?1, ?2, ?3, 'U', 10, 1, 1)");
        account.bind(1, p.name).bindBlob(2, hash.salt).bindBlob(3, hash.digest).run();
        sql::Statement profile(
            db, "INSERT OR IGNORE INTO profiles(account, email, edu, fields) VALUES(?1, ?2, 1, ?3)");
        // The first profile field, the e-mail, also fills the email column, and the whole list is
        // stored joined.
        profile.bind(1, p.name).bind(2, p.profile.front()).bind(3, joinProfileFields(p.profile)).run();
    }
}

// "Popescu Ana, Colegiul National George Cosbuc, 10 B" from an education profile.
std::string whoIs(const std::string &joinedFields)
{
    // Fields are split on the byte 0x1F; starting with one empty field means a text without
    // separators gives a single field.
    std::vector<std::string> f(1);
    for (char c : joinedFields) {
        if (c == '\x1f')
            f.emplace_back();
        else
            f.back() += c;
    }
    // With fewer than 11 fields the result is "", and eduUsers then leaves out that part of the
    // line; fields 1 and 2 are the names, and 9 and 10 the school and class.
    if (f.size() < 11)
        return {};
    std::string out = f[1] + " " + f[2];
    if (!f[9].empty())
        out += ", " + f[9];
    if (!f[10].empty())
        out += ", " + f[10];
    return out;
}

// Every table that keeps rows of an account, children before the account itself.
const char *const kAccountRows[] = {
    "DELETE FROM sessions WHERE account = ?1",
    "DELETE FROM subscriptions WHERE account = ?1",
    "DELETE FROM purchases WHERE account = ?1",
    "DELETE FROM grades WHERE account = ?1",
    "DELETE FROM profiles WHERE account = ?1",
    "DELETE FROM package_subscriptions WHERE account = ?1",
    "DELETE FROM packages WHERE account = ?1",
    "DELETE FROM payments WHERE account = ?1",
    "DELETE FROM operator_packages WHERE account = ?1",
    "DELETE FROM operator_picks WHERE account = ?1",
    "DELETE FROM personal_ads WHERE owner = ?1",
    "DELETE FROM uploaded_clips WHERE uploader = ?1",
    "DELETE FROM stb_links WHERE account = ?1",
    "DELETE FROM accounts WHERE name = ?1",
};

} // namespace

std::optional<std::string> normalizedMac(const std::string &text)
{
    // The accepted form is six pairs of hex digits joined by "-", 17 characters in all; colons or
    // any other separator are refused.
    if (text.size() != 17)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (i % 3 == 2) {
            if (c != '-')
                return std::nullopt;
            out += '-';
        } else {
            if (!std::isxdigit(c))
                return std::nullopt;
            // Hex letters are upper-cased, so "aa-bb-cc-dd-ee-0f" becomes "AA-BB-CC-DD-EE-0F", the
            // form stb_links is keyed by.
            out += static_cast<char>(std::toupper(c));
        }
    }
    // The all-zero and all-FF addresses are refused even though they are well formed.
    if (out == "00-00-00-00-00-00" || out == "FF-FF-FF-FF-FF-FF")
        return std::nullopt;
    return out;
}

AdminStore::AdminStore(Store &store) : m_store(store)
{
    std::lock_guard lock(m_store.m_mutex);
    m_store.m_db.exec(R"sql(
CREATE TABLE IF NOT EXISTS stb_links(
    mac TEXT PRIMARY KEY,
    account TEXT NOT NULL UNIQUE REFERENCES accounts(name),
    linked INTEGER NOT NULL);
)sql");
    // seedAdmin is handed to the Store's seedOnce under the key "seeded-admin".
    m_store.seedOnce("seeded-admin", &seedAdmin);
}

std::vector<EduUser> AdminStore::eduUsers()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<EduUser> out;
    // The LEFT JOIN keeps education accounts that have no profile, with "" as their fields;
    // administrators are never listed.
    sql::Statement st(m_store.m_db,
        "SELECT a.rowid, a.name, a.validated, COALESCE(p.fields, '') FROM accounts a "
        "LEFT JOIN profiles p ON p.account = a.name WHERE a.edu = 1 AND a.role <> 'A' ORDER BY a.rowid");
    while (st.step()) {
        EduUser u;
        u.id = st.integer(0);
        u.name = st.text(1);
        u.validated = st.integer(2) != 0;
        const std::string who = whoIs(st.text(3));
        // Lines without "validated" are the ones the supervisor still has to look at.
        u.description = u.name + (who.empty() ? std::string() : " - " + who) + " - "
            + (u.validated ? "validated" : "awaiting approval");
        out.push_back(std::move(u));
    }
    return out;
}

std::optional<std::string> AdminStore::eduUserName(std::int64_t id)
{
    // Only validate and remove call this, both holding the lock; the same filters as eduUsers keep
    // administrators and ordinary accounts out of reach.
    sql::Statement st(m_store.m_db, "SELECT name FROM accounts WHERE rowid = ?1 AND edu = 1 AND role <> 'A'");
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

bool AdminStore::validate(std::int64_t id)
{
    std::lock_guard lock(m_store.m_mutex);
    const auto name = eduUserName(id);
    if (!name)
        return false;
    sql::Statement st(m_store.m_db, "UPDATE accounts SET validated = 1 WHERE name = ?1");
    st.bind(1, *name).run();
    return true;
}

bool AdminStore::remove(std::int64_t id)
{
    std::lock_guard lock(m_store.m_mutex);
    // The transaction is committed only after the lookup and every listed DELETE have run.
    sql::Transaction tx(m_store.m_db);
    const auto name = eduUserName(id);
    if (!name)
        return false;
    // The order of kAccountRows removes child rows before the account they reference.
    for (const char *sql : kAccountRows) {
        sql::Statement st(m_store.m_db, sql);
        st.bind(1, *name).run();
    }
    tx.commit();
    return true;
}

StbResult AdminStore::link(const std::string &account, const std::string &mac, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Transaction tx(m_store.m_db);
    sql::Statement owner(m_store.m_db, "SELECT account FROM stb_links WHERE mac = ?1");
    owner.bind(1, mac);
    // A box that is already linked is never moved: for another account it gives OtherAccount, and
    // for the same account it stays as it is and gives Linked.
    if (owner.step()) {
        if (owner.text(0) != account)
            return StbResult::OtherAccount;
        return StbResult::Linked;
    }
    // Removing the account's earlier box first keeps the UNIQUE account column satisfied, and
    // changes() tells whether one was removed.
    sql::Statement earlier(m_store.m_db, "DELETE FROM stb_links WHERE account = ?1");
    earlier.bind(1, account).run();
    const bool replaced = m_store.m_db.changes() > 0;
    sql::Statement insert(m_store.m_db, "INSERT INTO stb_links(mac, account, linked) VALUES(?1, ?2, ?3)");
    insert.bind(1, mac).bind(2, account).bind(3, now).run();
    tx.commit();
    return replaced ? StbResult::Replaced : StbResult::Linked;
}

std::optional<StbLink> AdminStore::stb(const std::string &mac)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT mac, account, linked FROM stb_links WHERE mac = ?1");
    st.bind(1, mac);
    if (!st.step())
        return std::nullopt;
    return StbLink { st.text(0), st.text(1), st.integer(2) };
}

bool AdminStore::unlink(const std::string &account, const std::string &mac)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Transaction tx(m_store.m_db);
    sql::Statement owner(m_store.m_db, "SELECT account FROM stb_links WHERE mac = ?1");
    owner.bind(1, mac);
    // A box linked to another account is refused, while a box with no link answers true even
    // though nothing is deleted.
    if (owner.step() && owner.text(0) != account)
        return false;
    sql::Statement st(m_store.m_db, "DELETE FROM stb_links WHERE mac = ?1");
    st.bind(1, mac).run();
    tx.commit();
    return true;
}

std::vector<StbLink> AdminStore::stbLinks()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<StbLink> out;
    // Oldest link first, with ties ordered by MAC.
    sql::Statement st(m_store.m_db, "SELECT mac, account, linked FROM stb_links ORDER BY linked, mac");
    while (st.step())
        out.push_back(StbLink { st.text(0), st.text(1), st.integer(2) });
    return out;
}

std::map<std::string, int> AdminStore::townCounts()
{
    std::lock_guard lock(m_store.m_mutex);
    std::map<std::string, int> out;
    sql::Statement st(m_store.m_db, "SELECT edu, fields FROM profiles");
    while (st.step()) {
        std::vector<std::string> f(1);
        for (char c : st.text(1)) {
            if (c == '\x1f')
                f.emplace_back();
            else
                f.back() += c;
        }
        // The town is the fifth field of an ordinary profile, the eighth of an education one.
        const std::size_t at = st.integer(0) != 0 ? 7 : 4;
        // Profiles that are too short, or whose town field is empty, are skipped.
        if (f.size() > at && !f[at].empty())
            ++out[f[at]];
    }
    return out;
}

std::optional<Clock> AdminStore::subscriptionEnd(const std::string &account, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "SELECT MAX(e) FROM (SELECT expires AS e FROM subscriptions WHERE account = ?1 AND expires > ?2 "
        "UNION ALL SELECT expires FROM package_subscriptions WHERE account = ?1 AND expires > ?2)");
    st.bind(1, account).bind(2, now);
    // MAX over no rows yields NULL, which becomes nothing.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.integer(0);
}

} // namespace devsrv
