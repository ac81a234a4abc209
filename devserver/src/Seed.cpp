// The demo network's first-start content. Accounts and what they exercise
// are listed in devserver/README.md; keep the two in step.
#include "PasswordHash.h"
#include "Sqlite.h"
#include "Store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devsrv {

namespace {

// Subscriptions that run for the life of a demo database, and one that
// lapsed long ago.
constexpr std::int64_t kFarFuture = 4102444800; // 2100-01-01
// The expiry of norec's Cinema 1 subscription, which makes that row present but lapsed.
constexpr std::int64_t kLongAgo = 1577836800; // 2020-01-01

// One row of the accounts table as seed and seedAds insert it; the bool fields are bound as 0 or
// 1.
struct SeedAccount {
    const char *name;
    const char *password;
    const char *role;
    int credits;
    bool canRecord, adFree, validated;
    // Stored as min_version; it is 0 for every seeded account except oldclient's 200.
    int minVersion;
    bool edu;
};

// Each account's password is its own name. Order here is only insertion order.
const SeedAccount kAccounts[] = {
    // clang-format off
    // name      password     role credits rec  no-ads valid  minver edu
    {"admin",     "admin",     "A", 1000, true,  true,  true,  0,   false},
    {"demo",      "demo",      "U", 100,  true,  false, false, 0,   false},
    {"nocredit",  "nocredit",  "U", 0,    true,  false, false, 0,   false},
    {"norec",     "norec",     "U", 50,   false, false, false, 0,   false},
    {"dayuser",   "dayuser",   "U", 20,   true,  false, false, 0,   false},
    {"oldclient", "oldclient", "U", 100,  true,  false, false, 200, false},
    {"pupil",     "pupil",     "U", 30,   true,  true,  true,  0,   true},
    {"tutor",     "tutor",     "U", 30,   true,  true,  true,  0,   true},
    // clang-format on
};

// One channels row; the bools become 0 or 1, and rerunParts is stored as rerun_parts.
struct SeedChannel {
    const char *name;
    const char *slug;
    const char *tier;
    int dayPrice;
    bool online, hasThumbnail;
    int rerunParts;
    bool ld, sd, hd;
};

// Array order becomes channels.position, counted from 1: Kestrel News is 1 and Retro TV is 12.
// Retro TV is the only channel seeded offline.
const SeedChannel kChannels[] = {
    // clang-format off
    // name          slug            tier       day online thumb parts ld    sd     hd
    {"Kestrel News", "kestrel-news", "free",    0,  true,  true,  3, true,  true,  true},
    {"Sport Plus",   "sport-plus",   "premium", 5,  true,  true,  2, false, true,  true},
    {"Music Box",    "music-box",    "free",    0,  true,  true,  2, true,  true,  false},
    {"Cinema 1",     "cinema-1",     "premium", 8,  true,  true,  0, false, true,  true},
    {"Kids",         "kids",         "free",    0,  true,  true,  2, true,  true,  true},
    {"Docu",         "docu",         "premium", 3,  true,  false, 0, true,  true,  false},
    {"RO_Stiri",     "ro-stiri",     "free",    0,  true,  false, 0, false, true,  false},
    {"XXX",          "xxx",          "premium", 10, true,  true,  0, false, true,  false},
    {"Weather",      "weather",      "free",    0,  true,  true,  0, false, true,  false},
    {"Travel",       "travel",       "package", 0,  true,  true,  0, false, true,  true},
    {"Radio Velmar", "radio-velmar", "free",    0,  true,  false, 0, true,  false, false},
    {"Retro TV",     "retro-tv",     "free",    0,  false, true,  0, false, true,  false},
    // clang-format on
};

struct SeedSubscription {
    const char *account;
    const char *channel;
    std::int64_t expires;
};

// Accounts and channels are stored by name and must match kAccounts and kChannels exactly. Every
// subscribed channel here has a "premium" or "package" tier.
const SeedSubscription kSubscriptions[] = {
    { "admin", "Sport Plus", kFarFuture },
    { "admin", "Cinema 1", kFarFuture },
    { "admin", "Docu", kFarFuture },
    { "admin", "XXX", kFarFuture },
    { "admin", "Travel", kFarFuture },
    { "demo", "Sport Plus", kFarFuture },
    { "demo", "Cinema 1", kFarFuture },
    { "demo", "Docu", kFarFuture },
    { "demo", "XXX", kFarFuture },
    { "demo", "Travel", kFarFuture },
    { "norec", "Sport Plus", kFarFuture },
    { "norec", "Cinema 1", kLongAgo },
    { "norec", "Travel", kFarFuture },
    { "oldclient", "Sport Plus", kFarFuture },
    { "pupil", "Docu", kFarFuture },
};

struct SeedCatalogue {
    const char *category;
    const char *title;
    bool eduOnly;
};

// Array order becomes catalogue.position from 1; only the "Lessons" entries are eduOnly.
const SeedCatalogue kCatalogue[] = {
    { "Movies", "The Long Road", false },
    { "Movies", "Night Train", false },
    { "Movies", "Harbour Lights", false },
    { "Documentaries", "Deep Blue", false },
    { "Documentaries", "Mountain Year", false },
    { "Kids", "Paper Boats", false },
    { "Adult", "After Midnight", false },
    { "Adult", "Velvet Room", false },
    { "Lessons", "Algebra Basics", true },
    { "Lessons", "Romanian Grammar", true },
};

// Prices in credits of the catalogue's titles, and the length of the clip
// that plays each. "Harbour Lights" costs more than the demo accounts hold;
// "Mountain Year" is ten minutes long, to seek in.
struct SeedTitle {
    const char *name;
    int price;
    int seconds;
};

// Names must match kCatalogue's titles; seedTitles derives each slug with slugOf.
const SeedTitle kTitles[] = {
    { "The Long Road", 25, 30 },
    { "Night Train", 0, 30 },
    { "Harbour Lights", 500, 30 },
    { "Deep Blue", 10, 30 },
    { "Mountain Year", 0, 600 },
    { "Paper Boats", 0, 30 },
    { "After Midnight", 15, 30 },
    { "Velvet Room", 15, 30 },
    { "Algebra Basics", 0, 30 },
    { "Romanian Grammar", 5, 30 },
};

// "The Long Road" -> "the-long-road".
std::string slugOf(const std::string &name)
{
    // Only spaces (to "-") and ASCII capitals (to lower case) change. Digits, punctuation and
    // non-ASCII bytes pass through, so "Night Train" gives "night-train".
    std::string slug;
    for (char c : name)
        slug += c == ' ' ? '-' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return slug;
}

struct SeedProvider {
    const char *name, *prefixes, *hint;
};

// Each provider's prefixes are stored as one comma-separated text value, exactly as written here.
const SeedProvider kProviders[] = {
    { "Orbis Net", "86.120.,86.121.,79.112.", "Orbis Net ADSL and fibre" },
    { "Calderon Cable", "89.36.,89.37.", "Calderon Cable TV and internet" },
    { "Mobilis", "5.12.,5.13.", "Mobilis mobile data" },
    { "Localnet", "127.0.0.,::1", "This computer (the demo network)" },
};

struct SeedNews {
    const char *account, *language, *text;
};

// Two rows per account, one for each language code.
const SeedNews kNews[] = {
    { "admin", "en", "Three new accounts are waiting for validation." },
    { "admin", "ro", "Trei conturi noi asteapta validarea." },
    { "pupil", "en", "Welcome back! The new test schedule is on the EDU page." },
    { "pupil", "ro", "Bine ai revenit! Noul program al testelor este pe pagina EDU." },
};

struct SeedComment {
    const char *subject, *author, *text;
};

// Every seeded comment is stored with at = 0.
const SeedComment kComments[] = {
    { "Kestrel News", "demo", "Good morning from Cluj!" },
    { "Kestrel News", "admin", "Welcome to the demo network." },
    { "Kestrel News", "pupil", "Is the weather next?" },
    { "Sport Plus", "demo", "What a match." },
};

} // namespace

// Fills a new database using plain INSERT. Accounts and channels go in before the subscriptions
// that name them.
void seed(sql::Database &db)
{
    for (const SeedAccount &a : kAccounts) {
        // Only the salt and digest from PasswordHash::make reach the table, both as blobs; the
        // password text itself is not stored.
        const PasswordHash hash = PasswordHash::make(a.password);
        sql::Statement st(db,
            "INSERT INTO accounts(name, salt, digest, role, credits, can_record, ad_free, "
            "validated, min_version, edu) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        st.bind(1, a.name).bindBlob(2, hash.salt).bindBlob(3, hash.digest).bind(4, a.role).bind(5, a.credits);
        st.bind(6, a.canRecord ? 1 : 0).bind(7, a.adFree ? 1 : 0).bind(8, a.validated ? 1 : 0);
        st.bind(9, a.minVersion).bind(10, a.edu ? 1 : 0).run();
    }
    // One counter numbers channels, catalogue and providers; it is reset to 0 before each list,
    // and ++position makes each list start at 1.
    int position = 0;
    for (const SeedChannel &c : kChannels) {
        sql::Statement st(db,
            "INSERT INTO channels(name, slug, position, tier, day_price, online, has_thumb, "
            "rerun_parts, ld, sd, hd) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        st.bind(1, c.name).bind(2, c.slug).bind(3, ++position).bind(4, c.tier).bind(5, c.dayPrice);
        st.bind(6, c.online ? 1 : 0).bind(7, c.hasThumbnail ? 1 : 0).bind(8, c.rerunParts);
        st.bind(9, c.ld ? 1 : 0).bind(10, c.sd ? 1 : 0).bind(11, c.hd ? 1 : 0).run();
    }
    for (const SeedSubscription &s : kSubscriptions) {
        sql::Statement st(db, "INSERT INTO subscriptions(account, channel, expires) VALUES(?1, ?2, ?3)");
        st.bind(1, s.account).bind(2, s.channel).bind(3, s.expires).run();
    }
    position = 0;
    for (const SeedCatalogue &e : kCatalogue) {
        sql::Statement st(
            db, "INSERT INTO catalogue(position, category, title, edu_only) VALUES(?1, ?2, ?3, ?4)");
        st.bind(1, ++position).bind(2, e.category).bind(3, e.title).bind(4, e.eduOnly ? 1 : 0).run();
    }
    position = 0;
    for (const SeedProvider &p : kProviders) {
        sql::Statement st(db, "INSERT INTO providers(position, name, prefixes, hint) VALUES(?1, ?2, ?3, ?4)");
        st.bind(1, ++position).bind(2, p.name).bind(3, p.prefixes).bind(4, p.hint).run();
    }
    for (const SeedNews &n : kNews) {
        sql::Statement st(db, "INSERT INTO news(account, language, text) VALUES(?1, ?2, ?3)");
        st.bind(1, n.account).bind(2, n.language).bind(3, n.text).run();
    }
    for (const SeedComment &c : kComments) {
        sql::Statement st(db, "INSERT INTO comments(subject, author, text, at) VALUES(?1, ?2, ?3, 0)");
        st.bind(1, c.subject).bind(2, c.author).bind(3, c.text).run();
    }
}

// The personal ads' and the clip uploads' accounts, added to older databases too.
void seedAds(sql::Database &db)
{
    // INSERT OR IGNORE skips a row that conflicts with a table constraint. An existing account
    // that conflicts keeps its own credits and password.
    const SeedAccount accounts[] = {
        // clang-format off
        // name         password      role credits rec  no-ads valid  minver edu
        {"advertiser", "advertiser", "U", 100,  true,  false, true,  0,   false},
        {"adpoor",     "adpoor",     "U", 10,   true,  false, true,  0,   false},
        {"eduadmin",   "eduadmin",   "A", 100,  true,  true,  true,  0,   true},
        // clang-format on
    };
    for (const SeedAccount &a : accounts) {
        const PasswordHash hash = PasswordHash::make(a.password);
        sql::Statement st(db,
            "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits, can_record, ad_free, "
            "validated, min_version, edu) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        st.bind(1, a.name).bindBlob(2, hash.salt).bindBlob(3, hash.digest).bind(4, a.role).bind(5, a.credits);
        st.bind(6, a.canRecord ? 1 : 0).bind(7, a.adFree ? 1 : 0).bind(8, a.validated ? 1 : 0);
        st.bind(9, a.minVersion).bind(10, a.edu ? 1 : 0).run();
    }
}

// Uses plain INSERT; each slug comes from slugOf, so "Mountain Year" is stored with
// "mountain-year".
void seedTitles(sql::Database &db)
{
    for (const SeedTitle &t : kTitles) {
        sql::Statement st(db, "INSERT INTO titles(name, slug, price, seconds) VALUES(?1, ?2, ?3, ?4)");
        st.bind(1, t.name).bind(2, slugOf(t.name)).bind(3, t.price).bind(4, t.seconds).run();
    }
}

namespace {

struct SeedProfile {
    const char *account;
    bool edu;
    // Element 0 is always the e-mail address, also stored alone in profiles.email. The EDU profile
    // has 14 fields, the others 10.
    std::vector<std::string> fields; // the request's fields without user name and password
};

// "taken" has no entry in kAccounts; seedProfiles inserts that account itself before the profiles.
const SeedProfile kProfiles[] = {
    { "admin", false,
        { "admin@example.com", "optional", "Romania", "Bucuresti", "Bucuresti", "1_1_1900", "not specified",
            "not specified", "not specified", "none" } },
    { "demo", false,
        { "demo@example.com", "0740123456", "Romania", "Cluj", "Cluj-Napoca", "14_3_1985",
            "graduated college", "1000 - 1999 EUR", "Male", "a friend" } },
    { "taken", false,
        { "taken@example.com", "optional", "not specified", "not specified", "not specified", "1_1_1900",
            "not specified", "not specified", "not specified", "none" } },
    { "pupil", true,
        { "pupil@example.com", "Popescu", "Ana", "Romania", "Cluj", "2_9_2008", "Feminin", "Cluj-Napoca",
            "Student", "Colegiul National George Cosbuc", "10 B", "0", "0", "NA" } },
};

struct SeedSchool {
    const char *county, *name;
};

const SeedSchool kSchools[] = {
    { "Cluj", "Colegiul National George Cosbuc" },
    { "Cluj", "Liceul Teoretic Avram Iancu" },
    { "Cluj", "Scoala Gimnaziala Ion Creanga" },
    { "Iasi", "Colegiul National Iasi" },
    { "Iasi", "Liceul Teoretic Miron Costin" },
    { "Bucuresti - S1", "Colegiul National Aurel Vlaicu" },
    { "Bucuresti - S1", "Liceul Teoretic Ion Neculce" },
    { "Bucuresti - S2", "Colegiul National Iulia Hasdeu" },
    { "Bucuresti - S2", "Scoala Gimnaziala nr. 24" },
};

} // namespace

void seedProfiles(sql::Database &db)
{
    // "taken" holds a user name and an e-mail address that new accounts cannot have.
    const PasswordHash hash = PasswordHash::make("taken");
    // Sets only name, salt, digest, role and credits; every other column takes the table's
    // default.
    sql::Statement account(db,
        "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits) VALUES('taken', ?1, ?2, 'U', 0)");
    account.bindBlob(1, hash.salt).bindBlob(2, hash.digest).run();
    for (const SeedProfile &p : kProfiles) {
        sql::Statement st(db, "INSERT INTO profiles(account, email, edu, fields) VALUES(?1, ?2, ?3, ?4)");
        // front() needs a non-empty list, which every kProfiles entry has. The whole list, e-mail
        // included, is joined into the fields column.
        st.bind(1, p.account)
            .bind(2, p.fields.front())
            .bind(3, p.edu ? 1 : 0)
            .bind(4, joinProfileFields(p.fields))
            .run();
    }
    // Schools are stored in array order with their county text as written.
    for (const SeedSchool &school : kSchools) {
        sql::Statement st(db, "INSERT INTO schools(county, name) VALUES(?1, ?2)");
        st.bind(1, school.county).bind(2, school.name).run();
    }
}

namespace {

// One phone_rates row; an empty operatorPrefix (the "1" line) is stored as an empty text.
struct SeedRate {
    const char *country, *operatorPrefix, *destination;
    int rate;
};

// Dialled as "00" + country + operator prefix + the rest. The "999" lines
// are the demo's own: kamailio answers them (SipSide.cpp), see the README.
const SeedRate kRates[] = {
    // clang-format off
    {"40",  "7", "Romania - Mobile",              2},
    {"40",  "2", "Romania - Bucharest",           1},
    {"40",  "3", "Romania - Landline",            1},
    {"44",  "7", "United Kingdom - Mobile",       3},
    {"44",  "2", "United Kingdom - Landline",     1},
    {"49",  "1", "Germany - Mobile",              3},
    {"1",   "",  "USA and Canada",                1},
    {"999", "1", "Kestrel Demo - Tone line",      2},
    {"999", "3", "Kestrel Demo - Test line",      1},
    {"999", "4", "Kestrel Demo - Test line",      1},
    {"999", "5", "Kestrel Demo - Test line",      1},
    {"999", "6", "Kestrel Demo - Test line",      1},
    {"999", "9", "Kestrel Demo - Premium line",   40},
    // clang-format on
};

} // namespace

// lowcredit gets 3 credits against the tone line's rate of 2. After one minute it holds 3 - 2 = 1,
// which is less than the 2 the next minute needs.
void seedPhone(sql::Database &db)
{
    // Enough for one minute of the tone line and not for the second.
    const PasswordHash hash = PasswordHash::make("lowcredit");
    // Unlike "taken", this account also sets can_record to 1.
    sql::Statement account(db,
        "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits, can_record) "
        "VALUES('lowcredit', ?1, ?2, 'U', 3, 1)");
    account.bindBlob(1, hash.salt).bindBlob(2, hash.digest).run();
    // Plain INSERT, unlike the account above, so each call adds the rate rows again unless a table
    // constraint rejects them.
    for (const SeedRate &r : kRates) {
        sql::Statement st(
            db, "INSERT INTO phone_rates(country, operator, destination, rate) VALUES(?1, ?2, ?3, ?4)");
        st.bind(1, r.country).bind(2, r.operatorPrefix).bind(3, r.destination).bind(4, r.rate).run();
    }
}

} // namespace devsrv
