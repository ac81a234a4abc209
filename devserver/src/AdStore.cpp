/*
 * Keeps the personal ads and the reported clicks in two tables of the Store's database, which the
 * constructor creates. Every method holds the Store's mutex for its whole run. The reads share one
 * column list, kAdColumns, which adFrom decodes. registerAd puts the activity check, the credit
 * debit, the ad row and its ledger line into one transaction.
 */
#include "AdStore.h"

namespace devsrv {

namespace {

constexpr const char *kAdColumns
    = "id, owner, title, message, link, web_file, mobile_file, price, created, valid_until, views";

// Column indexes follow the order of kAdColumns, so changing one needs the other changed too.
PersonalAd adFrom(sql::Statement &st)
{
    PersonalAd a;
    a.id = st.integer(0);
    a.owner = st.text(1);
    a.title = st.text(2);
    a.message = st.text(3);
    a.link = st.text(4);
    a.webFile = st.text(5);
    a.mobileFile = st.text(6);
    a.price = st.integer(7);
    a.created = st.integer(8);
    a.validUntil = st.integer(9);
    a.views = st.integer(10);
    return a;
}

} // namespace

AdStore::AdStore(Store &store) : m_store(store)
{
    std::lock_guard lock(m_store.m_mutex);
    // IF NOT EXISTS lets the constructor run on every start against an existing database.
    m_store.m_db.exec(R"sql(
CREATE TABLE IF NOT EXISTS personal_ads(
    id INTEGER PRIMARY KEY,
    owner TEXT NOT NULL REFERENCES accounts(name),
    title TEXT NOT NULL,
    message TEXT NOT NULL,
    link TEXT NOT NULL,
    web_file TEXT NOT NULL,
    mobile_file TEXT NOT NULL,
    price INTEGER NOT NULL,
    created INTEGER NOT NULL,
    valid_until INTEGER NOT NULL,
    views INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS personal_ads_owner ON personal_ads(owner, title);
CREATE TABLE IF NOT EXISTS ad_clicks(
    id INTEGER PRIMARY KEY, at INTEGER NOT NULL, kind TEXT NOT NULL, address TEXT NOT NULL,
    account TEXT NOT NULL, caller TEXT NOT NULL);
)sql");
}

AdRegistration AdStore::registerAd(const PersonalAd &ad)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    // ad.created serves as the current time here, so an ad whose valid_until equals it no longer
    // blocks a new ad of the same title.
    sql::Statement running(
        db, "SELECT 1 FROM personal_ads WHERE owner = ?1 AND title = ?2 AND valid_until > ?3");
    running.bind(1, ad.owner).bind(2, ad.title).bind(3, ad.created);
    if (running.step())
        return AdRegistration::AlreadyActive;
    // The WHERE clause makes the debit touch no row when the balance is short or the owner has no
    // account, and changes() then reports something other than 1.
    sql::Statement debit(db, "UPDATE accounts SET credits = credits - ?2 WHERE name = ?1 AND credits >= ?2");
    debit.bind(1, ad.owner).bind(2, ad.price).run();
    if (db.changes() != 1)
        return AdRegistration::TooExpensive;
    sql::Statement insert(db,
        "INSERT INTO personal_ads(owner, title, message, link, web_file, mobile_file, price, created, "
        "valid_until) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.bind(1, ad.owner).bind(2, ad.title).bind(3, ad.message).bind(4, ad.link).bind(5, ad.webFile);
    // views is not bound and takes the column's default of 0.
    insert.bind(6, ad.mobileFile).bind(7, ad.price).bind(8, ad.created).bind(9, ad.validUntil).run();
    sql::Statement ledger(db, "INSERT INTO ledger(account, what, credits, at) VALUES(?1, ?2, ?3, ?4)");
    // The ledger line carries the price as a negative amount, for example -20 for a 20-credit ad.
    ledger.bind(1, ad.owner).bind(2, "personal ad: " + ad.title).bind(3, -ad.price).bind(4, ad.created).run();
    // Only this path commits; the two early returns leave the transaction without a commit.
    tx.commit();
    return AdRegistration::Registered;
}

std::vector<PersonalAd> AdStore::activeAds(const std::string &owner, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<PersonalAd> out;
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kAdColumns
            + " FROM personal_ads WHERE owner = ?1 AND valid_until > ?2 ORDER BY id")
            .c_str());
    st.bind(1, owner).bind(2, now);
    while (st.step())
        out.push_back(adFrom(st));
    return out;
}

std::vector<PersonalAd> AdStore::allActiveAds(Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<PersonalAd> out;
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kAdColumns + " FROM personal_ads WHERE valid_until > ?1 ORDER BY id")
            .c_str());
    st.bind(1, now);
    while (st.step())
        out.push_back(adFrom(st));
    return out;
}

std::optional<PersonalAd> AdStore::activeAd(const std::string &owner, const std::string &title, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kAdColumns
            + " FROM personal_ads WHERE owner = ?1 AND title = ?2 AND valid_until > ?3 ORDER BY id DESC "
              "LIMIT 1")
            .c_str());
    // valid_until must be strictly after now, so an ad that expires exactly at now is not running.
    st.bind(1, owner).bind(2, title).bind(3, now);
    if (!st.step())
        return std::nullopt;
    return adFrom(st);
}

std::vector<PersonalAd> AdStore::ads()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<PersonalAd> out;
    sql::Statement st(
        m_store.m_db, (std::string("SELECT ") + kAdColumns + " FROM personal_ads ORDER BY id").c_str());
    while (st.step())
        out.push_back(adFrom(st));
    return out;
}

void AdStore::countView(std::int64_t id)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "UPDATE personal_ads SET views = views + 1 WHERE id = ?1");
    // An id with no row changes nothing, and nothing here reports it.
    st.bind(1, id).run();
}

void AdStore::addClick(const AdClick &click)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(
        m_store.m_db, "INSERT INTO ad_clicks(at, kind, address, account, caller) VALUES(?1, ?2, ?3, ?4, ?5)");
    // The caller's address goes into the caller column.
    st.bind(1, click.at)
        .bind(2, click.kind)
        .bind(3, click.address)
        .bind(4, click.account)
        .bind(5, click.from)
        .run();
}

std::vector<AdClick> AdStore::clicks()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<AdClick> out;
    sql::Statement st(m_store.m_db, "SELECT at, kind, address, account, caller FROM ad_clicks ORDER BY id");
    while (st.step())
        out.push_back({ st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4) });
    return out;
}

} // namespace devsrv
