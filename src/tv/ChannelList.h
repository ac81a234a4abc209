#pragma once

#include "protocol/LoginAnswer.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// One row of the channel list: the caption is the channel's identity
// everywhere; it may end with the mark "*" after a credits answer.
struct ChannelEntry
{
    QString caption;
    int imageIndex = 0; // 0 is the default picture
};

// The catalogue pop-up menu built from the login answer.
struct CatalogueMenu
{
    struct Item
    {
        QString caption;
        int tag = 0; // running number over the build's titles, from 1
    };
    struct Category
    {
        QString caption;            // a category, or "Enable Adult Content"
        bool enablesAdult = false;  // the item that stands for hidden adult categories
        QVector<Item> titles;
    };
    QString caption; // "Video Mall" or "Video on Demand"
    QVector<Category> categories;
    bool hasAddItem = false; // education networks let users add clips
};

// The channel list and everything filled from it, built from one login
// answer. No widget is involved; the main window shows what this holds.
class ChannelList
{
public:
    struct Options
    {
        QString network;          // lower-case network name
        bool showAdultChannels = true;  // "showxc"
        bool showAdultCatalogue = false; // "showxv"
        QString nowOnCaption;     // "@" + the translated now-on text; empty in editions without it
        // True when the channel's own thumbnail exists and loads.
        std::function<bool(const QString &name)> hasThumbnail;
    };

    static inline const QString kVideoOnDemandEntry = QStringLiteral("Video on Demand>");
    static inline const QString kVideoMallEntry = QStringLiteral("Video Mall>");
    static inline const QString kGoLive = QStringLiteral("Go Live");
    static inline const QString kEnableAdultContent = QStringLiteral("Enable Adult Content");

    void build(const LoginAnswer &answer, const Options &options);
    // Marks with "*" the channels named in a credits answer's channel list
    // (removes them on networks whose name contains "sindor_").
    void UpdateChannels(const QString &channelList);

    const QVector<ChannelEntry> &entries() const { return m_entries; }
    QStringList captions() const;
    const QStringList &thumbnailDownloads() const { return m_downloads; }

    // Role: known only when the answer had a role header.
    bool isAdministrator() const { return m_administrator; }

    bool hasCatalogue() const { return m_hasCatalogue; }
    const CatalogueMenu &catalogue() const { return m_catalogue; }
    // Catalogue sub-item: is its category the adult one?
    static bool isAdultCategory(const QString &category) { return category == u"Adult"; }

    // Pickers filled from the list.
    const QStringList &recordingPicker() const { return m_recordingPicker; }
    const QStringList &rerunPicker() const { return m_rerunPicker; }
    const QVector<ChannelEntry> &channelsMenu() const { return m_channelsMenu; } // tag = position + 1
    const QStringList &remoteChannels() const { return m_remoteChannels; }
    const QStringList &reportingPicker() const { return m_reportingPicker; }
    const QStringList &catalogueInfo() const { return m_catalogueInfo; }

    // Which items the list's pop-up menu offers for an entry: "View TV Guide"
    // and the "Watch in" definitions the channel is offered in.
    struct MenuChoices
    {
        bool guide = false;
        bool high = false;
        bool standard = false;
        bool low = false;
    };
    static MenuChoices menuChoices(const QString &caption, const QStringList &high, const QStringList &standard,
                                   const QStringList &low);

    // The name without a region prefix ("ro_News" -> "News").
    static QString bareName(const QString &caption);
    static bool isCatalogueEntry(const QString &caption);

private:
    void sortEntries();
    void refillPickersAfterCredits();

    QString m_network;
    QVector<ChannelEntry> m_entries;
    QStringList m_downloads;
    bool m_administrator = false;
    bool m_hasCatalogue = false;
    CatalogueMenu m_catalogue;
    QStringList m_recordingPicker;
    QStringList m_rerunPicker;
    QVector<ChannelEntry> m_channelsMenu;
    QStringList m_remoteChannels;
    QStringList m_reportingPicker;
    QStringList m_catalogueInfo;
};
