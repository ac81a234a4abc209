#pragma once

#include "SubscriptionAnswers.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The price arithmetic of the subscriptions window: what a selection of
// packages costs for a period, and which payment option covers what the
// balance lacks. Numbers travel as the texts the boxes show; a box that
// cannot be computed stays empty.
class SubscriptionPrices {
public:
    // The "For How Long" list, in its order.
    enum Period { OneMonth = 0, ThreeMonths = 1, SixMonths = 2, OneYear = 3, OneDay = 4 };
    static constexpr int kMaxDays = 365;

    struct Prices {
        QString value;
        QString discount;
        QString total;
    };

    // Every package record named in `selection` contributes, once per record.
    // Empty boxes while the period is unset (-1) or nothing is selected, and
    // when a price of a contributing package is not a whole number.
    static Prices compute(
        const QVector<SubscriptionPackage> &packages, const QStringList &selection, int period, int days);

    struct Suggestion {
        bool clear = false; // the balance covers the total: the page's boxes are emptied
        QString required; // "Credits required:"
        int option = -1; // the first option worth at least that much, or -1
    };
    // For one payment page; nothing changes when the balance or the total is not a number.
    static std::optional<Suggestion> suggest(
        const QString &balance, const QString &total, const QVector<PaymentOption> &options);

    // "Credits remaining:" = to be purchased - required, blank when either is not a number.
    static QString remaining(const QString &toPurchase, const QString &required);

    // Whole numbers as the server writes them; nothing for any other text.
    static std::optional<qint64> number(const QString &text);
};
