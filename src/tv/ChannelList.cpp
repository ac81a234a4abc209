/*
 * Turns one login answer into the sorted channel entries, then copies the channel captions into
 * the remote list, the pickers and the "Channels" menu before the catalogue and now-on entries are
 * added, so those copies hold channels only. UpdateChannels later marks with "*" the captions a
 * credits answer names, removes them on some networks, and refills the recording and rerun pickers
 * from the entries as they then are. build() must run first: it sets the network that
 * UpdateChannels checks. The static helpers judge a caption on its own.
 */
#include "ChannelList.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

bool captionLess(const ChannelEntry &a, const ChannelEntry &b)
{
    // Case-insensitive; "@" sorts before letters, so the now-on entry leads.
    return a.caption.compare(b.caption, Qt::CaseInsensitive) < 0;
}

} // namespace

QString ChannelList::bareName(const QString &caption)
{
    // Only a caption whose third character is "_" loses its first three: "ro_News" gives "News",
    // "News" and two-character captions stay as they are.
    return caption.size() >= 3 && caption[2] == u'_' ? caption.mid(3) : caption;
}

bool ChannelList::isCatalogueEntry(const QString &caption)
{
    return caption == kVideoOnDemandEntry || caption == kVideoMallEntry;
}

QStringList ChannelList::captions() const
{
    QStringList list;
    list.reserve(m_entries.size());
    for (const ChannelEntry &entry : m_entries)
        list.append(entry.caption);
    return list;
}

void ChannelList::sortEntries()
{
    // Stable, so captions equal apart from case keep the order the answer gave them.
    std::stable_sort(m_entries.begin(), m_entries.end(), captionLess);
}

void ChannelList::build(const LoginAnswer &answer, const Options &options)
{
    m_network = options.network;
    m_entries.clear();
    m_downloads.clear();
    m_reportingPicker.clear();
    m_catalogueInfo.clear();
    m_hasCatalogue = false;
    m_catalogue = {};

    // Picture numbers run from 1 over channels with a thumbnail, in answer order; the rest keep
    // picture 0 and are queued for download.
    int nextImage = 1;
    for (const QString &name : answer.channels) {
        // A case-sensitive "XXX" anywhere in the name hides the channel, and it is left out of the
        // reporting picker too.
        if (!options.showAdultChannels && name.contains(QStringLiteral("XXX")))
            continue;
        int image = 0;
        if (options.hasThumbnail && options.hasThumbnail(name))
            image = nextImage++;
        else
            m_downloads.append(name);
        m_entries.append({name, image});
        m_reportingPicker.append(name);
        // The reporting picker gets each channel twice, as itself and with "@R" appended.
        m_reportingPicker.append(name + QStringLiteral("@R"));
    }
    // Sorted before the copies below, so they follow the list's order.
    sortEntries();

    // The remote page, the pickers and the "Channels" submenu get the channel entries only.
    m_remoteChannels = captions();
    m_recordingPicker = m_remoteChannels;
    m_recordingPicker.append(kGoLive);
    m_rerunPicker = m_remoteChannels;
    m_channelsMenu = m_entries;

    // The role is that of the account this answer signed in, never one before it.
    m_administrator = answer.isAdministrator();
    if (answer.hasRoleHeader) {
        bool adultItemAdded = false;
        QHash<QString, qsizetype> categoryIndex;
        int tag = 0;
        for (const LoginAnswer::CatalogueEntry &entry : answer.catalogue) {
            // An adult category hidden by the options is never put in categoryIndex; the single
            // "Enable Adult Content" item stands for all of them, and the lookup below misses, so
            // their titles join no menu item and take no tag.
            if (!categoryIndex.contains(entry.category)) {
                if (entry.category.contains(QStringLiteral("Adult")) && !options.showAdultCatalogue) {
                    if (!adultItemAdded) {
                        adultItemAdded = true;
                        m_catalogue.categories.append({kEnableAdultContent, true, {}});
                        categoryIndex.insert(kEnableAdultContent, m_catalogue.categories.size() - 1);
                    }
                } else {
                    m_catalogue.categories.append({entry.category, false, {}});
                    categoryIndex.insert(entry.category, m_catalogue.categories.size() - 1);
                }
            }
            const auto found = categoryIndex.constFind(entry.category);
            if (found != categoryIndex.constEnd())
                m_catalogue.categories[*found].titles.append({entry.title, ++tag});
            // Every title, shown in the menu or not, is reported with a leading "_" and listed as
            // "category - title".
            m_reportingPicker.append(u'_' + entry.title);
            m_catalogueInfo.append(entry.category + QStringLiteral(" - ") + entry.title);
        }

        // The network "zelcom" gets the titles in the pickers but no catalogue entry; a name
        // containing "_edu" gives "Video Mall" with its add item.
        if (m_network != u"zelcom") {
            const bool edu = m_network.contains(QStringLiteral("_edu"));
            m_hasCatalogue = true;
            m_catalogue.caption = edu ? QStringLiteral("Video Mall") : QStringLiteral("Video on Demand");
            m_catalogue.hasAddItem = edu;
            m_entries.append({edu ? kVideoMallEntry : kVideoOnDemandEntry, 0});
        }
    }
    // Added after the copies, so only the entries and the filter see the now-on row.
    if (!options.nowOnCaption.isEmpty())
        m_entries.append({options.nowOnCaption, 0});
    // Re-sorted so the "@" entry leads and the catalogue entry takes its case-insensitive place.
    sortEntries();
}

void ChannelList::UpdateChannels(const QString &channelList)
{
    QSet<QString> named;
    const QStringList parts = channelList.split(u',');
    // "A,B," names A and B; "A,B" names only A.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) // the text after the last "," is no name
        named.insert(parts[i]);

    for (ChannelEntry &entry : m_entries) {
        // The old mark is dropped first, so a channel missing from this answer loses its "*".
        if (entry.caption.endsWith(u'*'))
            entry.caption.chop(1);
        if (named.contains(entry.caption))
            entry.caption += u'*';
    }
    if (m_network.contains(QStringLiteral("sindor_"))) {
        // These networks list only what the account may watch: named channels
        // (and empty captions) leave the list.
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [](const ChannelEntry &entry) {
                                           return entry.caption.isEmpty() || entry.caption.contains(u'*');
                                       }),
                        m_entries.end());
    }
    refillPickersAfterCredits();
}

void ChannelList::refillPickersAfterCredits()
{
    // Unlike build(), this takes every entry except kVideoMallEntry, so the now-on row, "Video on
    // Demand>" and any "*" marks reach both pickers.
    m_recordingPicker.clear();
    for (const ChannelEntry &entry : m_entries) {
        if (entry.caption != kVideoMallEntry)
            m_recordingPicker.append(entry.caption);
    }
    m_rerunPicker = m_recordingPicker;
    // "Go Live" stays the recording picker's last entry: every sign-in's credits
    // answer comes here, and without it a watched broadcast could never be recorded.
    m_recordingPicker.append(kGoLive);
}

ChannelList::MenuChoices ChannelList::menuChoices(const QString &caption, const QStringList &high,
                                                  const QStringList &standard, const QStringList &low)
{
    MenuChoices choices;
    // Empty, catalogue and "@" entries get no menu items at all.
    if (caption.isEmpty() || isCatalogueEntry(caption) || caption.startsWith(u'@'))
        return choices;
    choices.guide = true;
    // The definition lists hold bare names, so the region prefix is dropped before the lookups.
    const QString name = bareName(caption);
    choices.high = high.contains(name);
    choices.standard = standard.contains(name);
    choices.low = low.contains(name);
    return choices;
}
