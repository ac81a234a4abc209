#include "CommandText.h"

#include <gtest/gtest.h>

using namespace devsrv;

// The command text must come out exactly as the client typed it: one
// decoding pass, nothing split at "?", nothing collapsed at "/../".
TEST(CommandText, DecodesTheRawTargetOnce)
{
    const struct {
        const char *target;
        const char *text;
    } cases[] = {
        { "/crdsdemo|demo", "crdsdemo|demo" },
        { "/crdsmy%20user|pa%25ss", "crdsmy user|pa%ss" }, // space and "%"
        { "/crdsa|p%2541", "crdsa|p%41" }, // decoded once only
        { "/cmtcdemo|demo|What%3F%20Where%23", "cmtcdemo|demo|What? Where#" },
        { "/a|b^c/../d^e_f~g", "a|b^c/../d^e_f~g" }, // path syntax is data
        { "/nmsgdemo|%C8%99%C8%9B|ro", "nmsgdemo|\xC8\x99\xC8\x9B|ro" }, // UTF-8 bytes
        { "/x%zz%4", "x%zz%4" }, // broken escapes stay
        { "/", "" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(commandTextFromTarget(c.target), c.text) << c.target;
}

TEST(CommandText, SplitTailKeepsSeparatorsInTheHead)
{
    auto t = splitTail("user|pa^ss^none^Kestrel~News^1024^Orbis~Net^360", '^', 5);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->head, "user|pa^ss");
    EXPECT_EQ(t->tail, (std::vector<std::string> { "none", "Kestrel~News", "1024", "Orbis~Net", "360" }));

    auto empty = splitTail("u|p^^^^^", '^', 5);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->head, "u|p");
    EXPECT_EQ(empty->tail, std::vector<std::string>(5));

    EXPECT_FALSE(splitTail("u|p^a^b^c", '^', 5));
}

// The stream requests' head: the password runs from the first "|" to the
// fields, and its offset is what the request log masks.
TEST(CommandText, AccountHeadKeepsBarsAndCaretsInThePassword)
{
    const auto h = splitAccountHead("user|pa|s^s^none^Kestrel~News^1024", 3);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->user, "user");
    EXPECT_EQ(h->password, "pa|s^s");
    EXPECT_EQ(h->passwordOffset, 5u);
    EXPECT_EQ(h->tail, (std::vector<std::string> { "none", "Kestrel~News", "1024" }));
    EXPECT_EQ(maskRange("vode" + std::string("user|pa|s^s^none^Kestrel~News^1024"), 4 + h->passwordOffset,
                  h->password.size()),
        "vodeuser|***^none^Kestrel~News^1024");

    for (const char *text : { "userpass^none^title^1024", "user|pass^none^title" })
        EXPECT_FALSE(splitAccountHead(text, 3)) << text;
}
