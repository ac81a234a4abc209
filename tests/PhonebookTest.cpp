/*
 * Checks CallHistory and Phonebook against files in a temporary directory. CallHistory writes its
 * whole list to disk at every change, each line holding a stamp in the given locale and a number,
 * with a duration added later and all parts joined by " - ". numberOf reads the number back.
 * Phonebook keeps names in a list file and one section per contact in an ini file, reads the names
 * back sorted ignoring case and refuses names that would clash or break the sections. It removes
 * the sections of renamed or deleted contacts so new ones start empty, and import reports the
 * names it did not add.
 */
#include "phone/Phonebook.h"

#include "phone/CallHistory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {
// US English gives the stamp form that the expected file bytes are written in.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
// A fixed dial moment, so every stamp is known in advance.
const QDateTime kDialled(QDate(2026, 12, 24), QTime(20, 5, 9));

QString lst()
{
    return QStringLiteral("phonebook.lst");
}
QString ini()
{
    return QStringLiteral("phonebook.ini");
}
} // namespace

TEST(CallHistory, LinesReachTheFileAtEveryChange)
{
    TempDir dir;
    CallHistory history(dir.file(QStringLiteral("history.txt")));
    // Loading before the file exists gives an empty list.
    history.load();
    EXPECT_TRUE(history.lines().isEmpty());

    // No Save Settings in between: a crash after any step keeps the paid call.
    const int first = history.addCall(kDialled, QStringLiteral("0040721000000"), kUs);
    // Each line ends in CRLF.
    EXPECT_EQ(dir.read(QStringLiteral("history.txt")), QByteArray("12/24/26 8:05:09 PM - 0040721000000\r\n"));
    // A line break inside the number becomes a blank, so one call stays one line.
    history.addCall(kDialled.addSecs(600), QStringLiteral("0040212\n000"), kUs);
    // completeCall adds the duration to the line at the index addCall returned; 125 seconds reads
    // 02:05.
    history.completeCall(first, CallHistory::duration(125));
    EXPECT_EQ(dir.read(QStringLiteral("history.txt")),
        QByteArray("12/24/26 8:05:09 PM - 0040721000000 - 02:05\r\n"
                   "12/24/26 8:15:09 PM - 0040212 000\r\n"));

    CallHistory again(dir.file(QStringLiteral("history.txt")));
    again.load();
    EXPECT_EQ(again.lines(), history.lines());

    // clear empties the file as well as the list.
    again.clear();
    EXPECT_EQ(dir.read(QStringLiteral("history.txt")), QByteArray());
}

TEST(CallHistory, UseNumberTakesTheNumberOfALine)
{
    // numberOf takes the text after the first " - " up to the next blank or the end, so "00 40
    // 721" gives "00". A line without " - " has no number.
    const struct {
        const char *line;
        const char *number; // nullptr: nothing to use
    } rows[] = {
        { "12/24/26 8:05:09 PM - 0040721000000 - 02:05", "0040721000000" },
        { "12/24/26 8:05:09 PM - 0040721000000", "0040721000000" },
        { "24.12.2026 20:05:09 - 00 40 721", "00" },
        { "12/24/26 8:05:09 PM - ", "" },
        { "12/24/26 8:05:09 PM 0040721000000", nullptr },
        { "", nullptr },
    };
    for (const auto &r : rows) {
        const auto number = CallHistory::numberOf(QString::fromLatin1(r.line));
        ASSERT_EQ(number.has_value(), r.number != nullptr) << r.line;
        if (number)
            EXPECT_EQ(*number, QString::fromLatin1(r.number)) << r.line;
    }
    // Whatever the locale, the stamp holds no " - " for Use Number to stop at.
    for (const QLocale &locale : { kUs, QLocale(QLocale::German, QLocale::Germany),
             QLocale(QLocale::Romanian), QLocale(QLocale::French, QLocale::France), QLocale::c() }) {
        const QString line = CallHistory::stamp(kDialled, locale) + QStringLiteral(" - 0040721 - 01:00");
        EXPECT_EQ(CallHistory::numberOf(line), QStringLiteral("0040721")) << line.toStdString();
    }
    // duration writes seconds as two-digit minutes and seconds; 3599 is 59:59.
    EXPECT_EQ(CallHistory::duration(0), QStringLiteral("00:00"));
    EXPECT_EQ(CallHistory::duration(3599), QStringLiteral("59:59"));
}

TEST(Phonebook, FilesHoldTheListAndOneSectionPerContact)
{
    TempDir dir;
    // The list file's names come back sorted ignoring case, details are looked up ignoring case,
    // and a name without a section gets empty details.
    dir.write(lst(), "Maria\r\nion\r\n");
    dir.write(
        ini(), "[Maria]\r\nmobile=0040722000000\r\nlandline=0040213000000\r\nemail=maria@example.ro\r\n");
    Phonebook book(dir.file(lst()), dir.file(ini()));
    book.load();
    EXPECT_EQ(book.names(), QStringList({ QStringLiteral("ion"), QStringLiteral("Maria") }));
    EXPECT_EQ(book.details(QStringLiteral("maria")),
        (Phonebook::Details { QStringLiteral("0040722000000"), QStringLiteral("0040213000000"),
            QStringLiteral("maria@example.ro") }));
    EXPECT_EQ(book.details(QStringLiteral("ion")), Phonebook::Details());

    // New three times: "New Contact", "New Contact2", "New Contact3"; the list is on disk at once.
    for (int i = 0; i < 3; ++i)
        book.addNew(QStringLiteral("New Contact"));
    // A taken name gets the next free number appended, starting at 2.
    EXPECT_EQ(dir.read(lst()), QByteArray("ion\r\nMaria\r\nNew Contact\r\nNew Contact2\r\nNew Contact3\r\n"));

    // saveContact reports the saved name's new position through its last argument, since a rename
    // can move it in the sorted list.
    int index = -1;
    ASSERT_EQ(book.saveContact(book.indexOf(QStringLiteral("ion")), QStringLiteral("Ion"),
                  { QStringLiteral("0040723000000"), QString(), QStringLiteral("ion@example.ro") }, &index),
        Phonebook::Refusal::None);
    EXPECT_EQ(book.names().at(index), QStringLiteral("Ion"));
    // The contact's section moves to the new name, with empty fields written out as empty values.
    EXPECT_EQ(dir.read(ini()),
        QByteArray("[Maria]\r\nmobile=0040722000000\r\nlandline=0040213000000\r\nemail=maria@example.ro\r\n"
                   "[Ion]\r\nmobile=0040723000000\r\nlandline=\r\nemail=ion@example.ro\r\n"));

    // Search: the first name holding the text, ignoring case; an empty text finds nothing.
    EXPECT_EQ(book.search(QStringLiteral("AR")), book.indexOf(QStringLiteral("Maria")));
    EXPECT_EQ(book.search(QStringLiteral("contact3")), book.indexOf(QStringLiteral("New Contact3")));
    EXPECT_EQ(book.search(QString()), -1);
    EXPECT_EQ(book.search(QStringLiteral("zz")), -1);
}

TEST(Phonebook, RenamedAndDeletedContactsLeaveNoDetails)
{
    TempDir dir;
    Phonebook book(dir.file(lst()), dir.file(ini()));
    book.load();
    int index = book.addNew(QStringLiteral("New Contact"));
    ASSERT_EQ(
        book.saveContact(index, QStringLiteral("New Contact"), { QStringLiteral("0040724000000"), {}, {} }),
        Phonebook::Refusal::None);
    ASSERT_EQ(book.saveContact(index, QStringLiteral("Ana"),
                  { QStringLiteral("0040724000000"), QString(), QStringLiteral("ana@example.ro") }, &index),
        Phonebook::Refusal::None);
    // The renamed "New Contact" is gone from the file, so the next new contact starts empty.
    EXPECT_FALSE(dir.read(ini()).contains("[New Contact]"));
    // The fresh contact takes the plain name again, because the earlier one was renamed away from
    // it.
    const int fresh = book.addNew(QStringLiteral("New Contact"));
    EXPECT_EQ(book.names().at(fresh), QStringLiteral("New Contact"));
    EXPECT_EQ(book.details(QStringLiteral("New Contact")), Phonebook::Details());

    // remove drops the contact's name from the list file and its whole section from the ini file.
    ASSERT_TRUE(book.remove(book.indexOf(QStringLiteral("Ana"))));
    EXPECT_FALSE(dir.read(ini()).contains("Ana"));
    EXPECT_FALSE(dir.read(ini()).contains("0040724000000"));
    EXPECT_EQ(dir.read(lst()), QByteArray("New Contact\r\n"));

    // A contact added again under a deleted name does not get the old number back.
    index = book.addNew(QStringLiteral("Ana"));
    EXPECT_EQ(book.details(QStringLiteral("Ana")), Phonebook::Details());

    // Files of older versions kept stale sections: a new contact does not inherit one.
    TempDir old;
    old.write(ini(), "[New Contact]\r\nmobile=0040725000000\r\n");
    Phonebook oldBook(old.file(lst()), old.file(ini()));
    oldBook.load();
    // The section left without a list entry is removed from the file, not given to the new
    // contact.
    oldBook.addNew(QStringLiteral("New Contact"));
    EXPECT_EQ(oldBook.details(QStringLiteral("New Contact")), Phonebook::Details());
    EXPECT_FALSE(old.read(ini()).contains("0040725000000"));
}

TEST(Phonebook, NamesThatWouldShareASectionOrBreakTheFilesAreRefused)
{
    TempDir dir;
    dir.write(lst(), "Ana\r\nIon\r\n");
    dir.write(ini(), "[Ana]\r\nmobile=0040724000000\r\n[Ion]\r\nmobile=0040723000000\r\n");
    const QByteArray listBefore = dir.read(lst());
    const QByteArray detailsBefore = dir.read(ini());
    Phonebook book(dir.file(lst()), dir.file(ini()));
    book.load();
    const int ion = book.indexOf(QStringLiteral("Ion"));

    // A name is refused if it equals another contact's name ignoring case and outer blanks, is
    // empty or only blanks, or holds a bracket, '=', a line break or a tab.
    const struct {
        const char *name;
        Phonebook::Refusal refusal;
    } rows[] = {
        { "Ana", Phonebook::Refusal::NameTaken },
        { "aNA", Phonebook::Refusal::NameTaken }, // sections compare ignoring case
        { " Ana ", Phonebook::Refusal::NameTaken },
        { "", Phonebook::Refusal::EmptyName },
        { "   ", Phonebook::Refusal::EmptyName },
        { "Ion]\r\nmobile=0040999", Phonebook::Refusal::BadName },
        { "[Ana", Phonebook::Refusal::BadName },
        { "Ana]x", Phonebook::Refusal::BadName },
        { "a=b", Phonebook::Refusal::BadName },
        { "Ion\nPop", Phonebook::Refusal::BadName },
        { "Ion\tPop", Phonebook::Refusal::BadName },
    };
    for (const auto &r : rows) {
        EXPECT_EQ(
            book.saveContact(ion, QString::fromLatin1(r.name), { QStringLiteral("1"), {}, {} }), r.refusal)
            << r.name;
    }
    // Nothing refused reached the files.
    EXPECT_EQ(dir.read(lst()), listBefore);
    EXPECT_EQ(dir.read(ini()), detailsBefore);
    EXPECT_EQ(book.details(QStringLiteral("Ana")).mobile, QStringLiteral("0040724000000"));
    // Saving a contact under its own name with another letter case is a rename of itself.
    EXPECT_EQ(book.saveContact(ion, QStringLiteral("ION"), {}), Phonebook::Refusal::None);
    // An index of -1 means no contact is selected, which is checked before the name.
    EXPECT_EQ(book.saveContact(-1, QStringLiteral("X"), {}), Phonebook::Refusal::NoSelection);
}

TEST(Phonebook, ImportAddsOnlyNewNamesItCanHold)
{
    TempDir dir;
    dir.write(lst(), "Ana\r\n");
    dir.write(ini(), "[Ana]\r\nmobile=0040724000000\r\n");
    Phonebook book(dir.file(lst()), dir.file(ini()));
    book.load();
    // Names already present ignoring case, including one repeated within the same import, come
    // back as already there. A name with brackets is refused, so only Radu is added and only its
    // section is appended.
    const QVector<VCardReader::Contact> cards = {
        { QStringLiteral("ANA"), QStringLiteral("0040799999999"), {}, {} },
        { QStringLiteral("Radu"), QStringLiteral("0040726000000"), QStringLiteral("0040214000000"),
            QStringLiteral("radu@example.ro") },
        { QStringLiteral("radu"), QStringLiteral("0040788888888"), {}, {} },
        { QStringLiteral("[Boss]"), QStringLiteral("0040727000000"), {}, {} },
    };
    const Phonebook::ImportResult result = book.importContacts(cards);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.alreadyThere, QStringList({ QStringLiteral("ANA"), QStringLiteral("radu") }));
    EXPECT_EQ(result.refusedNames, QStringList({ QStringLiteral("[Boss]") }));
    EXPECT_EQ(dir.read(lst()), QByteArray("Ana\r\nRadu\r\n"));
    EXPECT_EQ(dir.read(ini()),
        QByteArray("[Ana]\r\nmobile=0040724000000\r\n"
                   "[Radu]\r\nmobile=0040726000000\r\nlandline=0040214000000\r\n"
                   "email=radu@example.ro\r\n"));
}
