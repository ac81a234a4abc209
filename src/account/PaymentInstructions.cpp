/*
 * Assembles the instruction text of each payment page from lines joined by blank lines. The SMS
 * text starts with the table line for the chosen amount, in English or Romanian as the caller's
 * flag says, followed by translated steps and an example that are the same for every amount. The
 * two other texts are three translated lines each. None of the three depends on state kept between
 * calls.
 */
#include "PaymentInstructions.h"

#include "app/Catalogue.h"

#include <QStringList>

namespace PaymentInstructions {
namespace {
// Holds one amount's first instruction line in both languages. The option field is compared
// exactly with the amount name the caller passes.
struct SmsLine {
    const char *option;
    const char *english;
    const char *romanian;
};

// The short numbers the mobile operators bill each amount through.
const SmsLine kSmsLines[] = {
    { "3 EUR",
        "1) Send a SMS with the body \"KESTRELTV\" (without quotes) to 7444 - valid only from Vodafone "
        "network",
        "1) Trimiteti un SMS cu textul \"KESTRELTV\" (fara ghilimele) la 7444 - valabil doar din reteaua "
        "Vodafone" },
    { "5 EUR",
        "1) Send a SMS with the body \"KESTRELTV\" (without quotes) to 7442 - valid only from Vodafone and "
        "Cosmote. "
        "For Orange send \"KESTRELTV\" (without quotes) to 7444",
        "1) Trimiteti un SMS cu textul \"KESTRELTV\" (fara ghilimele) la 7442 - valabil doar din retelele "
        "Vodafone si "
        "Cosmote. Pentru Orange trimiteti \"KESTRELTV\" (fara ghilimele) la 7444" },
    { "6 EUR",
        "1) Send a SMS with the body \"KESTRELTV\" (without quotes) to 7555 - valid from Vodafone, Orange "
        "and Cosmote.",
        "1) Trimiteti un SMS cu textul \"KESTRELTV\" (fara ghilimele) la 7555 - valabil din retelele "
        "Vodafone, Orange "
        "si Cosmote." },
    { "9 EUR",
        "1) Send a SMS with the body \"KESTRELTV\" (without quotes) to 7666 - valid only from Vodafone and "
        "Cosmote. "
        "For Orange send \"KESTRELTV\" (without quotes) to 7499",
        "1) Trimiteti un SMS cu textul \"KESTRELTV\" (fara ghilimele) la 7666 - valabil doar din retelele "
        "Vodafone si "
        "Cosmote. Pentru Orange trimiteti \"KESTRELTV\" (fara ghilimele) la 7499" },
    { "10 EUR",
        "1) Send a SMS with the body \"KESTRELTV\" (without quotes) to 7441 - valid only from Vodafone and "
        "Cosmote.",
        "1) Trimiteti un SMS cu textul \"KESTRELTV\" (fara ghilimele) la 7441 - valabil doar din retelele "
        "Vodafone si "
        "Cosmote." },
};

QString lines(const QStringList &parts)
{
    // Each line after the first follows a blank line.
    return parts.join(QStringLiteral("\n\n"));
}
} // namespace

QString sms(const QString &optionName, bool romanian)
{
    QStringList parts;
    // Every row is checked. An amount missing from the table gives a text that begins at step 2,
    // and an amount listed twice would give two first lines.
    for (const SmsLine &line : kSmsLines) {
        // The table's texts do not pass through the catalogue; only the romanian flag picks their
        // language.
        if (optionName == QLatin1String(line.option))
            parts.append(QString::fromLatin1(romanian ? line.romanian : line.english));
    }
    // Steps 2 and 3, the example and the tip follow for every amount, each passed through GetLang.
    parts.append(GetLang(QStringLiteral("2) Input the code you received via SMS into the editbox below")));
    parts.append(GetLang(QStringLiteral("3) Press Validate Code")));
    // Only the label is translated; the sample code after it is appended unchanged.
    parts.append(GetLang(QStringLiteral("example:")) + QStringLiteral(" K7Q2M-4XB9T-R3LZ8-P6WC1-N5HDV"));
    parts.append(GetLang(QStringLiteral("tip: watch out for the letter O and digit 0")));
    return lines(parts);
}

// These are three translated lines, with no amount-specific part.
QString paypal()
{
    return lines({ GetLang(
                       QStringLiteral("Press the \"Pay with PayPal\" button below to charge your account.")),
        GetLang(QStringLiteral("Note that in order to use this payment method you need to have an account "
                               "with PayPal.")),
        GetLang(QStringLiteral("For more details please visit the PayPal web site.")) });
}

// Same three-line form as paypal(), with the card page's texts.
QString card()
{
    return lines({ GetLang(QStringLiteral(
                       "Press the \"Pay with ePayment\" button below to charge your account.")),
        GetLang(QStringLiteral("Note that in order to use this payment method you need a Visa, MasterCard "
                               "or EuroCard.")),
        GetLang(QStringLiteral("For more details please visit the ePayment web site.")) });
}

} // namespace PaymentInstructions
