#pragma once

#include "EduItem.h"
#include "EduMode.h"
#include "EduRequest.h"

#include <QDate>
#include <QString>

#include <optional>

// One entry being taken: a test, poll or contest question by question, or a
// course or catalogue page by page. It knows the position, the right
// answers, the points (in hundredths), the poll answers and whether the
// finishing command still has to reach the server. A finishing command that
// fails leaves all of it as it is, so the same result can be sent again.
class EduRun {
public:
    EduRun(EduKind kind, EduRequest::Entry entry, EduItem item);

    EduKind kind() const { return m_kind; }
    const EduRequest::Entry &entry() const { return m_entry; }
    const EduItem &item() const { return m_item; }
    int position() const { return m_position; }
    int count() const { return int(m_item.entries.size()); }
    int rightAnswers() const { return m_right; }
    qint64 pointsHundredths() const { return m_points; }
    QString pollAnswers() const { return m_poll; }
    // The question or page at the position; nullptr once past the last one.
    const EduEntry *current() const;

    // "Next" in the question window with the chosen button (0..3, -1 none).
    enum class Step {
        NoChoice, // "Please select an answer..."
        BadPoints, // the question's points are no number: nothing counted
        Shown, // the next question is up
        Finish, // past the last: send finishCommand()
    };
    Step answer(int choice);
    // "Next" in the page window: Shown, or Finish past the last page (again
    // at every further press in a catalogue, as its last page keeps inviting).
    Step nextPage();
    // "Back": one page back when not on the first; true when it moved.
    bool back();

    bool finishPending() const { return m_finishPending; }
    // The finishing command with this run's result.
    Command finishCommand(const QString &user, const QString &password) const;
    // The server took it: the result is final.
    void finishSent() { m_finishPending = false; }
    // The message that ends the run, translated: the grade of a test, the
    // right answers of a contest, the thanks of a poll or course.
    QString resultText() const;

    // The period of the preface window: a missing start is today, a missing
    // end today plus twelve months; outside when start > end or today is
    // not within them.
    struct Period {
        QDate start;
        QDate end;
        bool outside = false;
    };
    static Period period(const EduItem &item, const QDate &today);
    // "dd.MM.yyyy", as the preface window shows a date.
    static QString dateShown(const QDate &date);
    // A catalogue page's total: price x pieces; nullopt when either is no
    // whole number (the total is then left as it was).
    static std::optional<qint64> total(const QString &price, const QString &pieces);

private:
    EduKind m_kind;
    EduRequest::Entry m_entry;
    EduItem m_item;
    int m_position = 0;
    int m_right = 0;
    qint64 m_points = 0;
    QString m_poll;
    bool m_finishPending = false;
};
