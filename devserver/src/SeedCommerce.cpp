// The demo network's packages, payment lists, first SMS codes, student
// accounts and the operator's account. Listed in devserver/README.md; keep
// the two in step.
#include "CommerceStore.h"
#include "PasswordHash.h"
#include "Sqlite.h"
#include "Store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devsrv {

namespace {

struct SeedPackage {
    const char *name;
    std::vector<const char *> channels;
    int credits, disc1, disc2, disc3, disc4, dayPrice;
    const char *reference;
};

const SeedPackage kPackages[] = {
    // clang-format off
    // name              channels                                                  month d1 d3  d6  d12 day  reference
    {"Sports Pack",     {"Sport Plus"},                                           12, 0, 4,  10, 24, 5,  "PK-SPORT"},
    {"Movie Pack",      {"Cinema 1"},                                             15, 0, 5,  12, 30, 8,  "PK-MOVIE"},
    {"Discovery Pack",  {"Docu", "Travel"},                                       10, 1, 2,  4,  20, 2,  "PK-DISCO"},
    {"Adult Pack",      {"XXX"},                                                  20, 0, 5,  10, 40, 10, "PK-ADULT"},
    {"Premium All",     {"Sport Plus", "Cinema 1", "Docu", "XXX", "Travel"},     40, 5, 15, 40, 100, 20, "PK-ALL"},
    // clang-format on
};

struct SeedOption {
    const char *kind, *name;
    int credits;
    const char *ident;
};

const SeedOption kOptions[] = {
    // The SMS names are the ones the subscriptions window has instructions for.
    { "sms", "3 EUR", 50, "" },
    { "sms", "5 EUR", 100, "" },
    { "sms", "6 EUR", 120, "" },
    { "sms", "9 EUR", 200, "" },
    { "sms", "10 EUR", 250, "" },
    { "paypal", "10 EUR", 250, "KTVPP10" },
    { "paypal", "20 EUR", 550, "KTVPP20" },
    { "paypal", "50 EUR", 1500, "KTVPP50" },
    { "card", "10 EUR", 250, "KTV10" },
    { "card", "25 EUR", 700, "KTV25" },
    { "card", "50 EUR", 1500, "KTV50" },
};

// Codes the demo's SMS service has sent before the first start: two per option.
constexpr int kCodesPerOption = 2;

void addAccount(sql::Database &db, const char *name, const char *password, int credits)
{
    const PasswordHash hash = PasswordHash::make(password);
    sql::Statement st(db,
        "INSERT OR IGNORE INTO accounts(name, salt, digest, role, credits, can_record) "
        "VALUES(?1, ?2, ?3, 'U', ?4, 1)");
    st.bind(1, name).bindBlob(2, hash.salt).bindBlob(3, hash.digest).bind(4, credits).run();
}

} // namespace

void seedCommerce(sql::Database &db)
{
    int position = 0;
    for (const SeedPackage &p : kPackages) {
        std::string text;
        for (const char *c : p.channels)
            text += (text.empty() ? "" : ", ") + std::string(c);
        sql::Statement st(db,
            "INSERT INTO packages(name, position, channels, credits, disc1, disc2, disc3, disc4, day_price, "
            "reference) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        st.bind(1, p.name).bind(2, ++position).bind(3, text).bind(4, p.credits).bind(5, p.disc1);
        st.bind(6, p.disc2).bind(7, p.disc3).bind(8, p.disc4).bind(9, p.dayPrice).bind(10, p.reference).run();
        const std::int64_t id = db.lastInsertId();
        for (const char *c : p.channels) {
            sql::Statement ch(db, "INSERT INTO package_channels(package, channel) VALUES(?1, ?2)");
            ch.bind(1, id).bind(2, c).run();
        }
    }
    position = 0;
    for (const SeedOption &o : kOptions) {
        sql::Statement st(db,
            "INSERT INTO payment_options(kind, position, name, credits, ident) VALUES(?1, ?2, ?3, ?4, ?5)");
        st.bind(1, o.kind).bind(2, ++position).bind(3, o.name).bind(4, o.credits).bind(5, o.ident).run();
        if (std::string(o.kind) != "sms")
            continue;
        for (int i = 0; i < kCodesPerOption; ++i) {
            sql::Statement code(db,
                "INSERT OR IGNORE INTO sms_codes(code, option_name, credits, issued) VALUES(?1, ?2, ?3, 0)");
            code.bind(1, randomSmsCode()).bind(2, o.name).bind(3, o.credits).run();
        }
    }

    // Students of the sindor_ networks: the subscriptions window signs them
    // in with the student password every student account shares.
    addAccount(db, "student1", "student", 30);
    addAccount(db, "student2", "student", 0);
    sql::Statement profile(
        db, "INSERT OR IGNORE INTO profiles(account, email, edu, fields) VALUES(?1, ?2, 0, ?3)");
    profile.bind(1, "student1")
        .bind(2, "student1@school.example")
        .bind(3,
            joinProfileFields({ "student1@school.example", "optional", "Romania", "Cluj", "Cluj-Napoca",
                "5_6_2009", "not specified", "not specified", "not specified", "none" }))
        .run();

    // The operator's subscriber: signs in to the channel choice until he has
    // chosen as many channels as his package allows.
    addAccount(db, "zelcom", "zelcom", 0);
    sql::Statement package(db, "INSERT OR IGNORE INTO operator_packages(account, size) VALUES(?1, ?2)");
    package.bind(1, "zelcom").bind(2, 3).run();
}

} // namespace devsrv
