#pragma once

#include "Sqlite.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The devserver's state in one SQLite file: accounts, channels,
// subscriptions, sessions, viewing history, catalogue, providers, news,
// video-on-demand titles with their purchases, views and grades, comments
// and comment reports. Created and seeded on first use; everything the client
// changes (credits, subscriptions, sessions, purchases, grades, comments) is
// written at once and survives restarts.
namespace devsrv {

using Clock = std::int64_t; // seconds since the epoch

struct Account {
    std::string name;
    char role = 'U'; // 'A' administrator, 'U' ordinary
    std::int64_t credits = 0;
    bool canRecord = false;
    bool adFree = false; // "nocm" answers "ok"
    bool validated = false; // "chvl" answers "active"
    int minVersion = 0; // clients below this protocol version must update
    bool edu = false; // education account: sees the lessons catalogue
};

struct Channel {
    std::string name; // exactly as the channel list shows it
    std::string slug; // stream path element
    int position = 0;
    std::string tier; // "free", "premium" (one-day offer), "package" (subscription only)
    int dayPrice = 0; // credits for one day, premium channels
    bool online = true;
    bool hasThumbnail = true;
    int rerunParts = 0; // 0: no re-run recordings
    bool ld = false, sd = false, hd = false;
};

// A channel name without its region prefix ("RO_Stiri" -> "Stiri").
std::string bareChannelName(const std::string &name);

enum class Access { Allowed, Expired, NotSubscribed };

struct Session {
    std::string address;
    int version = 0;
    std::string bandwidth;
    Clock started = 0;
    Clock lastSeen = 0;
    bool open = false;
};

struct Provider {
    std::string name, prefixes, hint;
};

struct CatalogueEntry {
    std::string category, title;
};

// A video-on-demand title of the catalogue and the file that plays it.
struct Title {
    std::string name; // as the catalogue shows it
    std::string slug; // stream path element: lower case, spaces as "-"
    int price = 0; // credits; 0 is free
    int seconds = 0; // length of its clip
    bool eduOnly = false; // listed for education accounts only
};

enum class Purchase { Owned, Bought, TooExpensive };

// What the education network's title bar shows about a title.
struct TitleInfo {
    std::int64_t views = 0;
    std::int64_t grades = 0;
    std::int64_t gradeSum = 0;
    bool ratedByAccount = false;
};

struct Comment {
    std::string author, text;
};

struct CommentReport {
    std::string subject, entry, reporter;
    Clock at = 0;
};

// The personal data of an account, as the registration windows send it:
// `fields` in the order of their request, without the user name and the
// password.
struct Profile {
    std::string email;
    bool edu = false;
    std::vector<std::string> fields;
};

// The profile's fields as the database keeps them, one text.
std::string joinProfileFields(const std::vector<std::string> &fields);

struct Mail {
    std::string address, subject, body;
    Clock at = 0;
};

// One row of the telephone rate table: numbers "00" + country + operator
// prefix... cost `rate` credits a minute.
struct PhoneRate {
    std::string country; // country code without "00": "40", "999"
    std::string operatorPrefix; // the digits after it: "7"
    std::string destination; // "Country - Operator", no "_"
    int rate = 0; // credits per minute
};

// A minute charged for a call ("pmin"), as the ledger keeps it.
struct PhoneCharge {
    std::string account, number;
    std::int64_t credits = 0; // charged
    Clock at = 0;
};

// An invitation "invs" (kind "sms") or "inve" (kind "email") recorded; never delivered.
struct Invitation {
    std::string sender, kind, recipient, message;
    Clock at = 0;
};

class Store {
public:
    explicit Store(const std::string &path);

    std::optional<Account> account(const std::string &name);
    bool passwordMatches(const std::string &name, const std::string &password);

    std::vector<Channel> channels();
    std::optional<Channel> channel(const std::string &name);
    Access access(const std::string &account, const Channel &channel, Clock now);
    // Names of the channels the account may watch now, in list order.
    std::vector<std::string> watchable(const std::string &account, Clock now);

    void openSession(const std::string &account, const std::string &address, int version,
        const std::string &bandwidth, Clock now);
    std::optional<Session> session(const std::string &account);
    void touchSession(const std::string &account, Clock now);
    void closeSession(const std::string &account, Clock now);

    void recordView(const std::string &account, const std::string &channel, Clock now);
    std::optional<std::string> mostViewedSince(Clock since);

    std::vector<CatalogueEntry> catalogue(bool edu);
    std::vector<Provider> providers();
    std::optional<std::string> news(const std::string &account, const std::string &language);
    std::int64_t commentCount(const std::string &subject);
    // Oldest first.
    std::vector<Comment> comments(const std::string &subject);
    void addComment(
        const std::string &subject, const std::string &author, const std::string &text, Clock now);
    void addReport(const CommentReport &report);
    std::vector<CommentReport> reports();

    std::vector<Title> titles();
    // A title the account's catalogue lists.
    std::optional<Title> title(const std::string &name, bool edu);
    bool owns(const std::string &account, const std::string &title);
    // Charges the title's price once: a title the account owns (or a free
    // one) costs nothing again. Nothing changes when the balance is too low.
    Purchase buyTitle(const std::string &account, const Title &title, Clock now);
    // One more view: a request answered with the title's address.
    void recordTitleView(const std::string &account, const std::string &title, Clock now);
    TitleInfo titleInfo(const std::string &account, const std::string &title);
    // Views and purchases of a title in [from, to).
    struct TitleActivity {
        std::int64_t views = 0, purchases = 0, credits = 0;
    };
    TitleActivity titleActivity(const std::string &title, Clock from, Clock to);
    // One grade per account and title; a new one replaces the old.
    void setGrade(const std::string &account, const std::string &title, int grade, Clock now);

    // A new ordinary or education account with its profile, in one
    // transaction; false when the name or the e-mail address is taken
    // (nothing changes then).
    bool createAccount(const std::string &name, const std::string &password, const Profile &profile);
    std::optional<Profile> profile(const std::string &account);
    // False when the e-mail address belongs to another account.
    bool setProfile(const std::string &account, const Profile &profile);
    // The account an e-mail address belongs to (any case).
    std::optional<std::string> accountWithEmail(const std::string &email);
    void setPassword(const std::string &account, const std::string &password);
    // What the service would send by e-mail, kept instead.
    void addMail(const Mail &mail);
    std::vector<Mail> outbox();
    // Schools of a county, in name order.
    std::vector<std::string> schools(const std::string &county);

    // The telephone rate table, longest prefixes first.
    std::vector<PhoneRate> phoneRates();
    // Charges one minute of a call at `rate` credits in one transaction and
    // gives the new balance; nothing (and no change) when the balance is
    // below the rate.
    std::optional<std::int64_t> chargeMinute(
        const std::string &account, const std::string &number, int rate, Clock now);
    // Oldest first.
    std::vector<PhoneCharge> phoneCharges();
    void setCredits(const std::string &account, std::int64_t credits);
    // False (nothing kept) when the sender already invited this recipient
    // (e-mail addresses compared in any case).
    bool addInvitation(const Invitation &invitation);
    // Oldest first.
    std::vector<Invitation> invitations();

private:
    // Packages, payments and their codes keep their tables here too, so that
    // access to a channel sees every way of paying for it.
    friend class CommerceStore;
    friend class AdStore;
    friend class ClipStore;
    friend class AdminStore;
    friend class ReportQueries;
    friend class EduStore;
    friend class GoLiveStore;

    void createSchema();
    void seedOnce(const char *key, void (*seedFunction)(sql::Database &));

    std::mutex m_mutex;
    sql::Database m_db;
};

} // namespace devsrv
