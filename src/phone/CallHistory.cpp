/*
 * Keeps the call lines in memory and writes the whole list through AtomicFile after every change,
 * emitting changed so views redraw; a failed write is kept in lastError and announced by
 * saveFailed while the list in memory stays changed. numberOf finds a number by the first
 * separator, so stamp and oneLine keep separators and line breaks out of the pieces of a line.
 */
#include "CallHistory.h"

#include "app/AtomicFile.h"
#include "app/IniDocument.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const QString kSeparator = QStringLiteral(" - ");

// A number or a duration is one piece of one line: a line break would start a new call.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}
} // namespace

CallHistory::CallHistory(QString filePath, QObject *parent) : QObject(parent), m_filePath(std::move(filePath))
{
}

void CallHistory::load()
{
    m_lines.clear();
    QFile file(m_filePath);
    // A missing or unreadable file leaves the list empty and emits no changed.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = decodeText(file.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Both CRLF and LF line ends are read; blank lines are dropped.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            m_lines.append(line.toString());
    }
    Q_EMIT changed();
}

int CallHistory::addCall(const QDateTime &when, const QString &number, const QLocale &locale)
{
    m_lines.append(stamp(when, locale) + kSeparator + oneLine(number));
    save();
    Q_EMIT changed();
    return int(m_lines.size()) - 1;
}

void CallHistory::completeCall(int index, const QString &duration)
{
    // An index from before a clear, or any other out-of-range one, is ignored.
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index] += kSeparator + oneLine(duration);
    save();
    Q_EMIT changed();
}

void CallHistory::clear()
{
    m_lines.clear();
    save();
    Q_EMIT changed();
}

bool CallHistory::save()
{
    QByteArray bytes;
    for (const QString &line : std::as_const(m_lines))
        bytes += line.toUtf8() + "\r\n";
    QString error;
    if (AtomicFile::write(m_filePath, bytes, &error)) {
        m_lastError.clear();
        return true;
    }
    m_lastError = error;
    Q_EMIT saveFailed(error);
    return false;
}

QString CallHistory::stamp(const QDateTime &when, const QLocale &locale)
{
    // The long time format may end in a time zone ("t"), which a line never had.
    QString time = locale.timeFormat(QLocale::LongFormat);
    // For example "HH:mm:ss t" becomes "HH:mm:ss".
    time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    QString text = locale.toString(when, locale.dateFormat(QLocale::ShortFormat) + u' ' + time);
    // "Use Number" looks for the first " - ": the stamp must not hold one.
    text.replace(kSeparator, QStringLiteral("-"));
    return oneLine(text);
}

std::optional<QString> CallHistory::numberOf(const QString &line)
{
    const qsizetype at = line.indexOf(kSeparator);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + kSeparator.size();
    const qsizetype blank = line.indexOf(u' ', start);
    // The number ends at the first blank: "S - 5551234 - 01:05" gives "5551234".
    return blank < 0 ? line.mid(start) : line.mid(start, blank - start);
}

QString CallHistory::duration(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    // 125 seconds give "02:05"; the width is a minimum, so 6000 seconds give "100:00".
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
