/*
 * Sets the system clock by one blocking SetTime call to systemd-timedated on the system bus, with
 * any refusal returned as text.
 */
#include "TimedatedClock.h"

#include <QDBusConnection>
#include <QDBusMessage>

bool TimedatedClock::setLocalTime(const QDateTime &local, QString *error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no system bus");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Microseconds since the epoch in UTC, absolute, letting the desktop ask the user.
    call << qint64(local.toMSecsSinceEpoch()) * 1000 << false << true;
    // This waits up to 30 s, long enough for a permission prompt. A timeout comes back as an error
    // reply and is reported like a refusal.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = reply.errorMessage();
        return false;
    }
    return true;
}
