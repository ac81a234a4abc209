/*
 * Splits a "^"-separated profile answer into a fixed number of optional fields and offers parsers
 * for the date, yes/no and list-entry texts found in them.
 */
#include "ProfileAnswer.h"

ProfileAnswer::ProfileAnswer(const QString &answer, int fieldCount) : m_fields(fieldCount)
{
    // With fieldCount 3, "a^b^c^d" gives "a", "b" and "c^d", while "a^b" gives "a", an unfilled
    // field, and "b".
    QString rest = answer;
    for (int i = 0; i < fieldCount - 1; ++i) {
        const qsizetype end = rest.indexOf(u'^');
        if (end < 0)
            break;
        m_fields[i] = rest.left(end);
        rest.remove(0, end + 1);
    }
    // With a fieldCount of zero, nothing is stored and every field() call returns no value.
    if (fieldCount > 0)
        m_fields[fieldCount - 1] = rest;
}

std::optional<QString> ProfileAnswer::field(int index) const
{
    // An out-of-range index yields QVector's default, an empty optional.
    return m_fields.value(index);
}

QDate ProfileAnswer::parseDate(const QString &text)
{
    const QStringList parts = text.split(u'_');
    if (parts.size() != 3)
        return {};
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return {};
    }
    // The parts are day, month and year in that order: "3_4_1990" gives QDate(1990, 4, 3), while
    // "31_2_2000" is not a real day and gives a null date.
    const QDate date(numbers[2], numbers[1], numbers[0]);
    return date.isValid() ? date : QDate();
}

std::optional<bool> ProfileAnswer::parseBool(const QString &text)
{
    // Case and surrounding spaces are ignored, so " TRUE " is true.
    const QString t = text.trimmed().toLower();
    if (t == u"-1" || t == u"true")
        return true;
    if (t == u"0" || t == u"false")
        return false;
    return std::nullopt;
}

int ProfileAnswer::findEntry(const QStringList &entries, const QString &text)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The first matching entry wins when the list holds duplicates.
        if (entries[i].compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
