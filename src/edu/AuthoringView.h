#pragma once

#include "EduMode.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What the authoring controller needs of the authoring window ("New").
class AuthoringView {
public:
    struct Form {
        QString name;
        QString subject; // empty while none is chosen
        QString className;
        QString preface;
        QString credits; // the credits box's text
        QDate start;
        QDate end;
    };

    virtual ~AuthoringView() = default;

    // Translates, applies the mode's visible controls and captions and shows
    // the window modally; returns once it is closed.
    virtual void openAuthoring(EduKind mode) = 0;
    virtual void closeAuthoring() = 0;
    virtual Form form() const = 0;
    // A new entry starts with an empty name.
    virtual void clearName() = 0;
    // An entry being changed: its name, preface, credits and period; subject
    // and class are left unchosen, to be chosen again.
    virtual void setEntry(const Form &form) = 0;
    virtual void setItems(const QStringList &texts, int selected) = 0;
    // The points total label, e.g. "10 p".
    virtual void setPointsTotal(const QString &text) = 0;
    // While the server and the FTP server are at work, only waiting is possible.
    virtual void setBusy(bool busy) = 0;
    // An information box with a text translated already.
    virtual void showMessage(const QString &text) = 0;
    virtual bool askYesNo(const QString &text) = 0;
    // The question editor (tests, polls, contests) or the page editor
    // (courses, catalogues) for a new item (index -1) or the item at index,
    // modally.
    virtual void openEditor(EduKind mode, int index) = 0;
};
