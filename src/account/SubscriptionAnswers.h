#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Answers of the subscriptions window and the subscription centre.

// One package of the "subs" answer: nine fields separated by "|". Each of the
// first eight ends at the next "|"; when a "|" is missing that field stays
// empty and the rest moves on unchanged; the reference is what remains.
struct SubscriptionPackage {
    QString name;
    QString channels;
    QString credits; // one month
    QString disc1; // discount for 1 month
    QString disc2; // 3 months
    QString disc3; // 6 months
    QString disc4; // one year
    QString disc5; // price of one day
    QString reference;

    static SubscriptionPackage parse(const QString &record);
};

// "subs": balance "^" N "^" N subscriptions "^" M "^" M packages "^".
struct SubscriptionSetup {
    bool accountFound = false; // false for an empty answer or "incorrect username..."
    QString balance;
    QStringList subscriptions;
    QVector<SubscriptionPackage> packages;

    static SubscriptionSetup parse(const QString &answer);
};

// "paymsms": name "^" credits "|" per entry; "paympaypal" and "paymgecad" add
// "^" and the hosted-button identifier or the card gateway's product code.
struct PaymentOption {
    QString name;
    QString credits;
    QString code; // empty for an SMS option
};

struct PaymentOptions {
    static QVector<PaymentOption> parse(const QString &answer);
};

// ":91/packid": the number of channels the operator's package allows.
struct PackageAllowance {
    static std::optional<int> parse(const QString &answer);
};

// "chls": channel names, one per line.
struct CentreChannels {
    static QStringList parse(const QString &answer);
};
