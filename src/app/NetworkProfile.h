#pragma once

#include <QString>

// How the client tailors itself to a network (support contacts, which pages
// and buttons show, colours and the advertisement time).
struct NetworkProfile
{
    QString site;
    QString forum;
    QString support;
    QString forumCaption = QStringLiteral("Discussion Forum:");
    int supportPicture = 1;          // 1..4
    bool sipAccount = false;         // the network's users may call
    bool parentalControl = true;     // the "Parental Control" button shows
    bool operatorEdition = false;    // zelcom: the operator's own, trimmed-down client
    bool sindorGroup = false;        // "sindor_" networks: no Go Live, My Ads, subscriptions
    bool eduPages = false;           // velmar_edu: the EDU page and "AdVod"
    QString creditLine = QStringLiteral("Product of Kestrel Rezudaz");
    int advertisementIntervalMs = 8000;

    static NetworkProfile forNetwork(const QString &lowerCaseName);
};
