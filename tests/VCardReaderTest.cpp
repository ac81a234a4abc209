/*
 * Tests the vCard reader on whole files, each row pairing raw bytes with the contacts expected:
 * one name, mobile, landline and email per card. The first test covers versions 2.1, 3.0 and 4.0,
 * with encodings, character sets, folded lines, escapes and type lists, and shows that the first
 * number or address of each kind is kept. The second shows that a broken file gives the kind of
 * problem, the 1-based line it was found on, and no contacts at all.
 */
#include "phone/VCardReader.h"

#include <gtest/gtest.h>

using Contact = VCardReader::Contact;
using Problem = VCardReader::Problem;

TEST(VCardReader, ReadsTheCardsOfEachVersion)
{
    const struct {
        const char *what;
        QByteArray file;
        QVector<Contact> contacts;
    } rows[] = {
        { "2.1 quoted-printable with a soft line break and bare types",
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ionescu;=C8=98tefan\r\n"
            "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C8=98tefan Ionescu=20=\r\nJr.\r\n"
            "TEL;HOME;VOICE:0040213000000\r\nTEL;CELL:0040722000000\r\nTEL;CELL:0040733000000\r\n"
            "EMAIL;INTERNET:stefan@example.ro\r\nEMAIL;INTERNET:other@example.ro\r\nEND:VCARD\r\n",
            { { QString::fromUtf8("\xC8\x98tefan Ionescu Jr."), QStringLiteral("0040722000000"),
                QStringLiteral("0040213000000"), QStringLiteral("stefan@example.ro") } } },
        { "2.1 in Latin-1 with its charset, the name from N",
            "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:M\xFCller;J\xFCrgen;;Dr.\nTEL;WORK;FAX:0049301\n"
            "TEL;WORK:0049302\nEND:VCARD\n",
            { { QString::fromUtf8("Dr. J\xC3\xBCrgen M\xC3\xBCller"), QString(), QStringLiteral("0049302"),
                QString() } } },
        { "3.0 folded lines, escapes and TYPE lists",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Pop\\, Ana \\; Co\\\\\r\n  Ltd\r\n"
            "TEL;TYPE=WORK,FAX:0040219\r\nTEL;TYPE=cell;TYPE=voice:+40 72\r\n 2 000 000\r\n"
            "item1.EMAIL;TYPE=INTERNET:ana@\r\n\texample.ro\r\nEND:VCARD\r\n",
            { { QStringLiteral("Pop, Ana ; Co\\ Ltd"), QStringLiteral("+40 722 000 000"), QString(),
                QStringLiteral("ana@example.ro") } } },
        { "4.0 with quoted types and tel: URIs",
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana "
            "Pop\r\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+40-21-300;ext=5\r\n"
            "TEL;VALUE=uri;TYPE=\"cell,text\":tel:+40-722-000\r\nEMAIL;TYPE=work:ana@example.ro\r\nEND:"
            "VCARD\r\n",
            { { QStringLiteral("Ana Pop"), QStringLiteral("+40-722-000"), QStringLiteral("+40-21-300"),
                QStringLiteral("ana@example.ro") } } },
        { "several cards, text between them, a nameless card and one held by a 2.1 AGENT",
            "\xEF\xBB\xBF"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nEND:VCARD\r\n\r\nexported by a phone\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:0040\r\nEND:VCARD\r\n"
            "begin:vcard\r\nversion:2.1\r\nfn:Ion\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Secretary\r\nTEL;CELL:1\r\n"
            "END:VCARD\r\ntel;cell:0040733\r\nend:vcard\r\n",
            { { QStringLiteral("Ana"), {}, {}, {} },
                { QStringLiteral("Ion"), QStringLiteral("0040733"), {}, {} } } },
    };
    // Contacts are compared in file order, field by field.
    for (const auto &r : rows) {
        const VCardReader::Result result = VCardReader::read(r.file);
        EXPECT_EQ(result.problem, Problem::None) << r.what;
        ASSERT_EQ(result.contacts.size(), r.contacts.size()) << r.what;
        for (qsizetype i = 0; i < r.contacts.size(); ++i) {
            const Contact &got = result.contacts[i];
            const Contact &want = r.contacts[i];
            EXPECT_EQ(got.name, want.name) << r.what;
            EXPECT_EQ(got.mobile, want.mobile) << r.what;
            EXPECT_EQ(got.landline, want.landline) << r.what;
            EXPECT_EQ(got.email, want.email) << r.what;
        }
    }
}

TEST(VCardReader, ABrokenFileGivesAProblemAndNoContacts)
{
    const struct {
        const char *what;
        QByteArray file;
        Problem problem;
        int line;
    } rows[] = {
        { "empty", "", Problem::NoCards, 0 },
        { "a picture", "\x89PNG\r\n\x1A\n\0\0\0", Problem::NoCards, 0 },
        { "cut short", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nBEGIN:VCARD\r\nFN:Ion\r\nEND:VCARD\r\n",
            Problem::UnendedCard, 7 },
        { "an end without its begin", "BEGIN:VCARD\nFN:Ana\nEND:VCARD\nEND:VCARD\n", Problem::StrayEnd, 4 },
        { "a line that is no property",
            "BEGIN:VCARD\nFN:Ana\nEND:VCARD\nBEGIN:VCARD\nthis is no vcard\nEND:VCARD\n", Problem::BadLine,
            5 },
    };
    for (const auto &r : rows) {
        const VCardReader::Result result = VCardReader::read(r.file);
        EXPECT_EQ(result.problem, r.problem) << r.what;
        EXPECT_EQ(result.problemLine, r.line) << r.what;
        EXPECT_TRUE(result.contacts.isEmpty()) << r.what;
    }
}
