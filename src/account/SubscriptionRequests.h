#pragma once

#include "protocol/Command.h"

#include <QString>
#include <QStringList>

// The requests of the subscriptions window and the subscription centre.
namespace SubscriptionRequests {

// Whose account the subscriptions window speaks for: on the "sindor_"
// networks a teacher may name a student, whose accounts share one password.
struct Account {
    QString user;
    QString password;
};
Account account(const QString &network, const QString &studentName, const QString &loginUser,
    const QString &loginPassword, const QString &studentPassword);
bool isStudentNetwork(const QString &network); // the name begins with "sindor_"

Command subs(const Account &account);
Command credits(const Account &account); // "crds"
Command recordingRight(const Account &account); // "reca"
// "sbac": period index 0..4; for "one day" the list starts with "*" days "*".
// Spaces of the whole request become "~".
Command subscribe(const Account &account, int period, int days, const QStringList &packages);
// "chrg": the code as typed. The code buys credits: logs never show it.
Command redeem(const Account &account, const QString &code);
Command smsOptions(); // "paymsms"
Command paypalOptions(); // "paympaypal"
Command cardOptions(); // "paymgecad"

Command centreChannels(); // "chls"
// "packid" + user, sent to port 91 of the central server's host
// (ServerAddress::onPort(base, kAllowancePort) + "/packid" + user).
inline constexpr int kAllowancePort = 91;
Command allowance(const QString &loginUser);
// "chad": the login user "^" each chosen channel followed by ",".
Command centreChoice(const QString &loginUser, const QStringList &channels);

} // namespace SubscriptionRequests
