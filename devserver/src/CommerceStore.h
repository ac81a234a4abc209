#pragma once

#include "Store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// A package of channels sold for a period. `channels` is the text the
// subscriptions window shows; `channelNames` are the channels it opens.
struct Package {
    std::int64_t id = 0;
    std::string name;
    std::string channels;
    std::int64_t credits = 0; // one month
    std::int64_t disc1 = 0, disc2 = 0, disc3 = 0, disc4 = 0; // 1, 3, 6, 12 months
    std::int64_t dayPrice = 0;
    std::string reference;
    std::vector<std::string> channelNames;
};

enum class PaymentKind { Sms, PayPal, Card };

// One entry of a payment list: for SMS the code's worth, for PayPal the
// hosted button, for the card gateway the product code (`ident`).
struct PaymentOption {
    std::string name;
    std::int64_t credits = 0;
    std::string ident;
};

struct SmsCode {
    std::string code, option;
    std::int64_t credits = 0;
    Clock issued = 0;
    std::string usedBy; // "" while unused
    Clock usedAt = 0;
};

// A visit of a stand-in payment page: paid once, by its button.
struct Payment {
    std::string token, account, kind, option;
    std::int64_t credits = 0;
    Clock created = 0;
    Clock paidAt = 0; // 0 while open
};

enum class Redeem { Added, Invalid, Locked };
enum class PayResult { Paid, AlreadyPaid, Unknown };

// What the account buys and how it pays: packages and their subscriptions,
// the payment lists, SMS codes, the payment pages' visits and the operator's
// channel packages. Shares the Store's database and lock.
class CommerceStore {
public:
    explicit CommerceStore(Store &store);

    // An account with packages of its own (the benchmark's) is offered only
    // those; every other account the common list.
    std::vector<Package> packages(const std::string &account);
    std::optional<Package> package(const std::string &account, const std::string &name);
    // "NAME until YYYY-MM-DD" for every running package, then every running
    // channel subscription.
    std::vector<std::string> currentSubscriptions(const std::string &account, Clock now);
    bool hasRunningPackage(const std::string &account, Clock now);

    // Charges `price` once and extends every package and channel by
    // `seconds`, in one transaction; false (nothing changes) when the
    // balance is too low.
    bool buy(const std::string &account, const std::vector<Package> &packages,
        const std::vector<Channel> &channels, std::int64_t price, std::int64_t seconds,
        const std::string &what, Clock now);

    std::vector<PaymentOption> options(PaymentKind kind);
    std::optional<PaymentOption> optionByIdent(PaymentKind kind, const std::string &ident);
    std::optional<PaymentOption> optionByName(PaymentKind kind, const std::string &name);

    // A new single-use code worth `credits`, as the SMS service would send it.
    std::string issueSmsCode(const std::string &option, std::int64_t credits, Clock now);
    // Adds the code's credits once. After `limit` wrong codes within `window`
    // seconds the account is refused without a look at the code.
    Redeem redeem(const std::string &account, const std::string &code, int limit, Clock window, Clock now,
        std::int64_t &credits);
    std::vector<SmsCode> smsCodes();
    void clearWrongTries(const std::string &account);

    std::string openPayment(
        const std::string &account, const std::string &kind, const PaymentOption &option, Clock now);
    PayResult pay(const std::string &token, Clock now, Payment &payment);
    std::vector<Payment> payments();

    // The number of channels the operator's package allows; 0 without one.
    int operatorPackageSize(const std::string &account);
    bool hasOperatorPicks(const std::string &account);
    void setOperatorPicks(const std::string &account, const std::vector<std::string> &channels);

    // The benchmark's account (made when missing) with `packageCount`
    // packages of its own, and `optionCount` more options in each payment
    // list; a second call replaces the first one's.
    void seedBench(
        const std::string &account, const std::string &password, int packageCount, int optionCount);

private:
    Store &m_store;
};

// "sms", "paypal" or "card", as the database keeps it.
const char *kindName(PaymentKind kind);

// A new SMS code: five groups of four capital letters and digits joined by
// hyphens, the shape the subscriptions window's example shows.
std::string randomSmsCode();

} // namespace devsrv
