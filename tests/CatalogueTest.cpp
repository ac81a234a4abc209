/*
 * Tests Catalogue, which translates English interface text through a sectioned language file
 * written into a temporary directory. The cases cover keys matched regardless of case with the
 * first duplicate kept, and text with no entry falling back to the key. They also check that
 * English, a language with no section and an empty name all fall back, that edits show at the next
 * lookup, and that the embedded catalogue has the expected sections and encoding.
 */
#include "app/Catalogue.h"
#include "app/EmbeddedFiles.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each line ends in CRLF, like the shipped catalogue's lines. The lowercase "welcome!" key
        // checks that a later entry differing only in case cannot replace the earlier one.
        dir.write(QStringLiteral("kestreltv.lng"),
                  "[Romanian]\r\n"
                  "Welcome!=Bine ati venit!\r\n"
                  "welcome!=ignored, the first entry wins\r\n"
                  "Recording=Inregistrare\r\n"
                  "[French]\r\n"
                  "Recording=Enregistrement\r\n");
    }
    TempDir dir;
    // Members are initialised in the fixture's constructor, before SetUp writes the file. So these
    // lookups only pass if the file is read when a lookup happens, not when the Catalogue is
    // built.
    Catalogue catalogue{dir.file(QStringLiteral("kestreltv.lng"))};
};

} // namespace

TEST_F(CatalogueTest, LooksUpWithoutRegardToCaseAndTheFirstEntryWins)
{
    catalogue.setLanguage(QStringLiteral("Romanian"));
    EXPECT_EQ(catalogue.GetLang(QStringLiteral("Welcome!")), QStringLiteral("Bine ati venit!"));
    EXPECT_EQ(catalogue.GetLang(QStringLiteral("WELCOME!")), QStringLiteral("Bine ati venit!"));
    EXPECT_EQ(catalogue.GetLang(QStringLiteral("Not in the file...")), QStringLiteral("Not in the file..."));
}

TEST_F(CatalogueTest, LanguagesWithoutASectionAndEnglishShowTheEnglishText)
{
    // All three names must give back the key unchanged, including the empty one.
    for (const char *language : {"English", "Portuguese", ""}) {
        catalogue.setLanguage(QString::fromLatin1(language));
        EXPECT_EQ(catalogue.GetLang(QStringLiteral("Recording")), QStringLiteral("Recording")) << language;
    }
    // The language name is matched regardless of case, so "french" selects the [French] section.
    catalogue.setLanguage(QStringLiteral("french"));
    EXPECT_EQ(catalogue.GetLang(QStringLiteral("Recording")), QStringLiteral("Enregistrement"));
}

TEST_F(CatalogueTest, EditsShowAtTheNextLookupAndADeletedFileGivesEnglish)
{
    catalogue.setLanguage(QStringLiteral("Romanian"));
    EXPECT_EQ(catalogue.GetLang(QStringLiteral("Recording")), QStringLiteral("Inregistrare"));

    // Same size, same second: only the file's new identity or time tells.
    dir.write(QStringLiteral("kestreltv.lng.new"),
              "[Romanian]\r\nWelcome!=Bine ati venit?\r\nwelcome!=ignored, the first entry wins\r\n"
              "Recording=INREGISTRARE\r\n");
    // Removing and then renaming puts a new file at the same path instead of rewriting the old one
    // in place.
    QFile::remove(dir.file(QStringLiteral("kestreltv.lng")));
    QFile::rename(dir.file(QStringLiteral("kestreltv.lng.new")), dir.file(QStringLiteral("kestreltv.lng")));
    EXPECT_EQ(catalogue.GetLang(QStringLiteral("Recording")), QStringLiteral("INREGISTRARE"));

    QFile::remove(dir.file(QStringLiteral("kestreltv.lng")));
    // Once the file is gone, the lookup gives back the English key and not the earlier
    // translation.
    EXPECT_EQ(catalogue.GetLang(QStringLiteral("Recording")), QStringLiteral("Recording"));
}

TEST(ShippedCatalogue, HasTheRomanianAndFrenchSections)
{
    TempDir dir;
    dir.write(QStringLiteral("kestreltv.lng"), EmbeddedFiles::contents(QStringLiteral("lang")));
    Catalogue catalogue(dir.file(QStringLiteral("kestreltv.lng")));
    const struct
    {
        const char *language, *english, *translated;
    } rows[] = {
        {"Romanian", "Recording", "Inregistrare"},
        {"Romanian", "Channels", "Canale"},
        {"Romanian", "connecting...", "se conecteaza..."},
        {"French", "Recording", "Enregistrement"},
        {"French", "Channels", "Chaines"},
        {"French", "connecting...", "on se connecte..."},
    };
    for (const auto &row : rows) {
        catalogue.setLanguage(QString::fromLatin1(row.language));
        EXPECT_EQ(catalogue.GetLang(QString::fromLatin1(row.english)), QString::fromLatin1(row.translated));
    }
    const QByteArray bytes = EmbeddedFiles::contents(QStringLiteral("lang"));
    // ASSERT stops at the first non-ASCII byte, so a bad file fails once and not once per byte.
    for (const char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "the catalogue is plain ASCII";
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "every line ends with CRLF";
}
