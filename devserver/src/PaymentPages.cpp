/*
 * Builds the demo payment pages. payPal and card read the gateway's query, check it, and pass a
 * product code and an account name to offer. offer opens a payment in the commerce store and
 * returns a page whose button posts the payment's token to confirm. confirm asks the commerce
 * store to pay that token and reports paid, already paid or unknown. Refusals answer 400 or 404,
 * and a second confirm of a paid token answers 409.
 */
#include "PaymentPages.h"

#include "CommerceStore.h"
#include "Store.h"
#include "WebPages.h"

namespace devsrv {

namespace {

std::string value(const PaymentPages::Query &query, const std::string &name)
{
    // An absent field reads as empty; with a repeated name, multimap::find may return any one of
    // its values.
    const auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

// Button identifiers and product codes are short runs of letters, digits, "_" and "-".
bool plainIdent(const std::string &text)
{
    // Empty text or text over 40 characters is refused, so a 41-letter code fails; after that only
    // ASCII letters, digits, "_" and "-" pass.
    if (text.empty() || text.size() > 40)
        return false;
    for (unsigned char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
                || c == '-'))
            return false;
    return true;
}

PaymentPages::Page page(int status, const std::string &title, const std::string &body)
{
    // Only the title is escaped here; body must already be HTML, which callers build from
    // paragraph.
    return { status,
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title)
            + "</title></head><body style=\"font-family:sans-serif;max-width:36em;margin:2em auto\"><h2>"
            + htmlEscape(title) + "</h2>" + body + "</body></html>" };
}

std::string paragraph(const std::string &text)
{
    return "<p>" + htmlEscape(text) + "</p>";
}

const char *gateway(const std::string &kind)
{
    // Any kind other than "paypal" is named after the card gateway.
    return kind == "paypal" ? "PayPal" : "ePayment";
}

} // namespace

PaymentPages::PaymentPages(Store &store, CommerceStore &commerce) : m_store(store), m_commerce(commerce)
{
}

PaymentPages::Page PaymentPages::payPal(const Query &query, std::int64_t now)
{
    // Only the _s-xclick command is a payment request; the account comes from os0.
    if (value(query, "cmd") != "_s-xclick")
        return page(400, "Demo payment", paragraph("This is not a payment request."));
    return offer("paypal", value(query, "hosted_button_id"), value(query, "os0"), false, now);
}

PaymentPages::Page PaymentPages::card(const Query &query, std::int64_t now)
{
    const std::string code = value(query, "PRODS");
    // QTY must be exactly "1": "01" and "2" are both refused with 400.
    if (value(query, "QTY") != "1")
        return page(400, "Demo payment", paragraph("Only one piece of a product can be bought at a time."));
    // The account travels in the field named after the product: "INFO" + code.
    return offer("card", code, plainIdent(code) ? value(query, "INFO" + code) : std::string(),
        value(query, "LANG") == "ro", now);
}

PaymentPages::Page PaymentPages::offer(const std::string &kind, const std::string &ident,
    const std::string &user, bool romanian, std::int64_t now)
{
    const std::string title = std::string("Demo payment (") + gateway(kind) + ")";
    const PaymentKind paymentKind = kind == "paypal" ? PaymentKind::PayPal : PaymentKind::Card;
    // An ident that fails plainIdent is never looked up, so it gets the same 404 as an unknown
    // product.
    const auto option = plainIdent(ident) ? m_commerce.optionByIdent(paymentKind, ident) : std::nullopt;
    if (!option)
        return page(404, title, paragraph("Unknown product: \"" + ident + "\"."));
    // An empty name or one over 64 characters is not looked up and gets the 404 below.
    const auto account = user.empty() || user.size() > 64 ? std::nullopt : m_store.account(user);
    if (!account)
        return page(404, title, paragraph("No Kestrel TV account is named \"" + user + "\"."));

    // Every view of the page calls openPayment, and the token it returns is what the button posts
    // back.
    const std::string token = m_commerce.openPayment(account->name, kind, *option, now);
    const std::string button = romanian ? "Plateste " + option->name : "Pay " + option->name;
    return page(200, title,
        paragraph(std::string("This page stands in for ") + gateway(kind)
            + " on the Kestrel TV demo network. It asks for no card and no account data.")
            + "<table><tr><td>Account:</td><td id=\"account\">" + htmlEscape(account->name)
            + "</td></tr><tr><td>Amount:</td><td id=\"amount\">" + htmlEscape(option->name)
            + "</td></tr><tr><td>Credits:</td><td id=\"credits\">" + std::to_string(option->credits)
            + "</td></tr></table><form method=\"post\" action=\"" + kConfirmPath
            + "\"><input type=\"hidden\" name=\"token\" value=\"" + htmlEscape(token)
            + "\"><button type=\"submit\" id=\"pay\">" + htmlEscape(button) + "</button></form>");
}

PaymentPages::Page PaymentPages::confirm(const Query &form, std::int64_t now)
{
    const std::string token = value(form, "token");
    Payment payment;
    // A token that fails plainIdent counts as unknown without asking the commerce store.
    const PayResult result = plainIdent(token) ? m_commerce.pay(token, now, payment) : PayResult::Unknown;
    switch (result) {
    case PayResult::Paid:
        return page(200, "Payment received",
            paragraph(std::to_string(payment.credits) + " credits were added to the account "
                + payment.account + ". Back in Kestrel TV, press \"Refresh Available Credits\"."));
    case PayResult::AlreadyPaid:
        return page(
            409, "Already paid", paragraph("This payment was made already; nothing was charged again."));
    case PayResult::Unknown:
        break;
    }
    return page(404, "Unknown payment", paragraph("There is no such payment."));
}

} // namespace devsrv
