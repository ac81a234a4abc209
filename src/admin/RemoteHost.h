#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Host names that come from the server's rows and reach other programs (the
// VNC viewer, the remote desktop client) or the web browser. Only a plain
// host name or IPv4 address passes: letters, digits, "-" and "." in labels
// that neither start nor end with "-", so a row can never smuggle an option
// ("-via ...") or a second argument into a viewer's command line.
namespace RemoteHost {

bool isValid(const QString &host);

struct Launch {
    QString program;
    QStringList arguments;
};

// The VNC viewer on the host's port 4800: "vncviewer host::4800".
Launch vnc(const QString &host);
// The remote desktop client: "xfreerdp /v:host".
Launch rdc(const QString &host);

// "Canale": "http://" + server + ":10" + online + "/list"; an empty URL when
// the server is no host name or the port made from "Online" is no port.
QUrl channelsPage(const QString &server, const QString &online);
// "Restart PC": "http://" + server + ":83/reboot"; empty when the server is no host name.
QUrl rebootPage(const QString &server);

} // namespace RemoteHost
