// The entries' item files as the server reads them: the way the Windows
// profile functions read an INI file, whatever wrote it.
#include "EduIni.h"

#include <gtest/gtest.h>

using devsrv::EduIni;

TEST(EduIni, ReadsItemFilesAsTheProfileFunctionsDo)
{
    const std::string longQuestion(600, 'q');
    struct Case {
        std::string text, section, key, value;
    } cases[] = {
        { "[General]\r\ncount=3\r\n", "General", "count", "3" },
        { "\xEF\xBB\xBF[General]\ncount=2\n", "general", "COUNT", "2" },
        // Qt names the group "General" "%General".
        { "[%General]\ncredits=5\n", "General", "credits", "5" },
        // Question texts are section names and may hold "]", "=" and ";".
        { "[Is a[1] = 2; really?]\nra=1\n", "Is a[1] = 2; really?", "ra", "1" },
        { "[General]\n0=What is 2+2? ; a question\n", "General", "0", "What is 2+2? ; a question" },
        { "[General]\n0=" + longQuestion + "\n", "General", "0", longQuestion },
        { "[General]\nra=1\nra=2\n", "General", "ra", "1" },
        { "[General]\n  points = 2.5  \n", "General", "points", "2.5" },
        { "[General]\nlink=\"a, b\"\n", "General", "link", "a, b" },
        { "count=3\n[General]\n", "General", "count", "" },
        { "[General]\n;count=3\n", "General", "count", "" },
        { "[General]\ncount=3", "Other", "count", "" },
        { "", "General", "count", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(EduIni::parse(c.text).value(c.section, c.key), c.value) << c.text;
}
