/*
 * Tests that TrayIcon sends its balloons to the freedesktop Notifications service and handles
 * clicks that come back as ActionInvoked signals. FakeNotifications runs on its own thread and
 * connection, since the client's Notify call blocks until answered. It records each notification
 * under a mutex and returns ids 41, 42 and so on, in order. Only the id of the current balloon is
 * honoured. A click on a connection warning opens the options page instead of emitting
 * balloonClicked.
 */
#include "app/AppState.h"
#include "tv/MainWindow.h"
#include "tv/OptionsPage.h"
#include "desktop/TrayIcon.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>
#include <mutex>

namespace {

// The desktop's notification service as the freedesktop protocol has it, on
// a connection and a thread of its own: the client's Notify call blocks.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary, body;
        QStringList actions;
        int timeout;
    };
    QList<Shown> shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
        const QStringList &actions, const QVariantMap &, int timeout)
    {
        std::lock_guard lock(m_mutex);
        m_shown.append({ summary, body, actions, timeout });
        // Ids start at 41, so the n-th notification gets 40 + n. The click ids below rely on this.
        return uint(40 + m_shown.size());
    }

private:
    mutable std::mutex m_mutex;
    QList<Shown> m_shown;
};

} // namespace

TEST(TrayBalloon, GoesToTheNotificationServiceAndItsClickComesBack)
{
    QThread serviceThread;
    serviceThread.start();
    FakeNotifications service;
    // Once moved, Notify runs on the service thread, so it can answer while the main thread waits
    // for the reply.
    service.moveToThread(&serviceThread);
    QDBusConnection desktop
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
    ASSERT_TRUE(desktop.registerObject(
        QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));

    AppState state;
    MainWindow main(state);
    QWidget login;
    TrayIcon tray(main, login);
    QStringList clicked;
    QObject::connect(&tray, &TrayIcon::balloonClicked, [&](const QString &text) { clicked.append(text); });
    auto click = [&](uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        desktop.send(signal);
    };

    tray.showConnectionWarning(QStringLiteral("Experiencing connection problems."));
    tray.showBalloon(QStringLiteral("subscription expired (click here)"));
    const auto shown = service.shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].summary, QStringLiteral("Kestrel TV"));
    EXPECT_EQ(shown[1].body, QStringLiteral("subscription expired (click here)"));
    EXPECT_EQ(shown[1].timeout, TrayIcon::kBalloonMs);
    EXPECT_EQ(shown[1].actions.value(0), QStringLiteral("default"));

    // Id 41 belongs to the warning that the balloon replaced, so its click must not be reported.
    click(41); // the replaced warning: no longer this client's balloon
    click(42);
    ASSERT_TRUE(waitFor([&] { return !clicked.isEmpty(); }));
    // Any further pending signal is delivered before the exact comparison, so a wrongly honoured
    // click would show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked, QStringList { QStringLiteral("subscription expired (click here)") });

    // A click on the connection warning opens the options instead of the offer.
    EXPECT_FALSE(main.optionsPage()->isVisibleTo(&main));
    tray.showConnectionWarning(QStringLiteral("Experiencing connection problems."));
    // Id 43 is the new warning. Its click must show the options page and leave the click list at
    // one entry.
    click(43);
    ASSERT_TRUE(waitFor([&] { return main.optionsPage()->isVisibleTo(&main); }));
    EXPECT_EQ(clicked.size(), 1);
    tray.showBalloon(QStringLiteral("one day subscription? (click here)"));
    click(44);
    ASSERT_TRUE(waitFor([&] { return clicked.size() == 2; }));
    EXPECT_EQ(clicked.last(), QStringLiteral("one day subscription? (click here)"));

    // The service is removed from the bus and its thread is stopped and joined before the local
    // service object is destroyed.
    desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    serviceThread.quit();
    serviceThread.wait();
}

#include "TrayBalloonTest.moc"
