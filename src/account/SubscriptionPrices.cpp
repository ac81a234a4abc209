/*
 * Computes the amounts of the subscriptions window from the texts in its boxes, with number() as
 * the single reader of numbers. compute() sums a selection's package prices for a period.
 * suggest() picks the first payment option that covers the shortfall, and remaining() subtracts
 * two box values. A price that is not a whole number ends the computation with empty or absent
 * results.
 */
#include "SubscriptionPrices.h"

namespace {
// Far above any balance, far below what adding and multiplying could overflow.
constexpr qint64 kLimit = qint64(1) << 40;

// Indexed by Period for the four month periods only. OneDay reads disc5 instead, so neither table
// needs a fifth entry.
const QString SubscriptionPackage::*const kDiscounts[] = { &SubscriptionPackage::disc1,
    &SubscriptionPackage::disc2, &SubscriptionPackage::disc3, &SubscriptionPackage::disc4 };
constexpr int kMonths[] = { 1, 3, 6, 12 };
} // namespace

std::optional<qint64> SubscriptionPrices::number(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Values at or beyond the limit in either direction count as not a number.
    if (!ok || n <= -kLimit || n >= kLimit)
        return std::nullopt;
    return n;
}

SubscriptionPrices::Prices SubscriptionPrices::compute(
    const QVector<SubscriptionPackage> &packages, const QStringList &selection, int period, int days)
{
    if (period < OneMonth || period > OneDay || selection.isEmpty())
        return {};
    qint64 value = 0;
    qint64 discount = 0;
    for (const QString &name : selection) {
        for (const SubscriptionPackage &package : packages) {
            if (package.name != name)
                continue;
            if (period == OneDay) {
                const auto day = number(package.disc5);
                if (!day)
                    return {};
                value += *day;
                continue;
            }
            const auto credits = number(package.credits);
            const auto off = number(package.*kDiscounts[period]);
            if (!credits || !off)
                return {};
            // Example: for ThreeMonths, credits 10 and disc2 4 give value 30, discount 4 and total
            // 26. The discount is added once and never multiplied by the months.
            value += *credits;
            discount += *off;
        }
    }
    if (period == OneDay) {
        // Days are clamped to 1..365, so 0 days prices a single day. With a day price of 2 and 10
        // days, value and total are both 20.
        value *= qBound(1, days, kMaxDays);
        return { QString::number(value), QStringLiteral("0"), QString::number(value) };
    }
    value *= kMonths[period];
    return { QString::number(value), QString::number(discount), QString::number(value - discount) };
}

std::optional<SubscriptionPrices::Suggestion> SubscriptionPrices::suggest(
    const QString &balanceText, const QString &totalText, const QVector<PaymentOption> &options)
{
    const auto balance = number(balanceText);
    const auto total = number(totalText);
    if (!balance || !total)
        return std::nullopt;
    Suggestion s;
    if (*balance >= *total) {
        s.clear = true;
        return s;
    }
    const qint64 required = *total - *balance;
    s.required = QString::number(required);
    for (qsizetype i = 0; i < options.size(); ++i) {
        const auto credits = number(options.at(i).credits);
        // Example: total 50 and balance 20 give required 30, and options worth 10, 40 and 100 pick
        // index 1. Options whose credits are not a number are passed over.
        if (credits && *credits >= required) {
            s.option = int(i);
            break;
        }
    }
    return s;
}

QString SubscriptionPrices::remaining(const QString &toPurchase, const QString &required)
{
    const auto bought = number(toPurchase);
    const auto needed = number(required);
    if (!bought || !needed)
        return {};
    return QString::number(*bought - *needed);
}
