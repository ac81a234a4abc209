#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The clock request's answer: year, month, day, hour, minute and second
// separated by ",", followed by one character that is not part of it.
namespace ClockSync {

std::optional<QDateTime> parse(const QString &answer);

inline const QString kSynchronized = QStringLiteral(
    "Your device's time and date have been synchronized with the Kestrel Central server (you can disable this "
    "from Options - General tab). Please try to connect again now.");

} // namespace ClockSync

// Sets the computer's clock; the desktop may refuse.
class SystemClock
{
public:
    virtual ~SystemClock() = default;
    virtual bool setLocalTime(const QDateTime &local, QString *error) = 0;
};
