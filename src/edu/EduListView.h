#pragma once

#include "EduMode.h"
#include "EduRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the education controller needs of the Tests window: its filters, its
// list and its messages. Texts given to it are already translated.
class EduListView {
public:
    virtual ~EduListView() = default;
    // Empties the list, sets the caption and the controls of the mode and
    // shows the window modally; returns when it is closed.
    virtual void openList(EduKind kind, bool deleteVisible) = 0;
    virtual EduRequest::Filters filters() const = 0;
    virtual void setFilters(const EduRequest::Filters &filters) = 0;
    virtual void setLines(const QStringList &lines) = 0;
    struct Selection {
        int row = -1;
        QString line;
    };
    virtual std::optional<Selection> selection() const = 0;
    virtual void inform(const QString &text) = 0;
};
