#pragma once

#include <QDate>
#include <QString>

// The Reporting Center's reports: the address of each menu item, on the
// central server's port 60, and where it is shown. Year, month and day come
// from the date picker (decimal, no leading zeros). The user name, the
// password, the "Username" field and the content go into the address
// percent-encoded, so that a space or a "#" in them stays part of the value.
namespace ReportAddress {

enum class Report {
    UserInformation, // Users / "Information" (needs a user name)
    UniqueUsers, // Users / "Unique (all time)"
    ContentMonth, // Content / "Information (Month)" (needs content)
    ContentDay, // Content / "Information (Day)" (needs content)
    TopContent, // Content / "Top Content (Month)"
    VodDay, // Content / "VOD (Day)"
    AdsMonth, // Ads / "Information (Month)"
    VoipDay, // VOIP / "Information (Day)"
    VoipMonth, // VOIP / "Information (Month)"
    PurchasedContent, // Revenue / "Purchased Content (Monthly)"
    Subscriptions, // Revenue / "Subscriptions (all time)"
    SmsRevenue, // Revenue / "Revenue by SMS"
    RevenueMonth, // Revenue / "Revenue all (Month)"
};

enum class Shown { EmbeddedBrowser, DefaultBrowser, MessageBox };

struct Request {
    QString baseAddress;
    QString user;
    QString password;
    QDate date;
    QString content; // the content picker's entry as it reads
    QString userName; // the "Username" field
    QString dateText; // the date in the short date format, see dateText()
};

struct Address {
    QString address; // empty when the report cannot be asked for
    Shown shown = Shown::EmbeddedBrowser;
    QString missing; // the English message when a needed field is empty
};

Address build(Report report, const Request &request);
// The content as the server names it: a leading "_" (a title) removed and a
// final "@R" (a re-run) turned into an "R" prefix.
QString content(const QString &entry);
// The date in the given short date format with every "/", "\", "-", ":" and space removed.
QString dateText(const QDate &date, const QString &shortFormat);

} // namespace ReportAddress
