/*
 * Checks the New Ad window's fields and builds the two files that come from them. check tests the
 * fields in a fixed order and returns the message of the first failure, and creditsCheck is the
 * last step after it. description and previewPage turn the same Fields into an ini document and an
 * HTML page.
 */
#include "AdForm.h"

#include "app/IniDocument.h"
#include "protocol/FtpAddress.h"

#include <QFileInfo>
#include <QUrl>

namespace AdForm {

namespace {
// Characters refused in a title in addition to FtpAddress::isSafeName; titleAccepted requires both
// tests to pass.
const QString kForbidden = QStringLiteral("/\\^@&*|#$");

bool titleAccepted(const QString &title)
{
    for (const QChar c : title) {
        if (kForbidden.contains(c))
            return false;
    }
    return FtpAddress::isSafeName(title);
}

bool exists(const QString &path)
{
    // isFile is false for a folder as well as for a missing path, so a chosen folder counts as
    // missing.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString landing(const QString &link)
{
    // Any '@' turns the link into an e-mail address: "ads@host" becomes "mailto:ads@host".
    return link.contains(u'@') ? QStringLiteral("mailto:") + link : link;
}
} // namespace

QString check(const Fields &f)
{
    if (f.title.isEmpty())
        return QStringLiteral("Please type in a title...");
    if (!titleAccepted(f.title))
        return kTitleRefused;
    if (f.message.isEmpty())
        return QStringLiteral("Please type in the message...");
    // size() counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // as two toward kMaxMessageLength.
    if (f.message.size() > kMaxMessageLength)
        return QStringLiteral("Only up to 50 characters are allowed in the message field...");
    if (f.link.isEmpty())
        return QStringLiteral("Please type in the landing page (link or email) or your contact details...");
    // Either picture missing gives the same kPictureMissing text.
    if (!exists(f.webPicture) || !exists(f.mobilePicture))
        return kPictureMissing;
    if (!FtpAddress::isSafeName(QFileInfo(f.webPicture).fileName())
        || !FtpAddress::isSafeName(QFileInfo(f.mobilePicture).fileName()))
        return kPictureName;
    return {};
}

QString creditsCheck(std::optional<qint64> price, std::optional<double> balance)
{
    if (!price)
        return kPriceUnknown;
    if (!balance)
        return kBalanceUnknown;
    // An unknown price is reported before an unknown balance. A balance of 12.5 against a price of
    // 13 gives kInsufficient, while 13.0 against 13 passes.
    return *balance < double(*price) ? kInsufficient : QString();
}

QByteArray description(const Fields &f)
{
    // Starts from an empty document, so the four keys below are its only content; the title is not
    // among them.
    IniDocument ini = IniDocument::fromBytes({});
    const QString section = QStringLiteral("General");
    ini.setValue(section, QStringLiteral("message"), f.message);
    ini.setValue(section, QStringLiteral("link"), f.link);
    ini.setValue(section, QStringLiteral("webfile"), QFileInfo(f.webPicture).fileName());
    ini.setValue(section, QStringLiteral("mobilefile"), QFileInfo(f.mobilePicture).fileName());
    return ini.toBytes();
}

QByteArray previewPage(const Fields &f)
{
    const QString href = landing(f.link).toHtmlEscaped();
    // The local path becomes a percent-encoded file: URL, so spaces and non-ASCII names still load
    // in a browser. It is then escaped for the attribute quotes.
    const QString picture
        = QString::fromLatin1(QUrl::fromLocalFile(f.webPicture).toEncoded(QUrl::FullyEncoded))
              .toHtmlEscaped();
    const QString page
        = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>\r\n"
                         "<body bgcolor=\"#000000\">\r\n"
                         "<a href=\"%2\" target=\"_blank\"><h2><font color=\"#FFFFFF\">%3</font></h2></a>\r\n"
                         "<a href=\"%2\" target=\"_blank\"><img src=\"%4\" border=\"0\"></a>\r\n"
                         "</body></html>\r\n")
              .arg(f.title.toHtmlEscaped(), href, f.message.toHtmlEscaped(), picture);
    // UTF-8, matching the page's meta charset.
    return page.toUtf8();
}

} // namespace AdForm
