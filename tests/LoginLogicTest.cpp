/*
 * Checks the free functions of LoginLogic: the branding chosen by network and date, the conversion
 * of eight-digit day-month-year dates, and the hand-off encoding that packs six bits per symbol.
 * It also covers how characters beyond 8 bits are folded to an 8-bit form before encoding. All
 * results are compared as exact values.
 */
#include "app/LoginLogic.h"

#include <gtest/gtest.h>

using namespace LoginLogic;

// Velmar has its own logos on 1 and 22 December, is back to default on the 23rd, shows Christmas
// on the 25th, and shows New Year from 31 December to 1 January. Other networks give their fixed
// logo whatever the date.
TEST(LoginLogic, LogoByNetworkAndDay)
{
    const struct
    {
        const char *network;
        QDate day;
        Logo logo;
    } rows[] = {
        {"Velmar", QDate(2026, 6, 1), Logo::Default},
        {"Velmar", QDate(2026, 12, 1), Logo::December1},
        {"Velmar", QDate(2026, 12, 22), Logo::December22},
        {"Velmar", QDate(2026, 12, 23), Logo::Default},
        {"Velmar", QDate(2026, 12, 25), Logo::Christmas},
        {"Velmar", QDate(2026, 12, 31), Logo::NewYear},
        {"Velmar", QDate(2027, 1, 1), Logo::NewYear},
        {"Velmar", QDate(2027, 1, 3), Logo::Default},
        {"Omnira", QDate(2026, 12, 25), Logo::Default}, // no seasonal pictures there
        {"Zelcom", QDate(2026, 12, 25), Logo::Operator},
        {"Dorvo ITV", QDate(2026, 12, 25), Logo::Partner},
        {"Tessel", QDate(2026, 12, 25), Logo::Unchanged},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ChangeLogo(QString::fromLatin1(row.network), row.day).logo, row.logo) << row.network;
    const Branding zelcom = ChangeLogo(QStringLiteral("Zelcom"), QDate(2026, 1, 1));
    EXPECT_EQ(zelcom.applicationTitle, QStringLiteral("Zelcom Smart TV"));
    EXPECT_EQ(zelcom.iconFile, QStringLiteral("zelcomicon.ico"));
    // A Velmar branding uses the Kestrel icon while Zelcom has its own.
    EXPECT_EQ(ChangeLogo(QStringLiteral("Velmar"), QDate(2026, 1, 1)).iconFile, QStringLiteral("kestrelicon.ico"));
    EXPECT_TRUE(isLockedNetwork(QStringLiteral("Sindor_edu")));
    EXPECT_FALSE(isLockedNetwork(QStringLiteral("Velmar")));
}

TEST(LoginLogic, EightDigitDates)
{
    // Day, month and year are each zero-padded, so 7 March 2026 is 07032026. StrToData2 only
    // inserts dots.
    EXPECT_EQ(DataToStr(QDate(2026, 3, 7)), QStringLiteral("07032026"));
    EXPECT_EQ(StrToData(QStringLiteral("07032026")), QDate(2026, 3, 7));
    EXPECT_EQ(StrToData2(QStringLiteral("07032026")), QStringLiteral("07.03.2026"));
    // An impossible date (31 February) and a seven-digit string both give an invalid QDate.
    EXPECT_FALSE(StrToData(QStringLiteral("31022026")).isValid());
    EXPECT_FALSE(StrToData(QStringLiteral("7032026")).isValid());
}

TEST(LoginLogic, HandOffEncodingPacksSixBitsPerSymbol)
{
    // "M" = 0x4D = 010011 01 -> 19, then 01 shifted to 010000 = 16.
    EXPECT_EQ(handOffEncode(QStringLiteral("M")), QString(kHandOffAlphabet[19]) + kHandOffAlphabet[16]);
    // Three bytes make exactly four symbols, no padding.
    EXPECT_EQ(handOffEncode(QStringLiteral("abc")).size(), 4);
    // Four bytes are 32 bits: five full symbols take 30 of them, and the last 2 bits fill a sixth
    // symbol padded with zeros.
    EXPECT_EQ(handOffEncode(QStringLiteral("abcd")).size(), 6);
    // Empty text encodes to empty text.
    EXPECT_EQ(handOffEncode(QString()), QString());
    EXPECT_EQ(kHandOffAlphabet.size(), 64);
}

// Worked by hand from the 8-bit codes: "s" = 0x73 = 011100|11 -> 28 "S", then
// 11 padded to 110000 = 48 "m". The server decodes 8-bit codes, so a
// character above U+00FF must arrive as its closest 8-bit form, never as the
// low byte of its code (U+0219 would otherwise arrive as 0x19, a control code).
TEST(LoginLogic, HandOffEncodingOfTextsWithCharactersBeyondEightBits)
{
    const struct {
        const char *what;
        QString text;
        const char *encoded;
    } cases[] = {
        { "spaces", QStringLiteral("Hi there"), "I6aWT6XbScK" },
        { "separators of the request", QStringLiteral("a|b^c"), "ONnYNcC" },
        { "Latin-1 letter as it is", QStringLiteral("caf\u00E9"), "Os5cwG" },
        { "Romanian comma-below letters folded, Latin-1 ones kept",
            QStringLiteral("p\u00E2ine \u0219i \u00EEnghe\u021Bat\u0103"), "SE9fRcKWSsaWxcvdQ6LqONHX" },
        { "Romanian cedilla letter", QStringLiteral("\u015F"), "Sm" },
        { "emoji (a surrogate pair) is one question mark", QStringLiteral("ok \U0001F44D"), "RsiWFm" },
        { "no fold at all", QStringLiteral("5 \u20AC"), "DI0_" },
        { "lone surrogate", QString(QChar(0xD83D)), "Fm" },
        { "ellipsis character", QStringLiteral("wait\u2026"), "Ts5fT2ukBW" },
        { "typographic apostrophe", QStringLiteral("it\u2019s"), "QNGdSm" },
        { "ligature", QStringLiteral("\uFB01ne"), "PcbkPG" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as std::string so that gtest prints both strings on a mismatch.
        EXPECT_EQ(handOffEncode(c.text).toStdString(), c.encoded);
    }
}
