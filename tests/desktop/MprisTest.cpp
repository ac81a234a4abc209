/*
 * Tests MprisStatus, which publishes the player on the session D-Bus under the MPRIS interfaces
 * and sends media-key calls to its callbacks. Peer makes calls over a second named connection and
 * keeps pumping this thread's event loop while waiting, because the service answers from the same
 * thread. The test follows the playback status from Stopped to Playing, Paused and back, checks
 * the title in the metadata, and checks which calls reach the callbacks.
 */
#include "desktop/MprisStatus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <gtest/gtest.h>

namespace {

const QString kService = QString::fromLatin1(MprisStatus::kServiceName);
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A second connection to the bus: what a desktop panel or a media key daemon sees.
class Peer {
public:
    Peer() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer"))) { }
    // The connection is named, so it must be dropped by that name; otherwise a later Peer would
    // get this one back.
    ~Peer() { QDBusConnection::disconnectFromBus(QStringLiteral("peer")); }

    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(args);
        // The service answers from this thread's event loop: wait without blocking it.
        QDBusPendingCall pending = m_bus.asyncCall(message, 5000);
        while (!pending.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return pending.reply();
    }
    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), { interface, name });
        // Properties.Get wraps its value in a D-Bus variant, which is unwrapped here.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata()
    {
        // Metadata arrives as an unconverted dictionary argument, which qdbus_cast turns into a
        // map.
        return qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata")).value<QDBusArgument>());
    }

private:
    QDBusConnection m_bus;
};

} // namespace

TEST(Mpris, PublishesWhatIsWatchedAndTakesTheMediaKeys)
{
    MprisStatus status;
    ASSERT_TRUE(status.registered()) << "no session bus (run under dbus-run-session)";
    int toggles = 0, nexts = 0, previous = 0;
    // The callback sets the status by parity: the first toggle gives Paused, the second gives
    // Playing.
    status.playPause = [&] {
        ++toggles;
        status.setPlaybackStatus(toggles % 2 ? QStringLiteral("Paused") : QStringLiteral("Playing"));
    };
    status.next = [&] { ++nexts; };
    status.previous = [&] { ++previous; };
    Peer peer;

    EXPECT_EQ(peer.property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(),
        QStringLiteral("Kestrel TV"));
    EXPECT_EQ(peer.property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    // While Stopped, PlayPause never reaches the callback.
    peer.call(kPlayer, QStringLiteral("PlayPause")); // nothing plays: nothing to pause
    EXPECT_EQ(toggles, 0);

    const QString watching = MprisStatus::watchingText(QStringLiteral("Kestrel News"));
    EXPECT_EQ(
        watching, QStringLiteral("Watching Kestrel News live on Kestrel TV! https://www.kestreltv.example"));
    // Passing true publishes both the Playing status and the text as the title.
    status.UpdateYahooStatus(watching, true);
    EXPECT_EQ(peer.property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(peer.metadata().value(QStringLiteral("xesam:title")).toString(), watching);

    // Pause and Play are not toggles: a second Pause leaves a paused player paused.
    peer.call(kPlayer, QStringLiteral("Pause"));
    peer.call(kPlayer, QStringLiteral("Pause"));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(peer.property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    peer.call(kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(toggles, 2);
    peer.call(kPlayer, QStringLiteral("Next"));
    peer.call(kPlayer, QStringLiteral("Previous"));
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(previous, 1);

    // "Update Yahoo! Status" off: playing, but the title stays private; the window's close empties it all.
    status.UpdateYahooStatus(watching, false);
    EXPECT_FALSE(peer.metadata().contains(QStringLiteral("xesam:title")));
    status.UpdateYahooStatus({}, false);
    EXPECT_EQ(peer.property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
}
