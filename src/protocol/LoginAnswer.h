#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The answer to "list@" when it does not begin with "@": channel names each
// followed by ",", then a tail. A tail that contains "@" starts with a
// four-character role header ("@", role, two more) followed by catalogue
// entries "category_title;".
struct LoginAnswer
{
    struct CatalogueEntry
    {
        QString category;
        QString title;
    };

    QStringList channels;      // non-empty fields, in answer order
    bool hasRoleHeader = false;
    QChar role;                // 'A' for an administrator
    QVector<CatalogueEntry> catalogue;

    bool isAdministrator() const { return hasRoleHeader && role == u'A'; }

    // One pass over the text; never fails: unexpected text yields names.
    static LoginAnswer parse(QStringView answer);
};
