#include "support/TempDir.h"
#include "tv/ChannelFilter.h"
#include "tv/Favourites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(ChannelFilterTest, TheTextAndTheFavouritesToggleNarrowOnlyTheChannels)
{
    Favourites favourites;
    favourites.add(QStringLiteral("ro_News*")); // remembered without the credits mark
    favourites.add(QStringLiteral("Sport"));

    struct Case
    {
        const char *caption;
        const char *text;
        bool favouritesOnly;
        bool shown;
    };
    const Case cases[] = {
        {"Kestrel News", "", false, true},
        {"Kestrel News", "news", false, true},    // any case, anywhere in the caption
        {"Kestrel News", "  NEWS ", false, true}, // spaces around the text do not count
        {"Kestrel News", "sport", false, false},
        {"ro_News", "ro_", false, true},          // the region prefix is part of the caption
        {"ro_News", "", true, true},              // favourite although marked then unmarked
        {"ro_News*", "", true, true},             // and while marked
        {"Kestrel News", "", true, false},
        {"Sport*", "spo", true, true},
        {"Sport", "news", true, false},           // both conditions hold at once
        {"News*", "*", false, false},             // the credits mark is no part of the name
        {"@Now on Kestrel TV", "zzz", true, true}, // the now-on entry always stays
        {"Video on Demand>", "zzz", false, true},  // and the catalogue entry
        {"Video Mall>", "", true, true},
    };
    for (const Case &c : cases) {
        ChannelFilter filter{QString::fromUtf8(c.text), c.favouritesOnly};
        EXPECT_EQ(filter.shows(QString::fromUtf8(c.caption), favourites), c.shown)
            << c.caption << " / \"" << c.text << "\" / favourites only " << c.favouritesOnly;
    }
    EXPECT_FALSE((ChannelFilter{QStringLiteral("  "), false}.isActive()));
    EXPECT_TRUE((ChannelFilter{QString(), true}.isActive()));
}

TEST(ChannelFilterTest, FavouritesAreKeptPerAccountInAFileThatNoUserNameLeaves)
{
    TempDir data;
    const QString path = Favourites::fileFor(data.path(), QStringLiteral("Velmar"), QStringLiteral("ana"));
    Favourites mine;
    mine.load(path); // no file yet: none
    EXPECT_TRUE(mine.isEmpty());
    mine.add(QStringLiteral("Kestrel News*"));
    mine.add(QStringLiteral("Sport"));
    mine.add(QStringLiteral("Kestrel News"));
    mine.remove(QStringLiteral("Sport*"));
    ASSERT_TRUE(mine.save());

    Favourites again;
    again.load(path);
    EXPECT_EQ(again.names(), QStringList{QStringLiteral("Kestrel News")});
    // Another account and another network have lists of their own.
    Favourites other;
    other.load(Favourites::fileFor(data.path(), QStringLiteral("velmar"), QStringLiteral("bob")));
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(Favourites::fileFor(data.path(), QStringLiteral("VELMAR"), QStringLiteral("ana")), path);

    for (const char *user : {"../../escape", "..", ".", "a/b", ""}) {
        const QString file = Favourites::fileFor(data.path(), QStringLiteral("velmar"), QString::fromUtf8(user));
        const QString clean = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        EXPECT_TRUE(clean.startsWith(QDir::cleanPath(data.path()) + QStringLiteral("/favourites/velmar/")))
            << user << " -> " << clean.toStdString();
        Favourites f;
        f.load(file);
        f.add(QStringLiteral("X"));
        EXPECT_TRUE(f.save()) << user;
    }
    EXPECT_FALSE(QFile::exists(QDir(data.path()).filePath(QStringLiteral("escape.txt"))));
}
