/*
 * Builds the NetworkProfile for a network name that must already be lower case, because every
 * comparison here is case-sensitive. It starts from the Kestrel site, forum and support contacts
 * and the struct's own initial values, then overrides fields for a few named networks; any other
 * name keeps the defaults.
 */
#include "NetworkProfile.h"

NetworkProfile NetworkProfile::forNetwork(const QString &name)
{
    NetworkProfile p;
    p.site = QStringLiteral("https://www.kestreltv.example");
    p.forum = QStringLiteral("https://forum.kestreltv.example");
    p.support = QStringLiteral("support@kestreltv.example");
    // This tests containment rather than equality, so any name carrying "velmar_edu" gets the EDU
    // pages.
    p.eduPages = name.contains(QStringLiteral("velmar_edu"));

    if (name == u"velmar" || name == u"omnira") {
        p.sipAccount = true;
    } else if (name == u"velmar_edu") {
        p.site = QStringLiteral("https://edu.kestreltv.example");
        p.forum = QStringLiteral("https://forum.edu.kestreltv.example");
        p.support = QStringLiteral("edu@kestreltv.example");
        p.supportPicture = 2;
        p.sipAccount = true;
        p.parentalControl = false;
    } else if (name == u"norwin") {
        p.site = QStringLiteral("https://www.norwin.example");
        p.forum = QStringLiteral("https://forum.norwin.example");
        p.support = QStringLiteral("support@norwin.example");
        p.supportPicture = 3;
    } else if (name == u"zelcom") {
        p.site = QStringLiteral("https://www.zelcom.example");
        p.forum = QStringLiteral("0800 5555");
        p.forumCaption = QStringLiteral("Contact Center:");
        p.support = QStringLiteral("support@zelcom.example");
        p.supportPicture = 4;
        p.parentalControl = false;
        p.operatorEdition = true;
        p.creditLine = QStringLiteral("Powered by Kestrel Rezudaz");
        p.advertisementIntervalMs = 10000;
    }
    // This runs after the branch chain, so it adds to whatever a branch set; "sindor_edu" matches
    // no branch and keeps the Kestrel defaults with only this flag set.
    if (name.contains(QStringLiteral("sindor_")))
        p.sindorGroup = true;
    return p;
}
