#pragma once

#include "protocol/Command.h"

#include <QString>
#include <QStringList>

#include <optional>

// The personal ads' requests and the reading of their answers, and the
// addresses the ads open in the browser.
namespace AdRequest {

// The server's single line when the account has no ad running.
inline const QString kNoAds = QStringLiteral("you have no active ads...");

// "mals" user "|" password: the account's ads, one per line.
Command list(const QString &user, const QString &password);
// The answer's lines; line ends and empty lines at the end are dropped.
QStringList lines(const QString &answer);

// "myai" user "|" password "|" ad line: valid-until "^" message "^" link "^" views.
Command details(const QString &user, const QString &password, const QString &line);
struct Details {
    QString validUntil;
    QString message;
    QString link;
    QString views;
    bool operator==(const Details &) const = default;
};
// Nothing when the answer has fewer than four fields. A "^" inside the
// message stays in the message: the first field is the date, the last two
// are the link and the views.
std::optional<Details> readDetails(const QString &answer);

// "adcs" user "|" password: the price of publishing an ad.
Command price(const QString &user, const QString &password);
// A whole number of credits, or nothing when the answer is not one.
std::optional<qint64> readPrice(const QString &answer);

// "crds" user "|" password: the balance before the first ",".
Command balance(const QString &user, const QString &password);
// The balance as a number (the server may give decimals), or nothing.
std::optional<double> readBalance(const QString &answer);

// "nmya" user "|" password "|" title: registers (and charges) an ad whose
// files are on the FTP server.
Command publish(const QString &user, const QString &password, const QString &title);

// "adck" + the advertisement address without its scheme "http://".
Command click(const QString &advertisementAddress);

// The ad's page on port 90 of the server's host: the line, "/", the part of
// the line after its first backslash, ".html"; both parts percent-encoded.
QString viewAddress(const QString &serverBaseAddress, const QString &line);
// The ads information page, in Romanian or in English.
QString infoAddress(const QString &serverBaseAddress, bool romanian);
// The redirect page that counts a click before it sends the browser on; the
// clicked address travels percent-encoded in the query.
QString redirectAddress(const QString &serverBaseAddress, const QString &clicked);

} // namespace AdRequest
