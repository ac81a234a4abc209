#pragma once

#include <QString>

// The "Instructions:" text of each "Charge Account" page for a chosen amount.
// The SMS page's first line names the short number to text; it exists in
// English and Romanian only, picked by the interface language; every other
// line passes through the translation catalogue.
namespace PaymentInstructions {

inline const QString kSelectAmount = QStringLiteral("please select the desired amount...");

QString sms(const QString &optionName, bool romanian);
QString paypal();
QString card();

} // namespace PaymentInstructions
