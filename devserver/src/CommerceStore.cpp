/*
 * Keeps the shop side of the service in the shared Store database: offered packages and
 * subscriptions, payment lists, SMS codes, payment-page visits, operator channel picks and the
 * benchmark seed. Every public method takes the Store's mutex for its whole run, so calls from
 * different request threads never interleave their statements. Methods that change several tables
 * at once open an sql::Transaction and commit only at their end. Those are buy, redeem, pay,
 * setOperatorPicks and seedBench, and an early return skips the commit. Money always moves through
 * addCredits together with addLedger, so each change of an account's credits leaves one ledger row
 * with the same signed amount.
 */
#include "CommerceStore.h"

#include "PasswordHash.h"

#include <cstdio>
#include <ctime>
#include <openssl/rand.h>
#include <stdexcept>

namespace devsrv {

// Maps the enum to the text stored in the kind column. Every enumerator has a case, so the final
// "" is reached only for a value outside the enum.
const char *kindName(PaymentKind kind)
{
    switch (kind) {
    case PaymentKind::Sms:
        return "sms";
    case PaymentKind::PayPal:
        return "paypal";
    case PaymentKind::Card:
        return "card";
    }
    return "";
}

namespace {

// `count` characters drawn evenly from `alphabet` (at most 256 letters).
std::string randomText(const std::string &alphabet, std::size_t count)
{
    // Bytes at or above `limit` are dropped so that each letter is equally likely. For the
    // 36-letter SMS alphabet, limit = 256 - 256 % 36 = 252, and bytes 252 to 255 are skipped. For
    // the 16 hex digits, limit is 256 and every byte is used.
    const unsigned limit = 256 - 256 % static_cast<unsigned>(alphabet.size());
    std::string out;
    // Random bytes are drawn 32 at a time until enough letters have been kept; a failing
    // RAND_bytes throws rather than returning a shorter text.
    while (out.size() < count) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw std::runtime_error("no random bytes");
        for (unsigned char b : bytes)
            if (b < limit && out.size() < count)
                out.push_back(alphabet[b % alphabet.size()]);
    }
    return out;
}

// Formats a Clock value (seconds since the epoch) as a UTC calendar date, for the "until" texts of
// currentSubscriptions.
std::string dateOf(Clock t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    gmtime_r(&tt, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

// Column order that packageFrom reads by index; both must change together.
constexpr const char *kPackageColumns
    = "id, name, channels, credits, disc1, disc2, disc3, disc4, day_price, reference";

// Copies one row selected with kPackageColumns; channelNames is left empty and only package()
// fills it.
Package packageFrom(const sql::Statement &st)
{
    Package p;
    p.id = st.integer(0);
    p.name = st.text(1);
    p.channels = st.text(2);
    p.credits = st.integer(3);
    p.disc1 = st.integer(4);
    p.disc2 = st.integer(5);
    p.disc3 = st.integer(6);
    p.disc4 = st.integer(7);
    p.dayPrice = st.integer(8);
    p.reference = st.text(9);
    return p;
}

// The packages an account is offered: its own when it has any, else the common ones.
const char *kOfferedWhere = "account IS ?1 OR (account IS NULL AND NOT EXISTS "
                            "(SELECT 1 FROM packages own WHERE own.account = ?1))";

// Each credit change gets one ledger row: negative for a purchase, positive for a top-up.
void addLedger(
    sql::Database &db, const std::string &account, const std::string &what, std::int64_t credits, Clock now)
{
    sql::Statement log(db, "INSERT INTO ledger(account, what, credits, at) VALUES(?1, ?2, ?3, ?4)");
    log.bind(1, account).bind(2, what).bind(3, credits).bind(4, now).run();
}

// Adds a signed amount; a name with no account row updates nothing and raises no error.
void addCredits(sql::Database &db, const std::string &account, std::int64_t credits)
{
    sql::Statement add(db, "UPDATE accounts SET credits = credits + ?2 WHERE name = ?1");
    add.bind(1, account).bind(2, credits).run();
}

} // namespace

// Twenty letters are cut into groups at i = 0, 4, 8, 12, 16. Every group but the first is preceded
// by "-", which gives five groups and 24 characters in all.
std::string randomSmsCode()
{
    const std::string raw = randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 20);
    std::string code;
    for (std::size_t i = 0; i < raw.size(); i += 4)
        code += (i ? "-" : "") + raw.substr(i, 4);
    return code;
}

CommerceStore::CommerceStore(Store &store) : m_store(store)
{
}

// ?1 is bound once and used by both halves of kOfferedWhere. An account with its own packages sees
// only those; every other account sees the rows whose account column is NULL.
std::vector<Package> CommerceStore::packages(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<Package> out;
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kPackageColumns + " FROM packages WHERE " + kOfferedWhere
            + " ORDER BY position, id")
            .c_str());
    st.bind(1, account);
    while (st.step())
        out.push_back(packageFrom(st));
    return out;
}

// Same offer rule as packages(), narrowed by name as ?2. When names repeat, the first by position
// and id wins. The channels it opens are then read from package_channels by the row's id.
std::optional<Package> CommerceStore::package(const std::string &account, const std::string &name)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        (std::string("SELECT ") + kPackageColumns + " FROM packages WHERE name = ?2 AND (" + kOfferedWhere
            + ") ORDER BY position, id LIMIT 1")
            .c_str());
    st.bind(1, account).bind(2, name);
    if (!st.step())
        return std::nullopt;
    Package p = packageFrom(st);
    sql::Statement channels(m_store.m_db, "SELECT channel FROM package_channels WHERE package = ?1");
    channels.bind(1, p.id);
    while (channels.step())
        p.channelNames.push_back(channels.text(0));
    return p;
}

// Running means expires is strictly after `now`. Packages come first, then channels, each in the
// position order of its own table. A channel subscription whose channel has no row in channels is
// left out by the join.
std::vector<std::string> CommerceStore::currentSubscriptions(const std::string &account, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<std::string> out;
    sql::Statement packages(m_store.m_db,
        "SELECT p.name, s.expires FROM package_subscriptions s JOIN packages p ON p.id = s.package "
        "WHERE s.account = ?1 AND s.expires > ?2 ORDER BY p.position, p.id");
    packages.bind(1, account).bind(2, now);
    while (packages.step())
        out.push_back(packages.text(0) + " until " + dateOf(packages.integer(1)));
    sql::Statement channels(m_store.m_db,
        "SELECT s.channel, s.expires FROM subscriptions s JOIN channels c ON c.name = s.channel "
        "WHERE s.account = ?1 AND s.expires > ?2 ORDER BY c.position");
    channels.bind(1, account).bind(2, now);
    while (channels.step())
        out.push_back(channels.text(0) + " until " + dateOf(channels.integer(1)));
    return out;
}

// True as soon as one package subscription expires after `now`.
bool CommerceStore::hasRunningPackage(const std::string &account, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(
        m_store.m_db, "SELECT 1 FROM package_subscriptions WHERE account = ?1 AND expires > ?2");
    st.bind(1, account).bind(2, now);
    return st.step();
}

// Reads the balance inside the transaction before charging, so the check and the charge see the
// same value under the lock. When the account is missing or the balance is too low, the method
// returns before any write and before the commit.
bool CommerceStore::buy(const std::string &account, const std::vector<Package> &packages,
    const std::vector<Channel> &channels, std::int64_t price, std::int64_t seconds, const std::string &what,
    Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    sql::Statement balance(db, "SELECT credits FROM accounts WHERE name = ?1");
    balance.bind(1, account);
    if (!balance.step() || balance.integer(0) < price)
        return false;
    addCredits(db, account, -price);
    // A running subscription is extended; an expired or missing one starts now.
    for (const Package &p : packages) {
        // max(expires, ?3) + ?4 extends from whichever is later. For a subscription running 100 s
        // more and 30 days bought, the new expiry is now + 100 + 2592000. For one that expired
        // yesterday, it is now + 2592000.
        sql::Statement extend(db,
            "INSERT INTO package_subscriptions(account, package, expires) VALUES(?1, ?2, ?3 + ?4) "
            "ON CONFLICT(account, package) DO UPDATE SET expires = max(expires, ?3) + ?4");
        extend.bind(1, account).bind(2, p.id).bind(3, now).bind(4, seconds).run();
    }
    for (const Channel &c : channels) {
        sql::Statement extend(db,
            "INSERT INTO subscriptions(account, channel, expires) VALUES(?1, ?2, ?3 + ?4) "
            "ON CONFLICT(account, channel) DO UPDATE SET expires = max(expires, ?3) + ?4");
        extend.bind(1, account).bind(2, c.name).bind(3, now).bind(4, seconds).run();
    }
    // The ledger gets a single row for the whole purchase at -price, however many packages and
    // channels were extended.
    addLedger(db, account, what, -price, now);
    tx.commit();
    return true;
}

std::vector<PaymentOption> CommerceStore::options(PaymentKind kind)
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<PaymentOption> out;
    sql::Statement st(m_store.m_db,
        "SELECT name, credits, ident FROM payment_options WHERE kind = ?1 ORDER BY position, id");
    // An unknown kind would bind "" and match no row.
    st.bind(1, kindName(kind));
    while (st.step())
        out.push_back({ st.text(0), st.integer(1), st.text(2) });
    return out;
}

// Looks up the option whose ident matches, for example the product code a card gateway sends back;
// duplicates resolve to the first by position and id.
std::optional<PaymentOption> CommerceStore::optionByIdent(PaymentKind kind, const std::string &ident)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "SELECT name, credits, ident FROM payment_options WHERE kind = ?1 AND ident = ?2 "
        "ORDER BY position, id LIMIT 1");
    st.bind(1, kindName(kind)).bind(2, ident);
    if (!st.step())
        return std::nullopt;
    return PaymentOption { st.text(0), st.integer(1), st.text(2) };
}

std::optional<PaymentOption> CommerceStore::optionByName(PaymentKind kind, const std::string &name)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "SELECT name, credits, ident FROM payment_options WHERE kind = ?1 AND name = ?2 "
        "ORDER BY position, id LIMIT 1");
    st.bind(1, kindName(kind)).bind(2, name);
    if (!st.step())
        return std::nullopt;
    return PaymentOption { st.text(0), st.integer(1), st.text(2) };
}

std::string CommerceStore::issueSmsCode(const std::string &option, std::int64_t credits, Clock now)
{
    std::lock_guard lock(m_store.m_mutex);
    // Draws until an insert takes. When INSERT OR IGNORE skips the row, for example because the
    // code is already stored, changes() is 0 and a fresh code is tried.
    for (;;) {
        const std::string code = randomSmsCode();
        sql::Statement st(m_store.m_db,
            "INSERT OR IGNORE INTO sms_codes(code, option_name, credits, issued) VALUES(?1, ?2, ?3, ?4)");
        st.bind(1, code).bind(2, option).bind(3, credits).bind(4, now).run();
        if (m_store.m_db.changes() == 1)
            return code;
    }
}

// `credits` is written only on Redeem::Added. The count covers tries after now - window. With
// limit 5 and window 600, a fifth wrong code within ten minutes locks the account until the oldest
// try is more than 600 s old.
Redeem CommerceStore::redeem(const std::string &account, const std::string &code, int limit, Clock window,
    Clock now, std::int64_t &credits)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    sql::Statement tries(db, "SELECT count(*) FROM sms_wrong_tries WHERE account = ?1 AND at > ?2");
    tries.bind(1, account).bind(2, now - window);
    tries.step();
    // Returns Locked before the code is looked at, so a locked account can neither use a good code
    // nor add a wrong try.
    if (tries.integer(0) >= limit)
        return Redeem::Locked;

    sql::Statement find(db, "SELECT credits, option_name FROM sms_codes WHERE code = ?1 AND used_by IS NULL");
    find.bind(1, code);
    // A code that is unknown or already used counts as a wrong try; that row is committed even
    // though nothing else changes.
    if (!find.step()) {
        sql::Statement wrong(db, "INSERT INTO sms_wrong_tries(account, at) VALUES(?1, ?2)");
        wrong.bind(1, account).bind(2, now).run();
        tx.commit();
        return Redeem::Invalid;
    }
    credits = find.integer(0);
    const std::string option = find.text(1);
    // Setting used_by is what makes the code single-use: the lookup above only matches rows where
    // it is still NULL.
    sql::Statement use(db, "UPDATE sms_codes SET used_by = ?2, used_at = ?3 WHERE code = ?1");
    use.bind(1, code).bind(2, account).bind(3, now).run();
    addCredits(db, account, credits);
    addLedger(db, account, "SMS code: " + option, credits, now);
    tx.commit();
    return Redeem::Added;
}

// coalesce turns an unused code's NULLs into "" and 0, the values SmsCode uses for unused.
std::vector<SmsCode> CommerceStore::smsCodes()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<SmsCode> out;
    sql::Statement st(m_store.m_db,
        "SELECT code, option_name, credits, issued, coalesce(used_by, ''), coalesce(used_at, 0) "
        "FROM sms_codes ORDER BY issued, rowid");
    while (st.step())
        out.push_back({ st.text(0), st.text(1), st.integer(2), st.integer(3), st.text(4), st.integer(5) });
    return out;
}

// Deletes every recorded wrong try of the account, so redeem no longer locks it whatever the
// window.
void CommerceStore::clearWrongTries(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "DELETE FROM sms_wrong_tries WHERE account = ?1");
    st.bind(1, account).run();
}

// The token is 32 hex digits from randomText. It is drawn before the lock is taken, since it needs
// no database access.
std::string CommerceStore::openPayment(
    const std::string &account, const std::string &kind, const PaymentOption &option, Clock now)
{
    const std::string token = randomText("0123456789abcdef", 32);
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db,
        "INSERT INTO payments(token, account, kind, option_name, credits, created) VALUES(?1, ?2, ?3, ?4, "
        "?5, ?6)");
    st.bind(1, token)
        .bind(2, account)
        .bind(3, kind)
        .bind(4, option.name)
        .bind(5, option.credits)
        .bind(6, now)
        .run();
    return token;
}

// `payment` is filled for both Paid and AlreadyPaid, so the caller can show which option and
// account the token belongs to; it is left untouched for Unknown.
PayResult CommerceStore::pay(const std::string &token, Clock now, Payment &payment)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    sql::Statement find(db,
        "SELECT token, account, kind, option_name, credits, created, coalesce(paid_at, 0) FROM payments "
        "WHERE token = ?1");
    find.bind(1, token);
    if (!find.step())
        return PayResult::Unknown;
    payment = { find.text(0), find.text(1), find.text(2), find.text(3), find.integer(4), find.integer(5),
        find.integer(6) };
    // A token is paid once: a second confirmation finds paid_at set and returns before any credit
    // is added.
    if (payment.paidAt != 0)
        return PayResult::AlreadyPaid;
    sql::Statement mark(db, "UPDATE payments SET paid_at = ?2 WHERE token = ?1 AND paid_at IS NULL");
    mark.bind(1, token).bind(2, now).run();
    addCredits(db, payment.account, payment.credits);
    addLedger(db, payment.account, payment.kind + " payment: " + payment.option, payment.credits, now);
    tx.commit();
    // Set after the commit so the returned Payment matches the stored row.
    payment.paidAt = now;
    return PayResult::Paid;
}

std::vector<Payment> CommerceStore::payments()
{
    std::lock_guard lock(m_store.m_mutex);
    std::vector<Payment> out;
    sql::Statement st(m_store.m_db,
        "SELECT token, account, kind, option_name, credits, created, coalesce(paid_at, 0) FROM payments "
        "ORDER BY created, rowid");
    while (st.step())
        out.push_back(
            { st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4), st.integer(5), st.integer(6) });
    return out;
}

// Returns 0 when the account has no row in operator_packages.
int CommerceStore::operatorPackageSize(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT size FROM operator_packages WHERE account = ?1");
    st.bind(1, account);
    return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

bool CommerceStore::hasOperatorPicks(const std::string &account)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Statement st(m_store.m_db, "SELECT 1 FROM operator_picks WHERE account = ?1");
    st.bind(1, account);
    return st.step();
}

// Replaces the whole list inside one transaction: the old picks are deleted, then each channel is
// inserted. INSERT OR IGNORE skips a row that breaks a constraint instead of failing the
// transaction.
void CommerceStore::setOperatorPicks(const std::string &account, const std::vector<std::string> &channels)
{
    std::lock_guard lock(m_store.m_mutex);
    sql::Transaction tx(m_store.m_db);
    sql::Statement clear(m_store.m_db, "DELETE FROM operator_picks WHERE account = ?1");
    clear.bind(1, account).run();
    for (const std::string &c : channels) {
        sql::Statement add(
            m_store.m_db, "INSERT OR IGNORE INTO operator_picks(account, channel) VALUES(?1, ?2)");
        add.bind(1, account).bind(2, c).run();
    }
    tx.commit();
}

void CommerceStore::seedBench(
    const std::string &account, const std::string &password, int packageCount, int optionCount)
{
    // The password hash is made before the lock is taken, so its cost does not hold up other
    // requests.
    const PasswordHash hash = PasswordHash::make(password);
    std::lock_guard lock(m_store.m_mutex);
    sql::Database &db = m_store.m_db;
    sql::Transaction tx(db);
    // INSERT OR IGNORE leaves an existing account as it is, keeping its password, role and
    // credits. A new one starts with 1000 credits.
    sql::Statement user(db,
        "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits, can_record) "
        "VALUES(?1, ?2, ?3, 'U', 1000, 1)");
    user.bind(1, account).bindBlob(2, hash.salt).bindBlob(3, hash.digest).run();
    // Subscriptions to benchmark packages are deleted before the packages themselves. Only rows
    // flagged bench = 1 go, so common packages and options survive a reseed.
    sql::Statement dropSubs(
        db, "DELETE FROM package_subscriptions WHERE package IN (SELECT id FROM packages WHERE bench = 1)");
    dropSubs.run();
    sql::Statement dropPackages(db, "DELETE FROM packages WHERE bench = 1");
    dropPackages.run();
    sql::Statement dropOptions(db, "DELETE FROM payment_options WHERE bench = 1");
    dropOptions.run();

    // Two channels each, with prices that differ from package to package.
    sql::Statement add(db,
        "INSERT INTO packages(name, account, position, channels, credits, disc1, disc2, disc3, disc4, "
        "day_price, reference, bench) VALUES(?1, ?2, ?3, 'Sport Plus, Docu', ?4, 0, ?5, ?6, ?7, ?8, ?9, 1)");
    sql::Statement channel(db, "INSERT INTO package_channels(package, channel) VALUES(?1, ?2)");
    // For i = 7: "Bench Package 0007", 12 credits a month, with disc2 3, disc3 6, disc4 24, a day
    // price of 3 and reference "BENCH-7". i % 50 makes the price return to 5 at i = 50, 100 and so
    // on.
    for (int i = 1; i <= packageCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Bench Package %04d", i);
        const std::int64_t credits = 5 + i % 50;
        // The prepared statement is reused for each row, so it is reset before new values are
        // bound.
        add.reset();
        add.bind(1, name).bind(2, account).bind(3, i).bind(4, credits).bind(5, credits / 4);
        add.bind(6, credits / 2)
            .bind(7, credits * 2)
            .bind(8, 1 + i % 5)
            .bind(9, "BENCH-" + std::to_string(i))
            .run();
        // lastInsertId is read right after the package insert, before the channel inserts change
        // it.
        const std::int64_t id = db.lastInsertId();
        for (const char *c : { "Sport Plus", "Docu" }) {
            channel.reset();
            channel.bind(1, id).bind(2, c).run();
        }
    }
    sql::Statement option(db,
        "INSERT INTO payment_options(kind, position, name, credits, ident, bench) VALUES(?1, ?2, ?3, ?4, ?5, "
        "1)");
    // Each kind gets optionCount options at positions 1001 and up. Option i is worth i * 25
    // credits, for example "Bench 2 EUR" at 50 credits with ident "BENCH2".
    for (PaymentKind kind : { PaymentKind::Sms, PaymentKind::PayPal, PaymentKind::Card }) {
        for (int i = 1; i <= optionCount; ++i) {
            option.reset();
            option.bind(1, kindName(kind)).bind(2, 1000 + i).bind(3, "Bench " + std::to_string(i) + " EUR");
            option.bind(4, static_cast<std::int64_t>(i) * 25).bind(5, "BENCH" + std::to_string(i)).run();
        }
    }
    tx.commit();
}

} // namespace devsrv
