#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

class QWidget;
class TrayWindow;

// The notification-area icon: hint "Kestrel TV", the main pop-up menu, the
// click action that hides and shows the main window, and balloons. A balloon
// goes to the desktop's notification service (org.freedesktop.Notifications)
// where there is one, and is drawn by the icon itself otherwise.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kBalloonMs = 10000;

    TrayIcon(TrayWindow &main, QWidget &login);
    ~TrayIcon() override;

    // The click action ("Minimizeaza"): nothing while the login window shows;
    // otherwise the main window is hidden when shown and shown when hidden.
    void Minimizeaza();
    // Title "Kestrel TV", information icon; the English text is translated here.
    void showBalloon(const QString &englishText, int ms = kBalloonMs);
    // A balloon with a title of its own; title and text come translated.
    void showTitledBalloon(const QString &title, const QString &text, int ms = kBalloonMs);
    // The connection-problems warning: a click on it opens the Connection options.
    void showConnectionWarning(const QString &englishText);

    QSystemTrayIcon &icon() { return m_icon; }
    // The double click: turns desktop playback off while it is on.
    std::function<void()> doubleClicked;

Q_SIGNALS:
    // A click on a balloon other than the connection warning (the text it showed, in English).
    void balloonClicked(const QString &englishText);

private Q_SLOTS:
    void notificationAction(uint id, const QString &key);

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void balloonClick();
    bool notify(const QString &title, const QString &text, int ms);

    TrayWindow &m_main;
    QWidget &m_login;
    QSystemTrayIcon m_icon;
    bool m_lastWasConnectionWarning = false;
    QString m_lastText;
    uint m_notification = 0;
};
