#pragma once

#include "SchedulerEntry.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// The recording scheduler's list and its file "scheduler.dat" (one entry a
// line, CR LF, the local 8-bit encoding), and the minute check that finds
// the entries that have come due.
//
// The check compares against the time of the previous check rather than the
// current minute alone: a check that runs late (a busy program, a suspended
// computer) still finds an entry whose minute fell between two checks, and
// an entry is never found twice.
class Scheduler {
public:
    explicit Scheduler(QString filePath);

    const QString &filePath() const { return m_path; }
    // Reads the file when it exists; lines that cannot be read are skipped.
    void load();
    bool save() const;

    const QVector<SchedulerEntry> &entries() const { return m_entries; }
    void add(const SchedulerEntry &entry); // appends and saves
    void replace(int index, const SchedulerEntry &e); // an edit, saved at once
    void remove(int index); // removes and saves
    // Removes the first entry equal to `entry` and saves.
    void removeEntry(const SchedulerEntry &entry);

    // The check's starting point: entries due in `now`'s minute or later are found.
    void startChecking(const QDateTime &now);
    // The entries, in list order, whose minute lies after the previous check's
    // minute and at or before `now`'s.
    QVector<SchedulerEntry> due(const QDateTime &now);

private:
    QString m_path;
    QVector<SchedulerEntry> m_entries;
    QDateTime m_lastCheck; // a minute start: everything up to it has been checked
};
