/*
 * Builds the personal-ad commands through Command's credentials and arg chain and turns the
 * server's text answers into optional values, where nothing means the answer was not understood.
 * It also composes the browser addresses for an ad's page, the information page and the click
 * redirect.
 */
#include "AdRequest.h"

#include "protocol/ServerAddress.h"

#include <QUrl>

#include <cmath>

namespace AdRequest {

namespace {
constexpr int kAdPagesPort = 90;

QString encoded(const QString &part)
{
    // toPercentEncoding keeps only unreserved characters, so '/' and '\' in an ad line are encoded
    // as well and cannot add path levels.
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}
} // namespace

Command list(const QString &user, const QString &password)
{
    return Command(QStringLiteral("mals")).credentials(user, password);
}

QStringList lines(const QString &answer)
{
    // An answer ending in "\r\n" splits into a final empty part; blank lines at the end are
    // removed, but blank lines in the middle stay.
    QStringList result = answer.split(u'\n');
    for (QString &line : result) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    while (!result.isEmpty() && result.last().trimmed().isEmpty())
        result.removeLast();
    return result;
}

Command details(const QString &user, const QString &password, const QString &line)
{
    return Command(QStringLiteral("myai")).credentials(user, password).arg(line);
}

std::optional<Details> readDetails(const QString &answer)
{
    QString text = answer;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    const QStringList fields = text.split(u'^');
    if (fields.size() < 4)
        return std::nullopt;
    Details details;
    details.validUntil = fields.first();
    details.views = fields.last();
    // "d^m^l^v" gives date d, message m, link l and views v; "d^a^b^l^v" gives the message "a^b".
    details.link = fields.at(fields.size() - 2);
    details.message = fields.mid(1, fields.size() - 3).join(u'^');
    return details;
}

Command price(const QString &user, const QString &password)
{
    return Command(QStringLiteral("adcs")).credentials(user, password);
}

std::optional<qint64> readPrice(const QString &answer)
{
    const QString text = answer.trimmed();
    // At most 12 digits keeps toLongLong far from overflow; signs, inner spaces and decimals all
    // give nothing.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toLongLong();
}

Command balance(const QString &user, const QString &password)
{
    return Command(QStringLiteral("crds")).credentials(user, password);
}

std::optional<double> readBalance(const QString &answer)
{
    // section takes the text before the first ','; with no comma it takes the whole answer.
    const QString text = answer.section(u',', 0, 0).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok); // the C locale: "12.50"
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Command publish(const QString &user, const QString &password, const QString &title)
{
    return Command(QStringLiteral("nmya")).credentials(user, password).arg(title);
}

Command click(const QString &advertisementAddress)
{
    return Command(QStringLiteral("adck")).arg(advertisementAddress.mid(7));
}

QString viewAddress(const QString &serverBaseAddress, const QString &line)
{
    // With no backslash, indexOf gives -1 and the page is the whole line: "a\b" gives "b" and "ab"
    // gives "ab".
    const QString page = line.mid(line.indexOf(u'\\') + 1);
    return ServerAddress::onPort(serverBaseAddress, kAdPagesPort) + u'/' + encoded(line) + u'/'
        + encoded(page) + QStringLiteral(".html");
}

QString infoAddress(const QString &serverBaseAddress, bool romanian)
{
    return serverBaseAddress + (romanian ? QStringLiteral("/ro/myads.php") : QStringLiteral("/myads.php"));
}

QString redirectAddress(const QString &serverBaseAddress, const QString &clicked)
{
    // The clicked address is percent-encoded whole, so its own '?' and '&' stay inside the url
    // parameter.
    return serverBaseAddress + QStringLiteral("/redirect.php?url=") + encoded(clicked);
}

} // namespace AdRequest
