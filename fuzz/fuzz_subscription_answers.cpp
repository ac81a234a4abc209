#include "account/SubscriptionAnswers.h"
#include "account/SubscriptionPrices.h"

#include <QString>

// Any text a server may send to "subs", "paymsms", "paympaypal", "paymgecad",
// "chls" or the package allowance; the prices of whatever it offers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const SubscriptionSetup setup = SubscriptionSetup::parse(text);
    if (setup.subscriptions.size() + setup.packages.size() > text.size() + 1)
        __builtin_trap();
    QStringList names;
    for (const SubscriptionPackage &package : setup.packages)
        names.append(package.name);
    for (int period = -1; period <= SubscriptionPrices::OneDay; ++period)
        SubscriptionPrices::compute(setup.packages, names, period, SubscriptionPrices::kMaxDays);
    const QVector<PaymentOption> options = PaymentOptions::parse(text);
    SubscriptionPrices::suggest(setup.balance, text, options);
    PackageAllowance::parse(text);
    CentreChannels::parse(text);
    return 0;
}
