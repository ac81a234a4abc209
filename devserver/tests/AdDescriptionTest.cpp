// The ad description file as the New Ad window may write it: by hand, by
// Qt's INI writer (quoted values, "[%General]") or by a Windows one.
#include "AdDescription.h"

#include <gtest/gtest.h>

using devsrv::AdDescription;

TEST(AdDescription, ReadsTheFourKeysOfGeneral)
{
    struct Case {
        std::string text;
        bool found;
        std::string message, link, webFile;
    };
    const std::vector<Case> cases = {
        { "[General]\nmessage=bike\nlink=a@b.example\nwebfile=w.jpg\nmobilefile=m.jpg\n", true, "bike",
            "a@b.example", "w.jpg" },
        { "\xEF\xBB\xBF[General]\r\nmessage=\"selling bike, 200 EUR\"\r\nlink=http://x.example/?a=1\r\n",
            true, "selling bike, 200 EUR", "http://x.example/?a=1", "" },
        { "[%General]\nMessage = \"say \\\"hi\\\" \\\\ bye\"\nWEBFILE=w.jpg\n", true, "say \"hi\" \\ bye", "",
            "w.jpg" },
        { "[Other]\nmessage=x\n[General]\nlink=l\n", true, "", "l", "" },
        { "message=x\nlink=l\n", false, "", "", "" },
        { "", false, "", "", "" },
    };
    for (const Case &c : cases) {
        const auto d = AdDescription::parse(c.text);
        ASSERT_EQ(d.has_value(), c.found) << c.text;
        if (!d)
            continue;
        EXPECT_EQ(d->message, c.message) << c.text;
        EXPECT_EQ(d->link, c.link) << c.text;
        EXPECT_EQ(d->webFile, c.webFile) << c.text;
    }
}
