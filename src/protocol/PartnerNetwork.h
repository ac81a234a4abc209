#pragma once

#include "CommandChannel.h"

#include <QString>

class NetworkTables;

// Velmar and omnira share their accounts: while one is in maintenance its
// server answers a text beginning "Due" and the client goes to the other.
// The switch happens once per attempt; two servers that each send the client
// to the other must not keep it going back and forth for ever.
namespace PartnerNetwork {

// A text of more than three characters beginning "Due".
bool asksForPartner(const QString &answer);
// "velmar" <-> "omnira" (any case); empty for every other network.
QString partnerOf(const QString &networkName);

// Sends `command` to `serverBaseAddress`. When the answer asks for the partner
// network and there is one, `serverBaseAddress` becomes the partner's and the
// command is sent there once more; that second answer is the result, whatever
// it says.
CommandResult send(CommandChannel &channel, const NetworkTables &networks, QString &serverBaseAddress,
    const Command &command);

} // namespace PartnerNetwork
