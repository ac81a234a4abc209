/*
 * Publishes the client's playing state on the session bus as an MPRIS player. The constructor
 * attaches the root and player adaptors as children, then registers the object path and the
 * service name. UpdateYahooStatus and setPlaybackStatus change the shared state (status, title and
 * track counter). Each change is announced by one PropertiesChanged signal, sent only if
 * registration succeeded.
 */
#include "MprisStatus.h"

#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "tv/Playback.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
} // namespace

MprisStatus::MprisStatus(QObject *parent) : QObject(parent)
{
    // Both adaptors are parented to this object, so they are deleted with it.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The checks short-circuit. With no bus, nothing is registered, and a failed object
    // registration skips claiming the name. lastError then gives the reason that is logged below.
    m_registered = bus.isConnected() && bus.registerObject(kObjectPath, this)
        && bus.registerService(QString::fromLatin1(kServiceName));
    DiagnosticLog::write(QStringLiteral("mpris"),
        m_registered ? QStringLiteral("registered")
                     : QStringLiteral("not registered: ") + bus.lastError().message());
}

MprisStatus::~MprisStatus()
{
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QString::fromLatin1(kServiceName));
        bus.unregisterObject(kObjectPath);
    }
}

QString MprisStatus::watchingText(const QString &name)
{
    return GetLang(QStringLiteral("Watching")) + u' ' + name + u' '
        + GetLang(QStringLiteral("live on Kestrel TV!")) + u' ' + Playback::kHomePage;
}

void MprisStatus::UpdateYahooStatus(const QString &text, bool publishTitle)
{
    m_title = publishTitle ? text : QString();
    // Every call gets a new track id, so listeners see a changed track even when the same text is
    // sent again.
    ++m_track;
    m_status = text.isEmpty() ? QStringLiteral("Stopped") : QStringLiteral("Playing");
    DiagnosticLog::write(QStringLiteral("status"), m_status + QStringLiteral(": ") + m_title);
    propertiesChanged({ QStringLiteral("Metadata"), QStringLiteral("PlaybackStatus") });
}

void MprisStatus::setPlaybackStatus(const QString &status)
{
    // No signal is sent when the status has not changed.
    if (status == m_status)
        return;
    m_status = status;
    propertiesChanged({ QStringLiteral("PlaybackStatus") });
}

QVariantMap MprisStatus::metadata() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"),
        QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/kestreltv/track/%1").arg(m_track))));
    if (!m_title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), m_title);
    return map;
}

void MprisStatus::propertiesChanged(const QStringList &names)
{
    if (!m_registered)
        return;
    QVariantMap changed;
    for (const QString &name : names)
        changed.insert(name, name == u"Metadata" ? QVariant(metadata()) : QVariant(m_status));
    QDBusMessage signal = QDBusMessage::createSignal(
        kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}
