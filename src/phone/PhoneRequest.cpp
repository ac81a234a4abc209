/*
 * Builds the three phone commands and turns the server's answers into values. Answers are matched
 * by exact, case-sensitive equality with the texts in the header; anything unmatched falls through
 * to the last case. clockText and deviceIndex are pure helpers for the page's timer and device
 * lists.
 */
#include "PhoneRequest.h"

namespace PhoneRequest {

Command priceCheck(const QString &number, const QString &user, const QString &password)
{
    return Command(QStringLiteral("rqph")).arg(number).credentials(user, password);
}

Command numberCheck(const QString &number)
{
    return Command(QStringLiteral("vopr")).arg(number);
}

Command minuteCharge(const QString &number, const QString &user, const QString &password)
{
    return Command(QStringLiteral("pmin")).arg(number).credentials(user, password);
}

// For example, "Spain - Mobile_12" gives destination "Spain - Mobile" and rate "12", while "A_B_C"
// gives "A" and "B_C".
Price readPrice(const QString &answer)
{
    const qsizetype at = answer.indexOf(u'_');
    if (at < 0)
        return { QString(), answer };
    return { answer.left(at), answer.mid(at + 1) };
}

DialAnswer readDialAnswer(const QString &answer)
{
    if (answer == kIncorrectUsername || answer == kIncorrectPassword)
        return DialAnswer::AccountInUse;
    if (answer == kInvalidNumber || answer == kInvalidCode || answer == kInvalidOperator)
        return DialAnswer::InvalidNumber;
    if (answer == kNotEnoughCredits)
        return DialAnswer::NotEnoughCredits;
    // Any unmatched text, the empty string included, is read as a price.
    return DialAnswer::Price;
}

ChargeAnswer readChargeAnswer(const QString &answer)
{
    // Disconnect is tested first; any text other than the listed ones is taken as the new balance.
    if (answer == kDisconnect)
        return ChargeAnswer::Disconnect;
    if (answer == kIncorrectUsername || answer == kIncorrectPassword)
        return ChargeAnswer::AccountInUse;
    return ChargeAnswer::Balance;
}

bool isPrice(const QString &answer)
{
    return answer.contains(u'_');
}

QString clockText(int minutes, int seconds)
{
    // For example, (5, 7) gives "05:07" and (12, 60) gives "12:00". Minutes of 100 or more print
    // in full, e.g. "120:15".
    QString text = minutes < 10 ? QStringLiteral("0") + QString::number(minutes) : QString::number(minutes);
    if (seconds < 10)
        text += QStringLiteral(":0") + QString::number(seconds);
    else if (seconds == 60)
        text += QStringLiteral(":00");
    else
        text += u':' + QString::number(seconds);
    return text;
}

int deviceIndex(const QStringList &entries, const QString &stored)
{
    QString wanted = stored;
    wanted.remove(u' ');
    // Starting at 0 makes entry 0 the answer when nothing matches, even for an empty list.
    int found = 0;
    for (int i = 0; i < entries.size(); ++i) {
        QString name = entries.at(i);
        name.remove(u' ');
        if (name == wanted)
            found = i;
    }
    return found;
}

} // namespace PhoneRequest
