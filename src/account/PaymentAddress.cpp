/*
 * Builds the two payment-page addresses from a configured base, a code from the server and the
 * user name. The code must pass wellFormedCode, every query value is percent-encoded, and the base
 * must be an http or https address with a host and without query or fragment. Any failure yields
 * an empty URL and one of the two refusal texts.
 */
#include "PaymentAddress.h"

#include <QRegularExpression>

const QString PaymentAddress::kBadOption
    = QStringLiteral("This payment option is not available at the moment. Please try again later...");
const QString PaymentAddress::kBadBase = QStringLiteral("The address of the payment page is not valid...");

namespace {
QByteArray encoded(const QString &value)
{
    // Every character except letters, digits and "-._~" is escaped, so "&" or "=" in a user name
    // cannot start a new query parameter.
    return QUrl::toPercentEncoding(value);
}

PaymentAddress::Result build(const QString &base, const char *path, const QByteArray &query)
{
    QString root = base.trimmed();
    while (root.endsWith(u'/'))
        root.chop(1);
    const QUrl parsedBase(root, QUrl::StrictMode);
    const QString scheme = parsedBase.scheme();
    // The base names a web host, and nothing that would carry a query of its own.
    if (!parsedBase.isValid() || (scheme != u"http" && scheme != u"https") || parsedBase.host().isEmpty()
        || parsedBase.hasQuery() || parsedBase.hasFragment())
        return { {}, PaymentAddress::kBadBase };
    // The URL is joined from the encoded base, so the already encoded query is taken as it is;
    // StrictMode rejects anything still malformed.
    const QUrl url = QUrl::fromEncoded(parsedBase.toEncoded() + path + '?' + query, QUrl::StrictMode);
    if (!url.isValid())
        return { {}, PaymentAddress::kBadBase };
    return { url, {} };
}
} // namespace

bool PaymentAddress::wellFormedCode(const QString &code)
{
    // The pattern is static, so it is compiled once and reused on every call.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(code).hasMatch();
}

PaymentAddress::Result PaymentAddress::paypal(
    const QString &base, const QString &buttonId, const QString &user)
{
    if (!wellFormedCode(buttonId))
        return { {}, kBadOption };
    const QByteArray query = "hosted_button_id=" + encoded(buttonId) + "&on0="
        + encoded(QStringLiteral("Your Kestrel TV username")) + "&os0=" + encoded(user) + "&cmd=_s-xclick";
    return build(base, "/cgi-bin/webscr", query);
}

PaymentAddress::Result PaymentAddress::card(
    const QString &base, const QString &productCode, const QString &user, bool romanian)
{
    if (!wellFormedCode(productCode))
        return { {}, kBadOption };
    const QByteArray code = encoded(productCode);
    const QByteArray query = "PRODS=" + code + "&QTY=1&INFO" + code + '=' + encoded(user)
        + "&LANG=" + (romanian ? "ro" : "en") + "&PAY_TYPE=CCVISAMC";
    return build(base, "/order/checkout.php", query);
}
