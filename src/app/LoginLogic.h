#pragma once

#include <QDate>
#include <QString>

// Decisions of the login window that need no widget.
namespace LoginLogic {

enum class Logo {
    Unchanged, // leave the pictures as they are
    Default,
    December1,
    December22,
    Christmas,
    NewYear,
    Operator,
    Partner,
};

struct Branding
{
    Logo logo = Logo::Unchanged;
    QString applicationTitle; // "Kestrel TV" or "Zelcom Smart TV"
    QString iconFile;         // in the data folder
    bool labelsInFront = false;
};

// The logo, title and icon for a network's display name on a given day.
Branding ChangeLogo(const QString &displayName, const QDate &today);

// Networks whose login window hides the network label, "change network" and
// "Recover Password", and whose Free Signup button reads "Register".
bool isLockedNetwork(const QString &displayName);

// Day, month and year in eight digits: 25 December 2026 -> "25122026".
QString DataToStr(const QDate &date);
QDate StrToData(const QString &eightDigits);
QString StrToData2(const QString &eightDigits); // "25.12.2026"

// The 6-bit text encoding of the migration hand-off and of comment texts.
inline const QString kHandOffAlphabet =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_");
// Every character goes as one 8-bit code (see handOffCodes), 8 bits at a
// time into a bit accumulator that gives a symbol for each 6 bits; the last
// bits are padded with zeros to one more symbol. No padding symbol is added.
QString handOffEncode(const QString &text);
// The 8-bit codes the receiving server reads back as Latin-1: a character up
// to U+00FF is its own code; a typographic quote or dash becomes its plain
// ASCII form; any other character is folded to what its compatibility
// decomposition gives without its accents (Romanian "s" with comma below
// becomes "s", "..." in one character becomes three dots), as long as that
// fits in 8 bits; what cannot be folded (an emoji, a Chinese character)
// becomes a single "?".
QByteArray handOffCodes(const QString &text);

} // namespace LoginLogic
