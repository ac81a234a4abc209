#pragma once

#include "protocol/Command.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The Go Live commands of the central server, the answers they get and the
// addresses built from them (the publishing point, the saved broadcast, the
// web player and its embed snippet).
namespace GoLiveRequest {

// The answers the server gives in plain English.
inline const QString kOk = QStringLiteral("ok");
inline const QString kPrevious = QStringLiteral("prev");
inline const QString kNobodyLive = QStringLiteral("no running live transmissions...");

Command permission(const QString &user);                    // "golv" + user
Command publishingServer();                                 // "push"
Command broadcastStart(const QString &user);                // "phst" + user
Command keepAlive(const QString &user, bool privateMode);   // "psal" + user "|" 1/0
Command viewers(const QString &user);                       // "plis" + user
Command broadcastEnd(const QString &user);                  // "phcl" + user
Command liveList();                                         // "psls"
Command viewerRegistration(const QString &user, const QString &broadcaster); // "psco" + user "|" broadcaster

// The answer to a permission request allows the broadcast only when it is "ok".
bool permitted(const QString &answer);
// "phst": the name of the server's recording, or `known` when it answers "prev" (or nothing).
QString recordingName(const QString &answer, const QString &known);
// One entry a line, empty lines dropped ("psls", "plis").
QStringList lines(const QString &answer);
// A line of the live list that names a broadcaster (not the "nobody is live" line).
bool isBroadcaster(const QString &line);

// The publishing server's address as the server gave it, with "http://" when
// it names no scheme and without a trailing "/". The publishing server works
// on the service's port 80: when it names no port and is the central
// server's own host, whose base address names a port of its own, port 80 of
// that host is found by the port rule.
QString pushBase(const QString &pushAddress, const QString &serverBase);
// Where a broadcaster's stream is pushed and watched: push server "/" name.
// The name is percent-encoded: it is typed by users and must stay one path segment.
QString publishingPoint(const QString &pushAddress, const QString &serverBase, const QString &name);
// The saved broadcast: the push server's host on port 7999 (by the port rule
// when the push server's port is not 80), "/", name, ".asf".
QString recordingLink(const QString &pushAddress, const QString &serverBase, const QString &recording);
// The web player page: host "/" + the network's display name lower-cased
// without spaces + ".html", queried with the user name.
QString webPlayer(const QString &webHost, const QString &networkDisplayName, const QString &user);
// The one line of "embedcode.txt": an iframe showing the web player.
QString embedCode(const QString &webPlayerAddress);
// The service's Go Live information page.
QString infoPage(const QString &webHost, bool romanian);
// The encoder's copy of a broadcast: folder "/" user "_" y_m_d_h_m_s ".asf",
// each number without leading zeros.
QString broadcastFile(const QString &folder, const QString &user, const QDateTime &at);

} // namespace GoLiveRequest
