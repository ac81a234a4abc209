/*
 * Keeps the dev server's state in one SQLite database: accounts and their profiles, channels with
 * subscriptions, packages and operator picks, sessions, viewing counts, catalogue titles with
 * purchases and grades, comments and reports, a mail outbox, phone rates and call charges, and
 * invitations. The constructor creates the schema and runs each seed function at most once,
 * remembering it by a key in meta. Store's methods lock m_mutex around their database work, bind
 * every value as a parameter and turn rows into plain structs. Those that check before they write
 * (buying a title, charging a call minute, creating an account, setting a profile, adding an
 * invitation) do both inside one Transaction, so an early return writes nothing.
 */
#include "Store.h"

#include "PasswordHash.h"

namespace devsrv {

void seed(sql::Database &db); // Seed.cpp
void seedTitles(sql::Database &db); // Seed.cpp
void seedProfiles(sql::Database &db); // Seed.cpp
void seedPhone(sql::Database &db); // Seed.cpp
void seedCommerce(sql::Database &db); // SeedCommerce.cpp
void seedAds(sql::Database &db); // Seed.cpp

namespace {
// Stored as the value of each seed key in meta; seedOnce only tests whether the key exists and
// never compares this value.
constexpr int kSchemaVersion = 1;

// Columns are read by index in the order of kChannelColumns, so any query passed here must select
// exactly that list; integer flags become bool by comparing with zero.
Channel channelFrom(const sql::Statement &st)
{
    Channel c;
    c.name = st.text(0);
    c.slug = st.text(1);
    c.position = static_cast<int>(st.integer(2));
    c.tier = st.text(3);
    c.dayPrice = static_cast<int>(st.integer(4));
    c.online = st.integer(5) != 0;
    c.hasThumbnail = st.integer(6) != 0;
    c.rerunParts = static_cast<int>(st.integer(7));
    c.ld = st.integer(8) != 0;
    c.sd = st.integer(9) != 0;
    c.hd = st.integer(10) != 0;
    return c;
}

// Profile fields travel between "^" and never hold a unit separator, which
// joins them in the database.
constexpr char kFieldSeparator = '\x1f';

// Reverses joinProfileFields. It starts with one empty field, so an empty text gives one empty
// field rather than none, a text without separator gives one field, and a trailing separator gives
// a trailing empty field.
std::vector<std::string> splitFields(const std::string &text)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == kFieldSeparator)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

} // namespace

std::string joinProfileFields(const std::vector<std::string> &fields)
{
    // The separator goes only between fields: two fields become the first, one separator and the
    // second, and an empty vector becomes an empty text, which splitFields reads back as one empty
    // field.
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? std::string(1, kFieldSeparator) : std::string()) + fields[i];
    return out;
}

namespace {

constexpr const char *kChannelColumns
    = "name, slug, position, tier, day_price, online, has_thumb, rerun_parts, ld, sd, hd";

// A profile row's columns account, email, edu and fields as ?1 to ?4, and the row written.
void writeProfileRow(sql::Statement &st, const std::string &account, const Profile &profile)
{
    // The caller's SQL decides whether this inserts or upserts; edu is stored as 0 or 1.
    st.bind(1, account)
        .bind(2, profile.email)
        .bind(3, profile.edu ? 1 : 0)
        .bind(4, joinProfileFields(profile.fields))
        .run();
}
} // namespace

std::string bareChannelName(const std::string &name)
{
    // Drops two characters and an underscore at index 2, so "ab_News" gives "News"; a name of
    // three characters or fewer, or one without '_' at index 2, comes back unchanged.
    if (name.size() > 3 && name[2] == '_')
        return name.substr(3);
    return name;
}

Store::Store(const std::string &path) : m_db(path)
{
    std::lock_guard lock(m_mutex);
    // foreign_keys is a per-connection setting that SQLite leaves off by default, so it is set
    // first for the REFERENCES and ON DELETE CASCADE clauses to be enforced.
    m_db.exec("PRAGMA foreign_keys = ON");
    createSchema();
    // On a new database every seed runs in this order; on an older one only those whose key is
    // still missing in meta run.
    seedOnce("seeded", &seed);
    // Databases made before the titles had prices get them at their next start.
    seedOnce("seeded-titles", &seedTitles);
    // And those made before accounts had profiles get the demo profiles.
    seedOnce("seeded-profiles", &seedProfiles);
    // And those made before the phone side get the rate table and its account.
    seedOnce("seeded-phone", &seedPhone);
    // Packages, payment options, SMS codes and the operator's account came later still.
    seedOnce("seeded-commerce", &seedCommerce);
    // Then the personal ads' advertisers and the clip approver.
    seedOnce("seeded-ads", &seedAds);
}

void Store::seedOnce(const char *key, void (*seedFunction)(sql::Database &))
{
    // The check runs before the transaction, while the seed and its meta key commit together, so a
    // seed that throws leaves no key and is tried again at the next start.
    sql::Statement seeded(m_db, "SELECT value FROM meta WHERE key = ?1");
    seeded.bind(1, key);
    if (seeded.step())
        return;
    sql::Transaction tx(m_db);
    seedFunction(m_db);
    sql::Statement mark(m_db, "INSERT INTO meta(key, value) VALUES(?1, ?2)");
    mark.bind(1, key).bind(2, std::to_string(kSchemaVersion)).run();
    tx.commit();
}

void Store::createSchema()
{
    // Every statement uses IF NOT EXISTS, so this changes nothing on an existing database, and a
    // column added here would not reach a table that already exists. The grades CHECK makes a
    // grade outside 1 to 5 fail in step() with an Error, and profiles.email compares
    // case-insensitively.
    m_db.exec(R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
    name TEXT PRIMARY KEY,
    salt BLOB NOT NULL,
    digest BLOB NOT NULL,
    role TEXT NOT NULL DEFAULT 'U',
    credits INTEGER NOT NULL DEFAULT 0,
    can_record INTEGER NOT NULL DEFAULT 0,
    ad_free INTEGER NOT NULL DEFAULT 0,
    validated INTEGER NOT NULL DEFAULT 0,
    min_version INTEGER NOT NULL DEFAULT 0,
    edu INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS channels(
    name TEXT PRIMARY KEY,
    slug TEXT NOT NULL UNIQUE,
    position INTEGER NOT NULL,
    tier TEXT NOT NULL,
    day_price INTEGER NOT NULL DEFAULT 0,
    online INTEGER NOT NULL DEFAULT 1,
    has_thumb INTEGER NOT NULL DEFAULT 1,
    rerun_parts INTEGER NOT NULL DEFAULT 0,
    ld INTEGER NOT NULL DEFAULT 0,
    sd INTEGER NOT NULL DEFAULT 0,
    hd INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS subscriptions(
    account TEXT NOT NULL REFERENCES accounts(name),
    channel TEXT NOT NULL REFERENCES channels(name),
    expires INTEGER NOT NULL,
    PRIMARY KEY(account, channel));
CREATE TABLE IF NOT EXISTS ledger(
    id INTEGER PRIMARY KEY,
    account TEXT NOT NULL,
    what TEXT NOT NULL,
    credits INTEGER NOT NULL,
    at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
    account TEXT PRIMARY KEY REFERENCES accounts(name),
    address TEXT NOT NULL,
    version INTEGER NOT NULL,
    bandwidth TEXT NOT NULL,
    started INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    open INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS views(account TEXT NOT NULL, channel TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS views_at ON views(at);
CREATE TABLE IF NOT EXISTS catalogue(
    position INTEGER NOT NULL, category TEXT NOT NULL, title TEXT NOT NULL, edu_only INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS providers(position INTEGER NOT NULL, name TEXT NOT NULL, prefixes TEXT NOT NULL, hint TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS news(account TEXT NOT NULL, language TEXT NOT NULL, text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS comments(id INTEGER PRIMARY KEY, subject TEXT NOT NULL, author TEXT NOT NULL, text TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS comment_reports(
    id INTEGER PRIMARY KEY, subject TEXT NOT NULL, entry TEXT NOT NULL, reporter TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS titles(
    name TEXT PRIMARY KEY, slug TEXT NOT NULL UNIQUE, price INTEGER NOT NULL, seconds INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS purchases(
    account TEXT NOT NULL REFERENCES accounts(name),
    title TEXT NOT NULL REFERENCES titles(name),
    price INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY(account, title));
CREATE TABLE IF NOT EXISTS title_views(account TEXT NOT NULL, title TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS title_views_title ON title_views(title);
CREATE TABLE IF NOT EXISTS profiles(
    account TEXT PRIMARY KEY REFERENCES accounts(name),
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    edu INTEGER NOT NULL,
    fields TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS outbox(
    id INTEGER PRIMARY KEY, address TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_rates(
    country TEXT NOT NULL, operator TEXT NOT NULL, destination TEXT NOT NULL, rate INTEGER NOT NULL,
    PRIMARY KEY(country, operator));
CREATE TABLE IF NOT EXISTS invitations(
    id INTEGER PRIMARY KEY, sender TEXT NOT NULL, kind TEXT NOT NULL, recipient TEXT NOT NULL,
    message TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS schools(county TEXT NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS grades(
    account TEXT NOT NULL REFERENCES accounts(name),
    title TEXT NOT NULL REFERENCES titles(name),
    grade INTEGER NOT NULL CHECK(grade BETWEEN 1 AND 5),
    at INTEGER NOT NULL,
    PRIMARY KEY(account, title));
CREATE TABLE IF NOT EXISTS packages(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    account TEXT REFERENCES accounts(name),
    position INTEGER NOT NULL,
    channels TEXT NOT NULL,
    credits INTEGER NOT NULL,
    disc1 INTEGER NOT NULL, disc2 INTEGER NOT NULL, disc3 INTEGER NOT NULL, disc4 INTEGER NOT NULL,
    day_price INTEGER NOT NULL,
    reference TEXT NOT NULL,
    bench INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS packages_account ON packages(account, position);
CREATE TABLE IF NOT EXISTS package_channels(
    package INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,
    channel TEXT NOT NULL REFERENCES channels(name),
    PRIMARY KEY(package, channel));
CREATE INDEX IF NOT EXISTS package_channels_channel ON package_channels(channel);
CREATE TABLE IF NOT EXISTS package_subscriptions(
    account TEXT NOT NULL REFERENCES accounts(name),
    package INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,
    expires INTEGER NOT NULL,
    PRIMARY KEY(account, package));
CREATE TABLE IF NOT EXISTS payment_options(
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    credits INTEGER NOT NULL,
    ident TEXT NOT NULL,
    bench INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sms_codes(
    code TEXT PRIMARY KEY,
    option_name TEXT NOT NULL,
    credits INTEGER NOT NULL,
    issued INTEGER NOT NULL,
    used_by TEXT,
    used_at INTEGER);
CREATE TABLE IF NOT EXISTS sms_wrong_tries(account TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS payments(
    token TEXT PRIMARY KEY,
    account TEXT NOT NULL REFERENCES accounts(name),
    kind TEXT NOT NULL,
    option_name TEXT NOT NULL,
    credits INTEGER NOT NULL,
    created INTEGER NOT NULL,
    paid_at INTEGER);
CREATE TABLE IF NOT EXISTS operator_packages(account TEXT PRIMARY KEY REFERENCES accounts(name), size INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS operator_picks(
    account TEXT NOT NULL REFERENCES accounts(name),
    channel TEXT NOT NULL REFERENCES channels(name),
    PRIMARY KEY(account, channel));
)sql");
}

std::optional<Account> Store::account(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db,
        "SELECT name, role, credits, can_record, ad_free, validated, min_version, edu "
        "FROM accounts WHERE name = ?1");
    st.bind(1, name);
    if (!st.step())
        return std::nullopt;
    Account a;
    a.name = st.text(0);
    const std::string role = st.text(1);
    // Only the first character of the stored role is used; an empty role reads as 'U', the
    // column's default.
    a.role = role.empty() ? 'U' : role.front();
    a.credits = st.integer(2);
    a.canRecord = st.integer(3) != 0;
    a.adFree = st.integer(4) != 0;
    a.validated = st.integer(5) != 0;
    a.minVersion = static_cast<int>(st.integer(6));
    a.edu = st.integer(7) != 0;
    return a;
}

bool Store::passwordMatches(const std::string &name, const std::string &password)
{
    PasswordHash hash;
    {
        std::lock_guard lock(m_mutex);
        // The lock covers only this read; the comparison with the password runs after the block,
        // outside the lock. An unknown account answers false just as a wrong password does.
        sql::Statement st(m_db, "SELECT salt, digest FROM accounts WHERE name = ?1");
        st.bind(1, name);
        if (!st.step())
            return false;
        hash.salt = st.text(0);
        hash.digest = st.text(1);
    }
    return hash.matches(password);
}

std::vector<Channel> Store::channels()
{
    std::lock_guard lock(m_mutex);
    std::vector<Channel> out;
    // kChannelColumns is a constant, so joining it into the SQL text keeps every value still bound
    // as a parameter.
    sql::Statement st(
        m_db, (std::string("SELECT ") + kChannelColumns + " FROM channels ORDER BY position").c_str());
    while (st.step())
        out.push_back(channelFrom(st));
    return out;
}

std::optional<Channel> Store::channel(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(
        m_db, (std::string("SELECT ") + kChannelColumns + " FROM channels WHERE name = ?1").c_str());
    st.bind(1, name);
    if (!st.step())
        return std::nullopt;
    return channelFrom(st);
}

Access Store::access(const std::string &account, const Channel &channel, Clock now)
{
    // Free channels are allowed without taking the lock or reading the database.
    if (channel.tier == "free")
        return Access::Allowed;
    std::lock_guard lock(m_mutex);
    // A running package or the operator's chosen channels open a channel as
    // well as a subscription of its own does.
    sql::Statement other(m_db,
        "SELECT 1 FROM package_subscriptions s JOIN package_channels p ON p.package = s.package "
        "WHERE s.account = ?1 AND p.channel = ?2 AND s.expires > ?3 "
        "UNION ALL SELECT 1 FROM operator_picks WHERE account = ?1 AND channel = ?2");
    // ?1 and ?2 are used in both halves of the UNION; package subscriptions must still be running,
    // while operator picks have no expiry.
    other.bind(1, account).bind(2, channel.name).bind(3, now);
    if (other.step())
        return Access::Allowed;
    sql::Statement st(m_db, "SELECT expires FROM subscriptions WHERE account = ?1 AND channel = ?2");
    st.bind(1, account).bind(2, channel.name);
    if (!st.step())
        return Access::NotSubscribed;
    // Expiry must lie strictly after now: a subscription expiring at 1000 checked at now 1000
    // gives Expired, while no row at all gives NotSubscribed.
    return st.integer(0) > now ? Access::Allowed : Access::Expired;
}

std::vector<std::string> Store::watchable(const std::string &account, Clock now)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    // Grants the same three ways as access() in one query. The LEFT JOIN keeps channels without a
    // subscription of their own, where s.expires is NULL and its comparison false, so they pass
    // only as free, through a package or as a pick.
    sql::Statement st(m_db,
        "SELECT c.name FROM channels c "
        "LEFT JOIN subscriptions s ON s.channel = c.name AND s.account = ?1 "
        "WHERE c.tier = 'free' OR s.expires > ?2 "
        "OR EXISTS(SELECT 1 FROM package_subscriptions ps JOIN package_channels pc ON pc.package = "
        "ps.package "
        "          WHERE ps.account = ?1 AND pc.channel = c.name AND ps.expires > ?2) "
        "OR EXISTS(SELECT 1 FROM operator_picks o WHERE o.account = ?1 AND o.channel = c.name) "
        "ORDER BY c.position");
    st.bind(1, account).bind(2, now);
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

void Store::openSession(const std::string &account, const std::string &address, int version,
    const std::string &bandwidth, Clock now)
{
    std::lock_guard lock(m_mutex);
    // One row per account: a new session overwrites the previous one completely, and ?5 fills both
    // started and last_seen.
    sql::Statement st(m_db,
        "INSERT INTO sessions(account, address, version, bandwidth, started, last_seen, open) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?5, 1) "
        "ON CONFLICT(account) DO UPDATE SET address = ?2, version = ?3, bandwidth = ?4, "
        "started = ?5, last_seen = ?5, open = 1");
    st.bind(1, account).bind(2, address).bind(3, version).bind(4, bandwidth).bind(5, now).run();
}

std::optional<Session> Store::session(const std::string &account)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db,
        "SELECT address, version, bandwidth, started, last_seen, open FROM sessions "
        "WHERE account = ?1");
    st.bind(1, account);
    if (!st.step())
        return std::nullopt;
    Session s;
    s.address = st.text(0);
    s.version = static_cast<int>(st.integer(1));
    s.bandwidth = st.text(2);
    s.started = st.integer(3);
    s.lastSeen = st.integer(4);
    s.open = st.integer(5) != 0;
    return s;
}

void Store::touchSession(const std::string &account, Clock now)
{
    std::lock_guard lock(m_mutex);
    // With no session row for the account this updates nothing and raises no error.
    sql::Statement st(m_db, "UPDATE sessions SET last_seen = ?2 WHERE account = ?1");
    st.bind(1, account).bind(2, now).run();
}

void Store::closeSession(const std::string &account, Clock now)
{
    std::lock_guard lock(m_mutex);
    // The row stays, marked closed, so session() still returns its last address and times.
    sql::Statement st(m_db, "UPDATE sessions SET open = 0, last_seen = ?2 WHERE account = ?1");
    st.bind(1, account).bind(2, now).run();
}

void Store::recordView(const std::string &account, const std::string &channel, Clock now)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "INSERT INTO views(account, channel, at) VALUES(?1, ?2, ?3)");
    st.bind(1, account).bind(2, channel).bind(3, now).run();
}

std::optional<std::string> Store::mostViewedSince(Clock since)
{
    std::lock_guard lock(m_mutex);
    // Adult channels are never advertised on the most-viewed line.
    sql::Statement st(m_db,
        "SELECT v.channel FROM views v JOIN channels c ON c.name = v.channel "
        "WHERE v.at >= ?1 AND instr(c.name, 'XXX') = 0 "
        "GROUP BY v.channel ORDER BY count(*) DESC, min(c.position) LIMIT 1");
    st.bind(1, since);
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

std::vector<CatalogueEntry> Store::catalogue(bool edu)
{
    std::lock_guard lock(m_mutex);
    std::vector<CatalogueEntry> out;
    sql::Statement st(
        m_db, "SELECT category, title FROM catalogue WHERE edu_only = 0 OR ?1 ORDER BY position");
    // ?1 is 0 or 1, so with edu the OR holds for every row, and without it only rows with edu_only
    // = 0 remain.
    st.bind(1, edu ? 1 : 0);
    while (st.step())
        out.push_back({ st.text(0), st.text(1) });
    return out;
}

std::vector<Provider> Store::providers()
{
    std::lock_guard lock(m_mutex);
    std::vector<Provider> out;
    sql::Statement st(m_db, "SELECT name, prefixes, hint FROM providers ORDER BY position");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.text(2) });
    return out;
}

std::optional<std::string> Store::news(const std::string &account, const std::string &language)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "SELECT text FROM news WHERE account = ?1 AND language = ?2");
    st.bind(1, account).bind(2, language);
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

std::int64_t Store::commentCount(const std::string &subject)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "SELECT count(*) FROM comments WHERE subject = ?1");
    st.bind(1, subject);
    // count(*) always yields exactly one row, so the result of step() needs no check.
    st.step();
    return st.integer(0);
}

std::vector<Comment> Store::comments(const std::string &subject)
{
    std::lock_guard lock(m_mutex);
    std::vector<Comment> out;
    // Comments with the same time keep the order in which they were added, through id.
    sql::Statement st(m_db, "SELECT author, text FROM comments WHERE subject = ?1 ORDER BY at, id");
    st.bind(1, subject);
    while (st.step())
        out.push_back({ st.text(0), st.text(1) });
    return out;
}

void Store::addComment(
    const std::string &subject, const std::string &author, const std::string &text, Clock now)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "INSERT INTO comments(subject, author, text, at) VALUES(?1, ?2, ?3, ?4)");
    st.bind(1, subject).bind(2, author).bind(3, text).bind(4, now).run();
}

void Store::addReport(const CommentReport &report)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(
        m_db, "INSERT INTO comment_reports(subject, entry, reporter, at) VALUES(?1, ?2, ?3, ?4)");
    st.bind(1, report.subject).bind(2, report.entry).bind(3, report.reporter).bind(4, report.at).run();
}

std::vector<CommentReport> Store::reports()
{
    std::lock_guard lock(m_mutex);
    std::vector<CommentReport> out;
    sql::Statement st(m_db, "SELECT subject, entry, reporter, at FROM comment_reports ORDER BY id");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.text(2), st.integer(3) });
    return out;
}

std::vector<Title> Store::titles()
{
    std::lock_guard lock(m_mutex);
    std::vector<Title> out;
    // The LEFT JOIN keeps titles missing from the catalogue; their min(c.edu_only) is NULL and
    // reads as 0 (not edu-only), and their NULL min(position) sorts them first. A title listed
    // several times is edu-only only when every listing is.
    sql::Statement st(m_db,
        "SELECT t.name, t.slug, t.price, t.seconds, min(c.edu_only) FROM titles t "
        "LEFT JOIN catalogue c ON c.title = t.name GROUP BY t.name ORDER BY min(c.position)");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), static_cast<int>(st.integer(2)),
            static_cast<int>(st.integer(3)), st.integer(4) != 0 });
    return out;
}

Store::TitleActivity Store::titleActivity(const std::string &title, Clock from, Clock to)
{
    std::lock_guard lock(m_mutex);
    TitleActivity out;
    // The range is half-open: a view at exactly `to` belongs to the next range.
    sql::Statement views(m_db, "SELECT count(*) FROM title_views WHERE title = ?1 AND at >= ?2 AND at < ?3");
    views.bind(1, title).bind(2, from).bind(3, to);
    if (views.step())
        out.views = views.integer(0);
    sql::Statement bought(m_db,
        "SELECT count(*), coalesce(sum(price), 0) FROM purchases WHERE title = ?1 AND at >= ?2 AND at < ?3");
    bought.bind(1, title).bind(2, from).bind(3, to);
    if (bought.step()) {
        out.purchases = bought.integer(0);
        out.credits = bought.integer(1);
    }
    return out;
}

std::optional<Title> Store::title(const std::string &name, bool edu)
{
    std::lock_guard lock(m_mutex);
    // The inner JOIN means a title missing from the catalogue is never found here. Without edu
    // only listings with edu_only = 0 match, so the returned edu flag is then always false.
    sql::Statement st(m_db,
        "SELECT t.name, t.slug, t.price, t.seconds, min(c.edu_only) FROM titles t "
        "JOIN catalogue c ON c.title = t.name WHERE t.name = ?1 AND (c.edu_only = 0 OR ?2) "
        "GROUP BY t.name");
    st.bind(1, name).bind(2, edu ? 1 : 0);
    if (!st.step())
        return std::nullopt;
    return Title { st.text(0), st.text(1), static_cast<int>(st.integer(2)), static_cast<int>(st.integer(3)),
        st.integer(4) != 0 };
}

bool Store::owns(const std::string &account, const std::string &title)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "SELECT 1 FROM purchases WHERE account = ?1 AND title = ?2");
    st.bind(1, account).bind(2, title);
    return st.step();
}

Purchase Store::buyTitle(const std::string &account, const Title &title, Clock now)
{
    std::lock_guard lock(m_mutex);
    // Titles priced zero or below count as owned without writing a purchase, ledger entry or
    // charge.
    if (title.price <= 0)
        return Purchase::Owned;
    sql::Transaction tx(m_db);
    sql::Statement owned(m_db, "SELECT 1 FROM purchases WHERE account = ?1 AND title = ?2");
    owned.bind(1, account).bind(2, title.name);
    // Early returns leave the transaction uncommitted, and its destructor rolls it back, so
    // nothing is written.
    if (owned.step())
        return Purchase::Owned;
    sql::Statement balance(m_db, "SELECT credits FROM accounts WHERE name = ?1");
    balance.bind(1, account);
    // An unknown account also reads as TooExpensive. With 12 credits and price 12 the purchase
    // goes through and leaves 0; with 10 credits it is refused.
    if (!balance.step() || balance.integer(0) < title.price)
        return Purchase::TooExpensive;

    sql::Statement charge(m_db, "UPDATE accounts SET credits = credits - ?2 WHERE name = ?1");
    charge.bind(1, account).bind(2, title.price).run();
    sql::Statement bought(m_db, "INSERT INTO purchases(account, title, price, at) VALUES(?1, ?2, ?3, ?4)");
    bought.bind(1, account).bind(2, title.name).bind(3, title.price).bind(4, now).run();
    sql::Statement log(m_db, "INSERT INTO ledger(account, what, credits, at) VALUES(?1, ?2, ?3, ?4)");
    // Ledger entries carry the change in credits, so a purchase is logged as minus its price.
    log.bind(1, account).bind(2, "video on demand: " + title.name).bind(3, -title.price).bind(4, now).run();
    tx.commit();
    return Purchase::Bought;
}

void Store::recordTitleView(const std::string &account, const std::string &title, Clock now)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "INSERT INTO title_views(account, title, at) VALUES(?1, ?2, ?3)");
    st.bind(1, account).bind(2, title).bind(3, now).run();
}

TitleInfo Store::titleInfo(const std::string &account, const std::string &title)
{
    std::lock_guard lock(m_mutex);
    TitleInfo info;
    sql::Statement views(m_db, "SELECT count(*) FROM title_views WHERE title = ?1");
    views.bind(1, title);
    views.step();
    info.views = views.integer(0);
    sql::Statement grades(m_db,
        "SELECT count(*), coalesce(sum(grade), 0), coalesce(max(account = ?2), 0) FROM grades WHERE title = "
        "?1");
    grades.bind(1, title).bind(2, account);
    grades.step();
    info.grades = grades.integer(0);
    info.gradeSum = grades.integer(1);
    info.ratedByAccount = grades.integer(2) != 0;
    return info;
}

void Store::setGrade(const std::string &account, const std::string &title, int grade, Clock now)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db,
        "INSERT INTO grades(account, title, grade, at) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(account, title) DO UPDATE SET grade = ?3, at = ?4");
    st.bind(1, account).bind(2, title).bind(3, grade).bind(4, now).run();
}

bool Store::createAccount(const std::string &name, const std::string &password, const Profile &profile)
{
    // The hash is made before taking the lock, so that work does not hold up other callers.
    const PasswordHash hash = PasswordHash::make(password);
    std::lock_guard lock(m_mutex);
    sql::Transaction tx(m_db);
    sql::Statement taken(m_db,
        "SELECT 1 FROM accounts WHERE name = ?1 COLLATE NOCASE "
        "UNION SELECT 1 FROM profiles WHERE email = ?2");
    taken.bind(1, name).bind(2, profile.email);
    if (taken.step())
        return false;
    sql::Statement st(m_db,
        "INSERT INTO accounts(name, salt, digest, role, credits, can_record, edu) "
        "VALUES(?1, ?2, ?3, 'U', 10, 1, ?4)");
    st.bind(1, name).bindBlob(2, hash.salt).bindBlob(3, hash.digest).bind(4, profile.edu ? 1 : 0).run();
    sql::Statement p(m_db, "INSERT INTO profiles(account, email, edu, fields) VALUES(?1, ?2, ?3, ?4)");
    writeProfileRow(p, name, profile);
    tx.commit();
    return true;
}

std::optional<Profile> Store::profile(const std::string &account)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "SELECT email, edu, fields FROM profiles WHERE account = ?1");
    st.bind(1, account);
    if (!st.step())
        return std::nullopt;
    // Fields come back split at the separator, as described at splitFields.
    return Profile { st.text(0), st.integer(1) != 0, splitFields(st.text(2)) };
}

bool Store::setProfile(const std::string &account, const Profile &profile)
{
    std::lock_guard lock(m_mutex);
    sql::Transaction tx(m_db);
    // Only another account's use of the email blocks it, so an account may keep its own email
    // while changing other fields.
    sql::Statement other(m_db, "SELECT 1 FROM profiles WHERE email = ?1 AND account != ?2");
    other.bind(1, profile.email).bind(2, account);
    if (other.step())
        return false;
    sql::Statement st(m_db,
        "INSERT INTO profiles(account, email, edu, fields) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(account) DO UPDATE SET email = ?2, edu = ?3, fields = ?4");
    writeProfileRow(st, account, profile);
    tx.commit();
    return true;
}

std::optional<std::string> Store::accountWithEmail(const std::string &email)
{
    std::lock_guard lock(m_mutex);
    // The match follows the column's NOCASE collation, so the email's letter case does not matter.
    sql::Statement st(m_db, "SELECT account FROM profiles WHERE email = ?1");
    st.bind(1, email);
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

void Store::setPassword(const std::string &account, const std::string &password)
{
    const PasswordHash hash = PasswordHash::make(password);
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "UPDATE accounts SET salt = ?2, digest = ?3 WHERE name = ?1");
    // An unknown account updates no row and raises no error.
    st.bind(1, account).bindBlob(2, hash.salt).bindBlob(3, hash.digest).run();
}

void Store::addMail(const Mail &mail)
{
    std::lock_guard lock(m_mutex);
    sql::Statement st(m_db, "INSERT INTO outbox(address, subject, body, at) VALUES(?1, ?2, ?3, ?4)");
    st.bind(1, mail.address).bind(2, mail.subject).bind(3, mail.body).bind(4, mail.at).run();
}

std::vector<Mail> Store::outbox()
{
    std::lock_guard lock(m_mutex);
    std::vector<Mail> out;
    sql::Statement st(m_db, "SELECT address, subject, body, at FROM outbox ORDER BY id");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.text(2), st.integer(3) });
    return out;
}

std::vector<std::string> Store::schools(const std::string &county)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    sql::Statement st(m_db, "SELECT name FROM schools WHERE county = ?1 ORDER BY name");
    st.bind(1, county);
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

std::vector<PhoneRate> Store::phoneRates()
{
    std::lock_guard lock(m_mutex);
    std::vector<PhoneRate> out;
    sql::Statement st(m_db,
        "SELECT country, operator, destination, rate FROM phone_rates "
        "ORDER BY length(country) + length(operator) DESC, country, operator");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.text(2), static_cast<int>(st.integer(3)) });
    return out;
}

std::optional<std::int64_t> Store::chargeMinute(
    const std::string &account, const std::string &number, int rate, Clock now)
{
    std::lock_guard lock(m_mutex);
    sql::Transaction tx(m_db);
    sql::Statement balance(m_db, "SELECT credits FROM accounts WHERE name = ?1");
    balance.bind(1, account);
    // Returns nullopt for an unknown account or a balance below the rate: 7 credits at rate 3
    // leave 4, which is returned, while 2 credits at rate 3 are refused.
    if (!balance.step() || balance.integer(0) < rate)
        return std::nullopt;
    const std::int64_t left = balance.integer(0) - rate;
    // The new balance is written as a computed value; the read and this write lie in one IMMEDIATE
    // transaction under the mutex, so no other write comes between them.
    sql::Statement charge(m_db, "UPDATE accounts SET credits = ?2 WHERE name = ?1");
    charge.bind(1, account).bind(2, left).run();
    sql::Statement log(m_db, "INSERT INTO ledger(account, what, credits, at) VALUES(?1, ?2, ?3, ?4)");
    log.bind(1, account)
        .bind(2, "call minute: " + number)
        .bind(3, -static_cast<std::int64_t>(rate))
        .bind(4, now)
        .run();
    tx.commit();
    return left;
}

std::vector<PhoneCharge> Store::phoneCharges()
{
    std::lock_guard lock(m_mutex);
    std::vector<PhoneCharge> out;
    sql::Statement st(m_db,
        "SELECT account, substr(what, 14), -credits, at FROM ledger "
        "WHERE what LIKE 'call minute: %' ORDER BY id");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.integer(2), st.integer(3) });
    return out;
}

void Store::setCredits(const std::string &account, std::int64_t credits)
{
    std::lock_guard lock(m_mutex);
    // Overwrites the balance without a ledger entry; an unknown account changes nothing.
    sql::Statement st(m_db, "UPDATE accounts SET credits = ?2 WHERE name = ?1");
    st.bind(1, account).bind(2, credits).run();
}

bool Store::addInvitation(const Invitation &invitation)
{
    std::lock_guard lock(m_mutex);
    sql::Transaction tx(m_db);
    sql::Statement sent(
        m_db, "SELECT 1 FROM invitations WHERE sender = ?1 AND kind = ?2 AND lower(recipient) = lower(?3)");
    sent.bind(1, invitation.sender).bind(2, invitation.kind).bind(3, invitation.recipient);
    if (sent.step())
        return false;
    sql::Statement st(
        m_db, "INSERT INTO invitations(sender, kind, recipient, message, at) VALUES(?1, ?2, ?3, ?4, ?5)");
    st.bind(1, invitation.sender)
        .bind(2, invitation.kind)
        .bind(3, invitation.recipient)
        .bind(4, invitation.message)
        .bind(5, invitation.at)
        .run();
    tx.commit();
    return true;
}

std::vector<Invitation> Store::invitations()
{
    std::lock_guard lock(m_mutex);
    std::vector<Invitation> out;
    // Ordered by id, which is insertion order.
    sql::Statement st(m_db, "SELECT sender, kind, recipient, message, at FROM invitations ORDER BY id");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4) });
    return out;
}

} // namespace devsrv
