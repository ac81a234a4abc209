#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The New Ad window's fields, their checks, the ad's description file and the
// preview page.
namespace AdForm {

struct Fields {
    QString title;
    QString message;
    QString link;
    QString webPicture; // full paths of the chosen pictures
    QString mobilePicture;
};

inline constexpr int kMaxMessageLength = 50;
inline const QString kTitleRefused
    = QStringLiteral("Please use only letters and numbers for the message title...");
inline const QString kPictureMissing = QStringLiteral("Image file for web ad file cannot be found...");
inline const QString kPictureName
    = QStringLiteral("The picture's file name cannot start with a dot. Please rename the file...");
inline const QString kInsufficient = QStringLiteral("Insufficient credits...");
inline const QString kPriceUnknown
    = QStringLiteral("The price of an ad is not known. Please try again later...");
inline const QString kBalanceUnknown
    = QStringLiteral("Your credit balance is not known. Please try again later...");

// The checks before the balance, in the window's order; the English text of
// the first that fails, or an empty text. The title names files here and on
// the FTP server, so besides the characters the service refuses it may not
// start with "." or hold control characters; the pictures keep their own
// names on the server, so theirs may not start with "." either.
QString check(const Fields &fields);

// The last check: the balance must cover the price; an unknown price or
// balance stops too. Empty when the ad can be paid.
QString creditsCheck(std::optional<qint64> price, std::optional<double> balance);

// "TITLE.ini" in the folder "temp": section "General" with "message", "link",
// "webfile" and "mobilefile" (the pictures' names without their folders).
QByteArray description(const Fields &fields);

// "preview.htm": the message as a white level-2 heading and the web picture,
// both linking to the landing address ("mailto:" before an e-mail address)
// in a new window, on black. Every text from the fields is escaped.
QByteArray previewPage(const Fields &fields);

} // namespace AdForm
