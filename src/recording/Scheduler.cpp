/*
 * Keeps the scheduler entries in memory and writes the whole list back through AtomicFile after
 * each add, removal or in-range replace, while load rebuilds the list from the file. due() finds
 * the entries lying between m_lastCheck and the current minute, then moves m_lastCheck forward.
 */
#include "Scheduler.h"

#include "app/AtomicFile.h"

#include <QFile>

namespace {
QDateTime minuteOf(const QDateTime &t)
{
    // Drops seconds and milliseconds, so 10:15:42 becomes 10:15:00 and compares directly with an
    // entry's minute.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}
} // namespace

Scheduler::Scheduler(QString filePath) : m_path(std::move(filePath))
{
}

void Scheduler::load()
{
    m_entries.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QString &raw : QString::fromLocal8Bit(file.readAll()).split(u'\n')) {
        QString line = raw;
        // CR is cut so the CR LF lines that save writes parse; the empty piece after the final
        // line break fails parse and is skipped.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (const auto entry = SchedulerEntry::parse(line))
            m_entries.append(*entry);
    }
}

bool Scheduler::save() const
{
    QString text;
    for (const SchedulerEntry &e : m_entries)
        text += e.toLine() + QStringLiteral("\r\n");
    return AtomicFile::write(m_path, text.toLocal8Bit());
}

void Scheduler::add(const SchedulerEntry &entry)
{
    m_entries.append(entry);
    save();
}

void Scheduler::replace(int index, const SchedulerEntry &e)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries[index] = e;
    save();
}

void Scheduler::remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    save();
}

void Scheduler::removeEntry(const SchedulerEntry &entry)
{
    const qsizetype at = m_entries.indexOf(entry);
    if (at >= 0)
        remove(int(at));
}

void Scheduler::startChecking(const QDateTime &now)
{
    // One minute back: with now at 10:15:42 the check point becomes 10:14:00, so an entry at 10:15
    // passes both bounds in due().
    m_lastCheck = minuteOf(now).addSecs(-60);
}

QVector<SchedulerEntry> Scheduler::due(const QDateTime &now)
{
    const QDateTime minute = minuteOf(now);
    if (!m_lastCheck.isValid())
        startChecking(now);
    QVector<SchedulerEntry> found;
    // A second call within the same minute finds nothing, because minute equals m_lastCheck.
    if (minute > m_lastCheck) {
        for (const SchedulerEntry &e : m_entries) {
            const QDateTime at = e.due();
            if (at.isValid() && at > m_lastCheck && at <= minute)
                found.append(e);
        }
        // A clock set back does not bring the same minutes round again.
        m_lastCheck = minute;
    }
    return found;
}
