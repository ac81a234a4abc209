#pragma once

#include "Store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// The kinds of entry of the education networks, named as the client's
// EDU mode names them: "test", "sondaj" (poll), "concurs" (contest),
// "curs" (course) and "magazin" (market place item).
bool isEduMode(const std::string &mode);

// One entry of the education directory. Its files lie in the FTP area's
// edu/FOLDER/ as TITLE.ini, TITLE_preface.txt and the media and page files;
// FOLDER is the identifier the lists show, the author's login for entries
// published from the client, so that one folder may hold several entries.
struct EduEntry {
    std::int64_t id = 0;
    std::string mode, folder, title, owner;
    // Read from the item file once it arrived ("c1", "c2", "credits",
    // "startdate", "enddate"); empty until then.
    std::string subject, klass;
    int price = 0;
    std::string startDate, endDate; // DDMMYYYY
    Clock created = 0;
    // "clrs" restarts the information page's figures after these results and orders.
    std::int64_t resultsSince = 0, ordersSince = 0;
};

// A finished test, poll, contest, course or catalogue: `value` is the grade
// (tests, with "."), the poll's answer string, the right answers (contests),
// empty for the others.
struct EduResult {
    std::string account;
    std::int64_t entry = 0;
    std::string mode, value;
    double points = 0; // tests only
    Clock at = 0;
};

struct EduPurchase {
    std::string account;
    std::int64_t entry = 0;
    std::int64_t credits = 0;
    Clock at = 0;
};

// Pieces of a market place item's page bought with "bytm".
struct EduOrder {
    std::string account;
    std::int64_t entry = 0;
    std::string page;
    int pieces = 0;
    std::int64_t credits = 0;
    Clock at = 0;
};

enum class EduCharge { Charged, AlreadyPaid, TooExpensive };

// The education directory, the authors, purchases, results and orders.
// Shares the Store's database and lock.
class EduStore {
public:
    explicit EduStore(Store &store);

    // In publication order.
    std::vector<EduEntry> entries(const std::string &mode);
    std::vector<EduEntry> allEntries();
    std::optional<EduEntry> entry(const std::string &folder, const std::string &title);
    std::optional<EduEntry> entry(std::int64_t id);
    // Nothing when FOLDER already holds an entry of that title (their files would mix).
    std::optional<std::int64_t> addEntry(const EduEntry &entry);
    bool rename(std::int64_t id, const std::string &title);
    void setDetails(const EduEntry &entry);
    // The entry, its purchases, results and orders, in one transaction.
    void removeEntry(std::int64_t id);
    void clearStats(std::int64_t id);

    bool isAuthor(const std::string &account);
    void addAuthor(const std::string &account);

    // The entry that "mdst" last allowed the account to change, for "edst".
    void setEditing(const std::string &account, std::int64_t id);
    std::optional<std::int64_t> editing(const std::string &account);

    bool paid(const std::string &account, std::int64_t entry);
    // Charges `price` once per account and entry, in one transaction;
    // nothing changes when the balance is too low.
    EduCharge charge(const std::string &account, std::int64_t entry, int price, Clock now);
    // Charges `credits` for the order in one transaction; false (nothing
    // changes) when the balance is too low.
    bool order(const EduOrder &order);

    void addResult(const EduResult &result);
    bool tookPart(const std::string &account, std::int64_t entry);
    // Every result, oldest first; `entry` 0 for all entries, `since` for the
    // information page's figures.
    std::vector<EduResult> results(std::int64_t entry = 0, std::int64_t afterId = 0);
    // The learner's points: the best grade of each test, summed.
    double points(const std::string &account);
    // Entries the learner finished.
    std::int64_t finished(const std::string &account);

    std::vector<EduPurchase> purchases();
    // Oldest first; `afterId` as for results.
    std::vector<EduOrder> orders(std::int64_t afterId = 0);

private:
    Store &m_store;
};

} // namespace devsrv
