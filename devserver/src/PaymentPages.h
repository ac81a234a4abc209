#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace devsrv {

class CommerceStore;
class Store;

// The demo network's stand-ins for the PayPal and card-gateway pages that
// the client opens in the desktop's browser. They ask for no card or
// account data: a page names the account and the amount, and its button
// adds the credits once. Every query value is untrusted.
class PaymentPages {
public:
    using Query = std::multimap<std::string, std::string>;

    struct Page {
        int status = 200;
        std::string html;
    };

    // The paths the client opens under its PayPal and card-gateway addresses,
    // and the one the pages' buttons post to.
    static constexpr const char *kPayPalPath = "/cgi-bin/webscr";
    static constexpr const char *kCardPath = "/order/checkout.php";
    static constexpr const char *kConfirmPath = "/demo-pay/confirm";

    PaymentPages(Store &store, CommerceStore &commerce);

    // "hosted_button_id=" button "&on0=...&os0=" user "&cmd=_s-xclick"
    Page payPal(const Query &query, std::int64_t now);
    // "PRODS=" code "&QTY=1&INFO" code "=" user "&LANG=" en|ro "&PAY_TYPE=CCVISAMC"
    Page card(const Query &query, std::int64_t now);
    // The button: "token=" the page's payment.
    Page confirm(const Query &form, std::int64_t now);

private:
    Page offer(const std::string &kind, const std::string &ident, const std::string &user, bool romanian,
        std::int64_t now);

    Store &m_store;
    CommerceStore &m_commerce;
};

} // namespace devsrv
