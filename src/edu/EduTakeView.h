#pragma once

#include <QString>

#include <array>

// What the education controller needs of the window that takes an entry:
// the question window (tests, polls, contests) or the page window (courses,
// catalogue). Texts given to it are already translated; texts from the
// entry's files are shown as plain text.
class EduTakeView {
public:
    virtual ~EduTakeView() = default;

    virtual void openTake(const QString &caption) = 0;
    virtual bool isTakeOpen() const = 0;
    // Closes the window after `ms` (its closing timer), or at once with 0.
    virtual void closeTake(int ms) = 0;
    virtual void inform(const QString &text) = 0;
    virtual bool ask(const QString &text) = 0;
    // The Preface window, modal: the two dates as shown and the rules.
    virtual void showPreface(const QString &startLine, const QString &endLine, const QString &text) = 0;

    enum class Media { None, Picture, Video };
    // The media panel: a picture scaled to fit, a video through the player,
    // or none (the window narrows to the question or page side).
    virtual void setMedia(Media kind, const QString &file) = 0;
    virtual void stopMedia() = 0;

    // The question window.
    virtual void showQuestion(
        const QString &statusLine, const QString &question, const std::array<QString, 4> &answers)
        = 0;
    // 0..3, -1 when no button is chosen.
    virtual int chosenAnswer() const = 0;

    // The page window: the page title, its body, and in the catalogue the
    // price row (price in credits; hidden for courses).
    virtual void showPage(const QString &title, const QString &body, bool catalogue, const QString &price)
        = 0;
    virtual QString pieces() const = 0;
    virtual void setTotal(const QString &total) = 0;
};
