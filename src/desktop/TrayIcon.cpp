/*
 * Runs the notification-area icon. A single click shows or hides the main window unless the login
 * window is up, and a double click calls doubleClicked. Balloons go to
 * org.freedesktop.Notifications when that service is on the bus; otherwise the icon draws them
 * itself. The last balloon's text, and whether it was the connection warning, are kept. A click on
 * the balloon, through either path, then opens Connection options or emits balloonClicked.
 */
#include "TrayIcon.h"

#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "TrayWindow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QIcon>
#include <QMenu>
#include <QWidget>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kTitle = QStringLiteral("Kestrel TV");
constexpr int kNotifyTimeoutMs = 2000;
} // namespace

TrayIcon::TrayIcon(TrayWindow &main, QWidget &login) : m_main(main), m_login(login)
{
    m_icon.setIcon(QIcon(QStringLiteral(":/exefile/kestrelicon")));
    m_icon.setToolTip(kTitle);
    m_icon.setContextMenu(main.popupMenu());
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    connect(&m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClick);
    // ActionInvoked is broadcast for every notification on the bus, so notificationAction filters
    // by the id of this client's last one.
    QDBusConnection::sessionBus().connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
        SLOT(notificationAction(uint, QString)));
    m_icon.show();
    DiagnosticLog::write(QStringLiteral("tray"),
        QSystemTrayIcon::isSystemTrayAvailable() ? QStringLiteral("icon shown")
                                                 : QStringLiteral("no tray on this desktop yet"));
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        Minimizeaza();
    else if (reason == QSystemTrayIcon::DoubleClick && doubleClicked)
        doubleClicked();
}

void TrayIcon::Minimizeaza()
{
    if (m_login.isVisible())
        return;
    QWidget &window = m_main.trayWindow();
    if (window.isVisible()) {
        window.hide();
    } else {
        window.show();
        window.raise();
        window.activateWindow();
    }
    DiagnosticLog::write(
        QStringLiteral("tray"), window.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
}

void TrayIcon::showBalloon(const QString &englishText, int ms)
{
    m_lastWasConnectionWarning = false;
    m_lastText = englishText;
    DiagnosticLog::write(QStringLiteral("balloon"), englishText);
    // If the notification service is missing or does not answer, the icon draws the balloon
    // itself.
    if (!notify(kTitle, GetLang(englishText), ms))
        m_icon.showMessage(kTitle, GetLang(englishText), QSystemTrayIcon::Information, ms);
}

void TrayIcon::showTitledBalloon(const QString &title, const QString &text, int ms)
{
    m_lastWasConnectionWarning = false;
    m_lastText = text;
    DiagnosticLog::write(QStringLiteral("balloon"), title + QStringLiteral(": ") + text);
    if (!notify(title, text, ms))
        m_icon.showMessage(title, text, QSystemTrayIcon::Information, ms);
}

void TrayIcon::showConnectionWarning(const QString &englishText)
{
    showBalloon(englishText);
    // This is set after showBalloon, which clears it, so only this balloon opens Connection
    // options when clicked.
    m_lastWasConnectionWarning = true;
}

bool TrayIcon::notify(const QString &title, const QString &text, int ms)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // interface() may be null even on a connected bus, so it is checked before asking whether the
    // service is registered.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // A new balloon replaces the one still showing.
    call << kTitle << m_notification << QStringLiteral("dialog-information") << title << text
         << QStringList { QStringLiteral("default"), GetLang(QStringLiteral("Open")) } << QVariantMap() << ms;
    // This blocks the thread for up to kNotifyTimeoutMs (2 s). A timeout or an error reply returns
    // false so that the caller falls back to the icon.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kNotifyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The first reply argument is the server's id for this notification. It is kept for the next
    // replacement and for matching ActionInvoked.
    m_notification = reply.arguments().first().toUInt();
    return true;
}

void TrayIcon::notificationAction(uint id, const QString &key)
{
    // Id 0 means nothing has been sent through the service yet, so it never matches.
    if (id == m_notification && m_notification != 0 && key == u"default")
        balloonClick();
}

void TrayIcon::balloonClick()
{
    if (m_lastWasConnectionWarning) {
        m_lastWasConnectionWarning = false;
        m_main.showConnectionOptions();
        return;
    }
    Q_EMIT balloonClicked(m_lastText);
}
