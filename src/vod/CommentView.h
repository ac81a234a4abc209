#pragma once

#include <QString>
#include <QStringList>

// What the comment controller needs of the comment window, so that it can be
// tested with a fake and the window includes no controller.
class CommentView {
public:
    virtual ~CommentView() = default;

    // Collapses the window, translates its texts, clears the thread, shows the
    // subject as the caption and brings the window up.
    virtual void showSubject(const QString &subject) = 0;
    // The thread view and the entry list, one line each, shown as plain text.
    virtual void setThread(const QStringList &lines) = 0;
    virtual void scrollThreadToEnd() = 0;
    virtual void clearSendingLine() = 0;
    // Hides the entry list and the "Report" and "Cancel" buttons.
    virtual void collapse() = 0;
    virtual void closeView() = 0;
    // An information box with the translated text.
    virtual void showInformation(const QString &englishText) = 0;
};
