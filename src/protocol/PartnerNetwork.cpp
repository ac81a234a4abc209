/*
 * Sends a command and, when a successful answer asks for the partner network, repoints the
 * caller's base address at the partner's server and sends the same command there once. The address
 * is changed in place, so the caller's later commands also go to the partner.
 */
#include "PartnerNetwork.h"

#include "app/DiagnosticLog.h"
#include "app/NetworkTables.h"

namespace PartnerNetwork {

bool asksForPartner(const QString &answer)
{
    // Exactly "Due" does not count; at least one more character must follow.
    return answer.size() > 3 && answer.startsWith(QStringLiteral("Due"));
}

QString partnerOf(const QString &networkName)
{
    const QString name = networkName.toLower();
    if (name == u"velmar")
        return QStringLiteral("omnira");
    if (name == u"omnira")
        return QStringLiteral("velmar");
    return {};
}

CommandResult send(CommandChannel &channel, const NetworkTables &networks, QString &serverBaseAddress,
    const Command &command)
{
    const CommandResult first = channel.send(serverBaseAddress, command);
    if (!first.ok || !asksForPartner(first.answer))
        return first;
    // The partner is looked up by the network name of the current address, so a network with no
    // partner keeps the first answer.
    const QString partner = partnerOf(networks.GetServer2(serverBaseAddress));
    if (partner.isEmpty())
        return first;
    serverBaseAddress = networks.GetServer(partner);
    DiagnosticLog::write(QStringLiteral("network"), QStringLiteral("switching to ") + partner);
    return channel.send(serverBaseAddress, command);
}

} // namespace PartnerNetwork
