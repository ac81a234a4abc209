#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One entry of the recording scheduler, one line of "scheduler.dat": year,
// month, day, hour, minute, duration in minutes (as typed), channel caption,
// delete after execution and shut down after recording ("-1" yes, "0" no),
// joined by "|".
struct SchedulerEntry {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    QString duration; // kept as typed; checked when the entry comes due
    QString channel;
    bool deleteAfter = true;
    bool shutdown = false;

    QString toLine() const;
    // nullopt when the line does not hold nine readable fields.
    static std::optional<SchedulerEntry> parse(const QString &line);

    // The minute the entry is due, local time; invalid for an impossible date.
    QDateTime due() const;
    // The duration as a whole number of minutes, nullopt when it is not one.
    std::optional<int> durationMinutes() const;
    // The text shown in the scheduler list.
    QString listText() const;

    bool operator==(const SchedulerEntry &) const = default;
};
