/*
 * Builds the Command values of the subscriptions window and the subscription centre; sending them
 * is left to the caller. Commands that speak for an account take it from account(), which picks
 * the student's pair or the login pair.
 */
#include "SubscriptionRequests.h"

#include "SubscriptionPrices.h"

namespace SubscriptionRequests {

bool isStudentNetwork(const QString &network)
{
    return network.startsWith(QStringLiteral("sindor_"));
}

Account account(const QString &network, const QString &studentName, const QString &loginUser,
    const QString &loginPassword, const QString &studentPassword)
{
    // On a student network with no student name, the login account is used.
    if (isStudentNetwork(network) && !studentName.isEmpty())
        return { studentName, studentPassword };
    return { loginUser, loginPassword };
}

Command subs(const Account &a)
{
    return Command(QStringLiteral("subs")).credentials(a.user, a.password);
}

Command credits(const Account &a)
{
    return Command(QStringLiteral("crds")).credentials(a.user, a.password);
}

Command recordingRight(const Account &a)
{
    return Command(QStringLiteral("reca")).credentials(a.user, a.password);
}

Command subscribe(const Account &a, int period, int days, const QStringList &packages)
{
    QString list;
    if (period == SubscriptionPrices::OneDay)
        list = u'*' + QString::number(days) + u'*';
    for (const QString &name : packages)
        list += name + u'^';
    return Command(QStringLiteral("sbac"), u'^')
        .arg(a.user)
        .secret(a.password)
        .arg(QString::number(period))
        .arg(QString::number(packages.size()))
        .arg(list)
        .spacesToTilde();
}

Command redeem(const Account &a, const QString &code)
{
    return Command(QStringLiteral("chrg")).credentials(a.user, a.password).secret(code).personal();
}

Command smsOptions()
{
    return Command(QStringLiteral("paymsms"));
}

Command paypalOptions()
{
    return Command(QStringLiteral("paympaypal"));
}

Command cardOptions()
{
    return Command(QStringLiteral("paymgecad"));
}

Command centreChannels()
{
    return Command(QStringLiteral("chls"));
}

Command allowance(const QString &loginUser)
{
    return Command(QStringLiteral("packid")).arg(loginUser);
}

Command centreChoice(const QString &loginUser, const QStringList &channels)
{
    QString list;
    // Channels X and Y give "X,Y,", with a comma after the last one too.
    for (const QString &name : channels)
        list += name + u',';
    return Command(QStringLiteral("chad"), u'^').arg(loginUser).arg(list);
}

} // namespace SubscriptionRequests
