#include "app/PasswordScrambler.h"

#include <gtest/gtest.h>

using namespace PasswordScrambler;

TEST(PasswordScrambler, OneCharacterIsItsCodePlusOffsetAndOneDigit)
{
    // "A" is 65: 65 + 4217 = 4282, four digits, so the length digit is 6.
    EXPECT_EQ(Encode(QStringLiteral("A")), QStringLiteral("4282-6"));
    EXPECT_EQ(Decode(QStringLiteral("4282-6")), QStringLiteral("A"));
}

TEST(PasswordScrambler, RoundTripsEveryKindOfPassword)
{
    const QString passwords[] = {
        QStringLiteral("secret"), QStringLiteral("with space"), QStringLiteral("p|a^s_s-w=o[r]d"),
        QString::fromUtf8("parolă€"), QString(QChar(0xFFFF)) + QChar(1), QString(300, u'x'),
    };
    for (const QString &password : passwords) {
        const QString stored = Encode(password);
        EXPECT_TRUE(stored.contains(u'-'));
        EXPECT_EQ(Decode(stored), password) << stored.toStdString();
    }
    EXPECT_EQ(Encode(QString()), QString());
}

TEST(PasswordScrambler, TextNotInTheScrambledFormDecodesToEmpty)
{
    const char *notScrambled[] = {
        "plainpassword", // no "-": a clear-text value of an older file
        "",
        "abc-def",    // not digits
        "4282-9",     // length digit asks for more digits than there are
        "4282-1",     // a length below 2
        "42824282-6", // digits left over
        "0001-6",     // code below the offset
        "4282-",      // digits without lengths
    };
    for (const char *text : notScrambled)
        EXPECT_EQ(Decode(QString::fromLatin1(text)), QString()) << text;
}
