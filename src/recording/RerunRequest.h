#pragma once

#include "protocol/Command.h"
#include "protocol/SessionAnswers.h"

#include <QString>
#include <QStringList>

#include <optional>

// The Re-Run page's logic: the hour slot texts, the day label, the quality
// choices of a channel, the request and the reading of its answer.
namespace RerunRequest {

// The 24 slot texts, "12:00 AM - 1:00 AM" ... "11:00 PM - 12:00 AM", or
// "0:00 - 1:00" ... "23:00 - 24:00" on the 24-hour clock. Position = hour.
QStringList rerunHourTexts(bool twentyFourHour);

inline const QStringList kWeekdays = { QStringLiteral("Monday"), QStringLiteral("Tuesday"),
    QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
    QStringLiteral("Saturday"), QStringLiteral("Sunday") };

// "Today", "Yesterday", "7 days ago" or empty, for today's weekday (Monday 1 ... Sunday 7),
// the current hour and the selected weekday position (0..6) and slot (0..23).
QString dayLabel(int todayWeekday, int currentHour, int selectedWeekday, int slot);

// "high definition", "standard definition", "low definition", in this order,
// for the lists that hold the channel (compared without its region prefix).
QStringList qualities(const QString &caption, const DefinitionLists &lists);
// "1024", "512" or "128" for a quality text, empty otherwise.
QString bandwidthFor(const QString &quality);

// "rrun" with the random provider, "rrup" without a part or with the last of
// `partCount` parts selected, else "rru" and the part number (selected + 1).
QString commandCode(int selectedPart, int partCount, bool randomProvider);

// code user "|" password "^" current "^" caption "^" bandwidth "^" weekday "^" slot "^" region "^" token,
// spaces turned into "~".
Command build(const QString &code, const QString &user, const QString &password,
    const QString &currentChannel, const QString &caption, const QString &bandwidth, int weekday, int slot,
    const QString &region, const QString &token);

struct Answer {
    bool notAvailable = false; // "/rrup" answered "n..."
    std::optional<int> parts; // "/rrup": the number of parts (the digit plus one)
    QString rest; // the answer after the digit, "SD"/"LD" removed
    QString label; // "SD" or "LD" when one was removed
    bool isAddress = false;
};
Answer read(const QString &code, const QString &answer);

// The address the writer opens: an mms address is read as MMS over HTTP
// ("mmsh") from the same host and path, as the player plays it.
QString recordingAddress(const QString &address);

} // namespace RerunRequest
