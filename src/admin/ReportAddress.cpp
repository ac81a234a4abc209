/*
 * Builds the Reporting Center's report addresses. build() takes a Request that the window has
 * filled in and derives a port-60 prefix, the percent-encoded credentials and the date parts. It
 * then appends a code for each report, followed by fields joined by "^" or "|". content() and
 * dateText() normalise the picker entry and the short date. build() applies content() itself.
 * dateText must already be set in the Request.
 */
#include "ReportAddress.h"

#include "protocol/ServerAddress.h"

#include <QUrl>

namespace ReportAddress {

namespace {

// Every byte outside the unreserved set is percent-encoded, so a "|", "^", "/" or space in user
// input cannot split the address into extra fields; for example "a|b" becomes "a%7Cb".
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

QString content(const QString &entry)
{
    // Worked example: "_News@R" loses its "_" to become "News@R", then the final "@R" turns into a
    // prefix, giving "RNews".
    QString text = entry;
    if (text.startsWith(u'_'))
        text.remove(0, 1);
    if (text.endsWith(QStringLiteral("@R")))
        text = u'R' + text.chopped(2);
    return text;
}

QString dateText(const QDate &date, const QString &shortFormat)
{
    // With a format such as "dd/MM/yyyy" the separators are stripped, leaving the digits run
    // together as ddMMyyyy.
    QString text = date.toString(shortFormat);
    for (const QChar c : { u'/', u'\\', u'-', u':', u' ' })
        text.remove(c);
    return text;
}

Address build(Report report, const Request &r)
{
    // The prefix ends in "/", and the report's code character follows it directly.
    const QString port60 = ServerAddress::onPort(r.baseAddress, 60) + u'/';
    // Each side is encoded on its own, so a "|" inside the user name or password cannot be
    // mistaken for the separator between them.
    const QString credentials = encoded(r.user) + u'|' + encoded(r.password);
    const QString year = number(r.date.year());
    const QString month = number(r.date.month());
    const QString day = number(r.date.day());
    // There is no zero padding: month 3 gives "<year>-3".
    const QString yearMonth = year + u'-' + month;
    const QString item = encoded(content(r.content));
    Address a;
    switch (report) {
    case Report::UserInformation:
        // Returning with the address left empty is what tells the window to show `missing` instead
        // of opening a page.
        if (r.userName.isEmpty()) {
            a.missing = QStringLiteral("Please input a username...");
            return a;
        }
        a.address = port60 + u'1' + credentials + u'^' + month + u'^' + year + u'^' + encoded(r.userName);
        break;
    case Report::UniqueUsers:
        a.address = port60 + u'5' + credentials + u'|' + QStringLiteral("unique_counter.ini");
        a.shown = Shown::DefaultBrowser;
        break;
    case Report::ContentMonth:
    case Report::ContentDay:
        // The check is on the raw picker text, not on the normalised item, so an entry that is
        // just "_" passes and yields an empty item.
        if (r.content.isEmpty()) {
            a.missing = QStringLiteral("Please select the content...");
            return a;
        }
        // The month report sends month before year, while the day report sends year, month and day
        // in that order.
        a.address = report == Report::ContentMonth
            ? port60 + u'0' + credentials + u'^' + month + u'^' + year + u'^' + item
            : port60 + u'2' + credentials + u'^' + year + u'^' + month + u'^' + day + u'^' + item;
        break;
    case Report::TopContent:
        a.address = port60 + u'6' + credentials + u'^' + month + u'^' + year;
        break;
    case Report::VodDay:
        // The server's file name holds a backslash; it travels encoded.
        a.address = port60 + u'5' + credentials + u'|'
            + encoded(QStringLiteral("database\\vod_hits_") + r.dateText + QStringLiteral(".ini"));
        a.shown = Shown::DefaultBrowser;
        break;
    case Report::AdsMonth:
        // The ads report's code is the two characters "_0", not a single character.
        a.address = port60 + QStringLiteral("_0") + credentials + u'^' + yearMonth + QStringLiteral(".ini");
        break;
    case Report::VoipDay:
        // Here only the date text is encoded. In the VOD report the whole file name, backslash
        // included, is encoded as one value.
        a.address = port60 + u'9' + credentials + u'^' + encoded(r.dateText) + QStringLiteral(".txt");
        break;
    case Report::VoipMonth:
        a.address = port60 + u'7' + credentials + u'^' + yearMonth + QStringLiteral(".ini");
        break;
    case Report::PurchasedContent:
        a.address = port60 + u'8' + credentials + u'^' + yearMonth + QStringLiteral(".ini");
        break;
    case Report::Subscriptions:
        a.address = port60 + u'3' + credentials;
        break;
    case Report::SmsRevenue:
        a.address = port60 + u'4' + credentials;
        a.shown = Shown::MessageBox;
        break;
    case Report::RevenueMonth:
        a.address = port60 + u'c' + credentials;
        break;
    }
    return a;
}

} // namespace ReportAddress
