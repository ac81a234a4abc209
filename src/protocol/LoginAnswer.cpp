#include "LoginAnswer.h"

LoginAnswer LoginAnswer::parse(QStringView answer)
{
    LoginAnswer result;
    // Every text before a "," is a channel field; the text after the last "," is the tail.
    qsizetype pos = 0;
    for (qsizetype comma = answer.indexOf(u','); comma >= 0; comma = answer.indexOf(u',', pos)) {
        if (comma > pos)
            result.channels.append(answer.mid(pos, comma - pos).toString());
        pos = comma + 1;
    }
    const QStringView tail = answer.mid(pos);
    if (!tail.contains(u'@'))
        return result;

    result.hasRoleHeader = true;
    result.role = tail.size() > 1 ? tail[1] : QChar();
    const QStringView entries = tail.mid(qMin<qsizetype>(4, tail.size()));
    // Entries are read while a ";" remains: the category runs to the first "_",
    // the title from there to the first ";" after it.
    qsizetype at = 0;
    while (entries.indexOf(u';', at) >= 0) {
        CatalogueEntry entry;
        const qsizetype underscore = entries.indexOf(u'_', at);
        if (underscore >= 0) {
            entry.category = entries.mid(at, underscore - at).toString();
            at = underscore + 1;
        }
        const qsizetype semicolon = entries.indexOf(u';', at);
        if (semicolon < 0) {
            // The "_" lay past the last ";": the title is empty and reading ends.
            result.catalogue.append(entry);
            break;
        }
        entry.title = entries.mid(at, semicolon - at).toString();
        at = semicolon + 1;
        result.catalogue.append(entry);
    }
    return result;
}
