/*
 * Tracks one pass through an entry. answer and nextPage move the position forward and back moves
 * it back; the counts of right answers, points in hundredths and poll marks grow only in answer.
 * Passing the last item sets the pending flag. finishCommand builds the server command from the
 * counts without changing them, and finishSent clears the flag once the server accepts it. The
 * caller reads resultText and the static helpers for the period, the date and the catalogue total
 * when it displays them.
 */
#include "EduRun.h"

#include "EduPoints.h"
#include "app/Catalogue.h"

EduRun::EduRun(EduKind kind, EduRequest::Entry entry, EduItem item)
    : m_kind(kind), m_entry(std::move(entry)), m_item(std::move(item))
{
}

const EduEntry *EduRun::current() const
{
    if (m_position < 0 || m_position >= count())
        return nullptr;
    return &m_item.entries[m_position];
}

EduRun::Step EduRun::answer(int choice)
{
    // Past the last question only the result is left to send (again).
    if (m_position >= count())
        return Step::Finish;
    if (choice < 0 || choice > 3)
        return Step::NoChoice;
    const EduEntry &question = m_item.entries[m_position];
    switch (m_kind) {
    case EduKind::Test: {
        const std::optional<qint64> points = question.pointsHundredths();
        // The position does not move, so the same question stays up and nothing is counted.
        if (!points)
            return Step::BadPoints;
        if (choice == question.rightAnswer) {
            ++m_right;
            m_points += *points;
        }
        break;
    }
    case EduKind::Contest:
        if (choice == question.rightAnswer)
            ++m_right;
        break;
    case EduKind::Poll:
        // Each question adds four marks, with "1" for the chosen button: choice 2 appends "0010",
        // and three questions give twelve characters.
        for (int button = 0; button < 4; ++button)
            m_poll += button == choice ? u'1' : u'0';
        break;
    default:
        break;
    }
    ++m_position;
    if (m_position < count())
        return Step::Shown;
    m_finishPending = true;
    return Step::Finish;
}

EduRun::Step EduRun::nextPage()
{
    // At the end the position stays at count, so current() returns nullptr and back() returns to
    // the last page.
    if (m_position < count())
        ++m_position;
    if (m_position < count())
        return Step::Shown;
    m_finishPending = true;
    return Step::Finish;
}

bool EduRun::back()
{
    if (m_position <= 0)
        return false;
    --m_position;
    return true;
}

Command EduRun::finishCommand(const QString &user, const QString &password) const
{
    QString result;
    switch (m_kind) {
    case EduKind::Test:
        // For example, 1050 hundredths are sent as "10.5".
        result = EduPoints::format(m_points);
        break;
    case EduKind::Poll:
        result = m_poll;
        break;
    case EduKind::Contest:
        result = QString::number(m_right);
        break;
    default:
        break;
    }
    return EduRequest::finish(m_kind, user, password, m_entry, result);
}

QString EduRun::resultText() const
{
    switch (m_kind) {
    case EduKind::Test:
        return GetLang(QStringLiteral("You have completed the test! You have answered correctly")) + u' '
            + QString::number(m_right) + u' ' + GetLang(QStringLiteral("question out of")) + u' '
            + QString::number(count()) + QStringLiteral(". ") + GetLang(QStringLiteral("Your grade is"))
            + u' ' + EduPoints::display(m_points) + u'.';
    case EduKind::Contest:
        return GetLang(QStringLiteral("You have completed the contest! You have answered correctly")) + u' '
            + QString::number(m_right) + u' ' + GetLang(QStringLiteral("question out of")) + u' '
            + QString::number(count()) + u'.';
    case EduKind::Poll:
        return GetLang(QStringLiteral("Thank you for completing the poll!"));
    case EduKind::Course:
        return GetLang(QStringLiteral("You have completed the course!"));
    case EduKind::Catalogue:
        return GetLang(QStringLiteral("Thank you for going through our catalog..."));
    }
    return {};
}

EduRun::Period EduRun::period(const EduItem &item, const QDate &today)
{
    Period p;
    p.start = item.startDate.isValid() ? item.startDate : today;
    p.end = item.endDate.isValid() ? item.endDate : today.addMonths(12);
    // With no dates, start is today and end is today plus twelve months, so outside is false; if
    // the end falls before the start, outside is true on any day.
    p.outside = p.start > p.end || today < p.start || today > p.end;
    return p;
}

QString EduRun::dateShown(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

std::optional<qint64> EduRun::total(const QString &price, const QString &pieces)
{
    bool priceOk = false;
    bool piecesOk = false;
    const qint64 p = price.trimmed().toLongLong(&priceOk);
    const qint64 n = pieces.trimmed().toLongLong(&piecesOk);
    // Bounding both values to 10^9 keeps p * n at most 10^18, below the qint64 limit of about 9.2
    // x 10^18. Negative or non-numeric text gives nullopt.
    if (!priceOk || !piecesOk || p < 0 || n < 0 || p > 1000000000 || n > 1000000000)
        return std::nullopt;
    return p * n;
}
