#pragma once

#include <QString>

class Favourites;

// Which rows of the channel list show while the user narrows it: the text
// typed into the filter field (found anywhere in the caption, any case) and
// the favourites toggle. The "@" entry and the catalogue entries (ending in
// ">") are no channels and always stay, so the list keeps its way to them.
// An empty text with the toggle off shows the whole list.
struct ChannelFilter
{
    QString text;
    bool favouritesOnly = false;

    bool isActive() const { return !text.trimmed().isEmpty() || favouritesOnly; }
    bool shows(const QString &caption, const Favourites &favourites) const;
};
