/*
 * Tests how the text answers of a session are read: the login answer with its channels, role
 * header and catalogue, and the provider, credits and definition answers. It also covers how
 * ChannelList turns a login answer plus options into sorted captions, pickers and a catalogue
 * menu. ChannelList::build() takes a parsed LoginAnswer; UpdateChannels() then applies a credits
 * channel list to the built entries. Options choose the network, the adult switches, a leading
 * caption and a thumbnail check, and each of them changes what the list shows. The last tests feed
 * answers of ten million characters to show that parsing keeps up.
 */
#include "protocol/LoginAnswer.h"
#include "protocol/ProviderRecommend.h"
#include "protocol/SessionAnswers.h"
#include "tv/ChannelList.h"

#include <gtest/gtest.h>

namespace {

// Defaults the network when the caller gave none, so lists are built as for the plain network
// unless a test picks another.
ChannelList buildList(const QString &answer, ChannelList::Options options = {})
{
    if (options.network.isEmpty())
        options.network = QStringLiteral("velmar");
    ChannelList list;
    list.build(LoginAnswer::parse(answer), options);
    return list;
}

// Collects each title's caption in order and, when a list is passed, each title's tag alongside.
QStringList titlesOf(const CatalogueMenu::Category &category, QList<int> *tags = nullptr)
{
    QStringList titles;
    for (const auto &item : category.titles) {
        titles.append(item.caption);
        if (tags)
            tags->append(item.tag);
    }
    return titles;
}

} // namespace

TEST(LoginAnswer, ChannelsRoleAndCatalogue)
{
    // Channels are the comma-separated fields. The tail after the last comma, starting with @, is
    // the role header followed by catalogue entries ended by ;, each split at _ into category and
    // title. The A header here marks an administrator.
    const LoginAnswer answer = LoginAnswer::parse(u"a,b,XXX c,@A00cat_one;cat_two;");
    EXPECT_EQ(answer.channels, (QStringList{"a", "b", "XXX c"}));
    EXPECT_TRUE(answer.isAdministrator());
    ASSERT_EQ(answer.catalogue.size(), 2);
    EXPECT_EQ(answer.catalogue[1].category, QStringLiteral("cat"));
    EXPECT_EQ(answer.catalogue[1].title, QStringLiteral("two"));

    // None of these rows has an administrator header, so isAdministrator() stays false even where
    // a header is present.
    const struct
    {
        const char16_t *text;
        QStringList channels;
        bool role;
        qsizetype entries;
    } rows[] = {
        {u"", {}, false, 0},
        {u"a,,b,", {"a", "b"}, false, 0},           // an empty field is skipped
        {u"a,b,tail without role", {"a", "b"}, false, 0},
        {u"no commas at all", {}, false, 0},
        {u"a,@", {"a"}, true, 0},                   // a truncated header
        {u"a,@B12x_y", {"a"}, true, 0},             // no ";": no entry
        {u"a,@B12noscore;", {"a"}, true, 1},        // no "_": empty category
        {u"a,@B12x;y_z", {"a"}, true, 1},           // "_" past the last ";": one entry, empty title
    };
    for (const auto &row : rows) {
        const LoginAnswer parsed = LoginAnswer::parse(row.text);
        EXPECT_EQ(parsed.channels, row.channels) << QString::fromUtf16(row.text).toStdString();
        EXPECT_EQ(parsed.hasRoleHeader, row.role) << QString::fromUtf16(row.text).toStdString();
        EXPECT_EQ(parsed.catalogue.size(), row.entries) << QString::fromUtf16(row.text).toStdString();
        EXPECT_FALSE(parsed.isAdministrator());
    }
}

TEST(ChannelList, BuildsTheListThePickersAndTheCatalogue)
{
    ChannelList::Options options;
    options.showAdultChannels = false;
    // With adult channels hidden, XXX c drops out, and the catalogue shows as one entry with a
    // trailing >.
    const ChannelList list = buildList(QStringLiteral("a,b,XXX c,@A00cat_one;cat_two;"), options);
    EXPECT_EQ(list.captions(), (QStringList{"a", "b", "Video on Demand>"}));
    EXPECT_TRUE(list.isAdministrator());
    ASSERT_EQ(list.catalogue().categories.size(), 1);
    QList<int> tags;
    EXPECT_EQ(titlesOf(list.catalogue().categories[0], &tags), (QStringList{"one", "two"}));
    // Catalogue titles are tagged from 1 in answer order.
    EXPECT_EQ(tags, (QList<int>{1, 2}));
    EXPECT_EQ(list.catalogue().caption, QStringLiteral("Video on Demand"));
    // The pickers hold the channel entries only; the recording picker adds "Go Live".
    EXPECT_EQ(list.recordingPicker(), (QStringList{"a", "b", "Go Live"}));
    EXPECT_EQ(list.rerunPicker(), (QStringList{"a", "b"}));
    // Each channel is followed by its @R form, then each catalogue title comes prefixed with _.
    EXPECT_EQ(list.reportingPicker(), (QStringList{"a", "a@R", "b", "b@R", "_one", "_two"}));
    EXPECT_EQ(list.catalogueInfo(), (QStringList{"cat - one", "cat - two"}));
}

TEST(ChannelList, AdultSwitchesAndSorting)
{
    const QString answer = QStringLiteral("B,A,XXX Night,");
    // Captions are sorted, so B,A becomes A,B; XXX channels show unless hidden.
    EXPECT_EQ(buildList(answer).captions(), (QStringList{"A", "B", "XXX Night"}));
    ChannelList::Options hidden;
    hidden.showAdultChannels = false;
    EXPECT_EQ(buildList(answer, hidden).captions(), (QStringList{"A", "B"}));

    // Both Movies titles group under one category. The Adult category keeps its place but, by
    // default, shows an enabling caption and no titles.
    const ChannelList list = buildList(QStringLiteral("x,@A12Movies_Alpha;Movies_Beta;Adult_Gamma;"));
    ASSERT_EQ(list.catalogue().categories.size(), 2);
    EXPECT_EQ(list.catalogue().categories[0].caption, QStringLiteral("Movies"));
    EXPECT_EQ(titlesOf(list.catalogue().categories[0]), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(list.catalogue().categories[1].caption, QStringLiteral("Enable Adult Content"));
    EXPECT_TRUE(list.catalogue().categories[1].titles.isEmpty());

    ChannelList::Options adult;
    adult.showAdultCatalogue = true;
    // With showAdultCatalogue on, that category keeps its own name.
    EXPECT_EQ(buildList(QStringLiteral("x,@A12Adult_Gamma;"), adult).catalogue().categories[0].caption,
              QStringLiteral("Adult"));
}

TEST(ChannelList, TheCatalogueEntryDependsOnTheRoleHeaderAndTheNetwork)
{
    // The catalogue entry's caption depends on the network: the plain one and its _edu variant
    // each have their own, and the third network gets none even with a header.
    const struct
    {
        const char *network;
        const char *answer;
        const char *entry; // "" when none
    } rows[] = {
        {"velmar", "a,b,", ""},                  // no "@" in the tail: no catalogue
        {"velmar", "a,@U00m_t;", "Video on Demand>"},
        {"velmar_edu", "a,@U00m_t;", "Video Mall>"},
        {"zelcom", "a,@U00m_t;", ""},
    };
    for (const auto &row : rows) {
        ChannelList::Options options;
        options.network = QString::fromLatin1(row.network);
        const ChannelList list = buildList(QString::fromLatin1(row.answer), options);
        // For rows with an empty entry, contains of the empty string is false, since no caption is
        // empty.
        EXPECT_EQ(list.captions().contains(QString::fromLatin1(row.entry)), *row.entry != 0) << row.network;
        EXPECT_EQ(list.hasCatalogue(), *row.entry != 0) << row.network;
        EXPECT_FALSE(list.isAdministrator());
    }
    ChannelList::Options nowOn;
    nowOn.nowOnCaption = QStringLiteral("@Now on Kestrel TV");
    // nowOnCaption is put before the sorted channels.
    EXPECT_EQ(buildList(QStringLiteral("a,"), nowOn).captions().first(), QStringLiteral("@Now on Kestrel TV"));
}

TEST(ChannelList, ThumbnailsAndDownloads)
{
    ChannelList::Options options;
    options.hasThumbnail = [](const QString &name) { return name != u"News"; };
    const ChannelList list = buildList(QStringLiteral("Sport,News,Movies,"), options);
    // Pictures are numbered in answer order; the missing one gets the default and a download.
    const QVector<ChannelEntry> expected = {{"Movies", 2}, {"News", 0}, {"Sport", 1}};
    ASSERT_EQ(list.entries().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.entries()[i].caption, expected[i].caption);
        EXPECT_EQ(list.entries()[i].imageIndex, expected[i].imageIndex);
    }
    EXPECT_EQ(list.thumbnailDownloads(), QStringList{"News"});
}

TEST(ChannelList, CreditsMarkOrRemoveChannels)
{
    ChannelList list = buildList(QStringLiteral("A,B,C,"));
    // A credits list marks each listed channel with *; unlisted ones stay plain.
    list.UpdateChannels(QStringLiteral("A,B,"));
    EXPECT_EQ(list.captions(), (QStringList{"A*", "B*", "C"}));
    // "Go Live" stays last in the recording picker; the re-run picker has channels only.
    EXPECT_EQ(list.recordingPicker(), (QStringList{"A*", "B*", "C", "Go Live"}));
    EXPECT_EQ(list.rerunPicker(), (QStringList{"A*", "B*", "C"}));
    // Text with no comma lists no channel, so every mark is cleared.
    list.UpdateChannels(QStringLiteral("ignored"));
    EXPECT_EQ(list.captions(), (QStringList{"A", "B", "C"}));

    ChannelList::Options sindor;
    sindor.network = QStringLiteral("sindor_edu");
    ChannelList edu = buildList(QStringLiteral("A,B,C,"), sindor);
    // On this _edu network listed channels are removed instead of marked, leaving only C.
    edu.UpdateChannels(QStringLiteral("A,B,"));
    EXPECT_EQ(edu.captions(), QStringList{"C"});
}

TEST(ChannelList, BareNames)
{
    // bareName drops the part before _, but a name with nothing after _ is kept whole.
    EXPECT_EQ(ChannelList::bareName(QStringLiteral("ro_News")), QStringLiteral("News"));
    EXPECT_EQ(ChannelList::bareName(QStringLiteral("News")), QStringLiteral("News"));
    EXPECT_EQ(ChannelList::bareName(QStringLiteral("a_")), QStringLiteral("a_"));
}

TEST(SessionAnswers, ProvidersCreditsAndDefinitions)
{
    // The caller address comes before _, then a two-digit count. Each provider is two characters,
    // its name, and then |-ended name, prefixes and hint fields.
    ProviderAnswer isp = ProviderAnswer::parse(u"10.20.30.40_02xxRDS|10.20.|fast|yyUPC|89.|cable|");
    EXPECT_EQ(isp.callerAddress, QStringLiteral("10.20.30.40"));
    ASSERT_EQ(isp.providers.size(), 2);
    EXPECT_EQ(isp.providers[0].name, QStringLiteral("RDS"));
    EXPECT_EQ(isp.providers[1].prefixes, QStringLiteral("89."));
    EXPECT_EQ(isp.providers[1].hint, QStringLiteral("cable"));
    // A count of 00 and text without _ both give no providers.
    EXPECT_TRUE(ProviderAnswer::parse(u"1.2.3.4_00").providers.isEmpty());
    EXPECT_TRUE(ProviderAnswer::parse(u"no underscore").providers.isEmpty());
    EXPECT_EQ(ProviderAnswer::parse(u"1.2.3.4_01xxOnly|").providers[0].prefixes, QString()); // missing "|"

    // Ninety-nine providers are announced and sent; announced keeps 99 while providers stops at
    // kMaxProviders.
    QString many = QStringLiteral("1.2.3.4_99");
    for (int i = 0; i < 99; ++i)
        many += QStringLiteral("xxP%1|1.|h|").arg(i);
    const ProviderAnswer capped = ProviderAnswer::parse(many);
    EXPECT_EQ(capped.announced, 99);
    EXPECT_EQ(capped.providers.size(), ProviderAnswer::kMaxProviders);

    // Credits text without a comma is only a balance. With commas, the first field is the balance
    // and the rest, trailing comma included, is the channel list that UpdateChannels takes.
    const CreditsAnswer balanceOnly = CreditsAnswer::parse(QStringLiteral("12.50"));
    EXPECT_EQ(balanceOnly.balance, QStringLiteral("12.50"));
    EXPECT_FALSE(balanceOnly.hasChannelList);
    const CreditsAnswer withList = CreditsAnswer::parse(QStringLiteral("3,A,B,"));
    EXPECT_EQ(withList.balance, QStringLiteral("3"));
    EXPECT_EQ(withList.channelList, QStringLiteral("A,B,"));

    // Three |-separated comma lists, in the order low, standard, high; a missing part gives an
    // empty list.
    const DefinitionLists definitions = DefinitionLists::parse(u"a,b,|c,|d,e");
    EXPECT_EQ(definitions.low, (QStringList{"a", "b"}));
    EXPECT_EQ(definitions.standard, QStringList{"c"});
    EXPECT_EQ(definitions.high, (QStringList{"d", "e"}));
    EXPECT_TRUE(DefinitionLists::parse(u"").low.isEmpty());
    EXPECT_TRUE(DefinitionLists::parse(u"a,").high.isEmpty());
}

TEST(ProviderRecommend, FiveSharedCharactersChooseAProvider)
{
    const ProviderAnswer isp = ProviderAnswer::parse(u"89.120.4.7_03xxFirst|10.1.|a|xxSecond|89.12|b|xxThird|89.1|c|");
    const QString server = QStringLiteral("http://velmar.kestreltv.example");
    // Second's prefix shares five leading characters with the caller address, Third's only four
    // and First's none, so Second is chosen.
    EXPECT_EQ(ProviderRecommend::recommend(server, isp), QStringLiteral("Second")); // "89.12": 5 characters

    const ProviderAnswer four = ProviderAnswer::parse(u"89.120.4.7_01xxThird|89.1|c|");
    EXPECT_EQ(ProviderRecommend::recommend(server, four), QStringLiteral("@Random")); // "89.1": 4
    EXPECT_EQ(ProviderRecommend::recommend(server, ProviderAnswer::parse(u"1.2.3.4_00")), QStringLiteral("@Random"));
    // With this numeric server address the result is an empty string, not @Random.
    EXPECT_EQ(ProviderRecommend::recommend(QStringLiteral("http://127.0.0.1"), isp), QString());
}

TEST(SessionAnswers, HugeAnswersAreReadWhole)
{
    // 10 MB answers: a parser that deleted from the front again and again
    // would not finish within the test's time-out.
    QString channels;
    // Each field names the current length, and the loop stops once the text holds at least
    // 10*1024*1024 characters.
    while (channels.size() < 10 * 1024 * 1024)
        channels += QStringLiteral("Channel %1,").arg(channels.size());
    // After the header come the first 1000 characters with commas turned into ;, so the catalogue
    // is just as large in kind.
    const LoginAnswer login = LoginAnswer::parse(channels + QStringLiteral("@A00") + channels.left(1000).replace(u',', u';'));
    EXPECT_EQ(login.channels.size(), channels.count(u','));
    EXPECT_TRUE(login.isAdministrator());

    ChannelList list;
    list.build(login, {});
    // Every channel is in the credits text, so the first sorted entry is marked.
    list.UpdateChannels(channels);
    EXPECT_TRUE(list.entries().first().caption.endsWith(u'*'));

    // The same channel text fills the low and standard parts, and the third part is empty.
    const DefinitionLists definitions = DefinitionLists::parse(channels + u'|' + channels + u'|');
    EXPECT_EQ(definitions.standard.size(), login.channels.size());
    EXPECT_TRUE(definitions.high.isEmpty());
    // A count of 01 yields one provider, however long the rest of the text is.
    EXPECT_EQ(ProviderAnswer::parse(QStringLiteral("1.2.3.4_01xx") + channels).providers.size(), 1);
}

TEST(ChannelList, ThePopUpMenuOffersTheDefinitionsOfTheChannel)
{
    const QStringList high{"News"}, standard{"News", "Film"}, low{"Film"};
    // ro_News is looked up by its bare name News in each list; guide is on for any real channel
    // caption.
    const auto news = ChannelList::menuChoices(QStringLiteral("ro_News"), high, standard, low);
    EXPECT_TRUE(news.guide && news.high && news.standard && !news.low);
    const auto film = ChannelList::menuChoices(QStringLiteral("Film"), high, standard, low);
    EXPECT_TRUE(film.guide && !film.high && film.standard && film.low);
    // Captions that are not channels, including the empty one, offer no guide.
    for (const char *none : {"", "Video on Demand>", "Video Mall>", "@Now on Kestrel TV"})
        EXPECT_FALSE(ChannelList::menuChoices(QString::fromLatin1(none), high, standard, low).guide) << none;
}
