#pragma once

#include <QString>
#include <QUrl>

// The payment pages the subscriptions window opens in the desktop's browser:
// PayPal's hosted button and the card gateway's checkout. Their base
// addresses are settings, so a test network can serve its own pages. Every
// query value is percent-encoded, and only a button identifier or product
// code of the expected form is used: the server's text never becomes part of
// the address's structure.
class PaymentAddress {
public:
    struct Result {
        QUrl url; // valid when the address could be built
        QString refusal; // English text to show otherwise
    };

    // base + "/cgi-bin/webscr?hosted_button_id=ID&on0=Your Kestrel TV username&os0=USER&cmd=_s-xclick"
    static Result paypal(const QString &base, const QString &buttonId, const QString &user);
    // base + "/order/checkout.php?PRODS=CODE&QTY=1&INFOCODE=USER&LANG=ro|en&PAY_TYPE=CCVISAMC"
    static Result card(const QString &base, const QString &productCode, const QString &user, bool romanian);

    // Letters, digits, "-" and "_", 1 to 64 of them.
    static bool wellFormedCode(const QString &code);

    static const QString kBadOption;
    static const QString kBadBase;
};
