/*
 * Decides whether a caption's row stays visible: "@" and catalogue rows always stay, then the
 * favourites toggle and trimmed filter text apply.
 */
#include "ChannelFilter.h"

#include "Favourites.h"

bool ChannelFilter::shows(const QString &caption, const Favourites &favourites) const
{
    if (caption.startsWith(u'@') || caption.endsWith(u'>'))
        return true;
    if (favouritesOnly && !favourites.contains(caption))
        return false;
    const QString wanted = text.trimmed();
    return wanted.isEmpty() || Favourites::nameOf(caption).contains(wanted, Qt::CaseInsensitive);
}
