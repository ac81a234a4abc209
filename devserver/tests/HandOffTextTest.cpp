// The 6-bit text form against encodings worked out by hand: bits of the
// 8-bit codes run together, cut into 6-bit symbols of the alphabet
// 0-9 A-Z a-z - _, the last one padded with zero bits.
#include "HandOffText.h"

#include "CommentCommands.h"

#include <gtest/gtest.h>

using namespace devsrv;

TEST(HandOffText, DecodesHandWorkedEncodings)
{
    struct Case {
        const char *symbols;
        std::string text;
    };
    const Case cases[] = {
        { "", "" },
        // 'A' 01000001 -> 010000 01(0000): G G
        { "GG", "A" },
        // 'H' 'i' 01001000 01101001 -> 010010 000110 1001(00): I 6 a
        { "I6a", "Hi" },
        // three codes fill four symbols exactly, a space among them
        { "OI1Y", "a b" },
        // the request's separators travel inside the text
        { "V5u", "|^" },
        // 0xE9 (e acute in Latin-1) 11101001 -> 111010 01(0000): w G
        { "wG", "\xE9" },
        // all ones: the last symbol of the alphabet
        { "____", "\xFF\xFF\xFF" },
        // "?" 00111111 -> 001111 11(0000): F m, the two symbols after the digits and upper case
        { "Fm", "?" },
    };
    for (const Case &c : cases) {
        const auto decoded = handOffDecode(c.symbols);
        ASSERT_TRUE(decoded) << c.symbols;
        EXPECT_EQ(*decoded, c.text) << c.symbols;
    }
}

TEST(HandOffText, RefusesWhatNoEncoderMakes)
{
    const char *const bad[] = {
        "G", // six bits: no whole code
        "GGGGG", // a length of 4n + 1
        "GH", // 'A' followed by padding bits that are not zero
        "G+", // "+" is not a symbol
        "GG=", // nor is padding
        "G G",
    };
    for (const char *symbols : bad)
        EXPECT_FALSE(handOffDecode(symbols)) << symbols;
}

TEST(HandOffText, Latin1CodesBecomeUtf8)
{
    EXPECT_EQ(latin1ToUtf8("a\xE9\xFF"), "a\xC3\xA9\xC3\xBF");
    EXPECT_EQ(latin1ToUtf8("plain"), "plain");
}

TEST(CommentWordList, RefusesListedWordsAsWholeWordsInAnyCase)
{
    struct Case {
        std::string text;
        bool refused;
    };
    const Case cases[] = {
        { "you idiot", true },
        { "STUPID film", true },
        { "Moron!", true },
        { "what a moron's take", true },
        { "(idiot)", true },
        { "idiotic", false },
        { "stupidity", false },
        { "morons", false },
        { "idiot\xE9", false }, // a Latin-1 letter continues the word
        { "Nice film!", false },
        { "", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommentCommands::holdsListedWord(c.text), c.refused) << c.text;
}
