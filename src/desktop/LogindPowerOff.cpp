/*
 * Asks systemd-logind on the system bus to power off, and reports a failure through the optional
 * error text.
 */
#include "LogindPowerOff.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {
// The blocking call gives up after ten seconds and returns an error reply.
constexpr int kCallTimeoutMs = 10000;
}

bool LogindPowerOff::powerOff(QString *error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no system bus: ") + bus.lastError().message();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PowerOff"));
    call << false; // not interactive
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // Any reply that is not an error counts as success.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        return false;
    }
    return true;
}
