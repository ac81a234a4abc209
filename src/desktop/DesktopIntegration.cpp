#include "DesktopIntegration.h"

#include "tv/PlayerController.h"

#include "MprisStatus.h"
#include "OnTop.h"
#include "PowerOff.h"
#include "ShutdownPrompt.h"
#include "ShutdownTimer.h"
#include "TrayIcon.h"
#include "tv/ChannelSwitcher.h"
#include "app/DiagnosticLog.h"
#include "tv/MainWindow.h"
#include "tv/OptionsPage.h"
#include "protocol/SessionController.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QMenu>

DesktopIntegration::DesktopIntegration(Parts parts, std::unique_ptr<PowerOff> powerOff)
    : m(parts), m_powerOff(std::move(powerOff))
{
    m_tray = std::make_unique<TrayIcon>(m.main, m.login);
    m_prompt = std::make_unique<ShutdownPrompt>(*m_powerOff, &m.main);
    m_timer = std::make_unique<ShutdownTimer>(*m.main.shutdownMenu(), *m_prompt, &m.main);
    m_mpris = std::make_unique<MprisStatus>();

    connect(m.main.onTopAction(), &QAction::toggled, this, [this](bool onTop) {
        OnTop::apply(m.main, onTop);
        DiagnosticLog::write(QStringLiteral("on-top"), onTop ? QStringLiteral("on") : QStringLiteral("off"));
    });
    connect(m_prompt.get(), &ShutdownPrompt::powerOffRefused, this,
        [this] { m_tray->showBalloon(QStringLiteral("Kestrel TV could not shut down your computer...")); });

    ChannelSwitcher &switcher = m.switcher;
    switcher.trayBalloon = [this](const QString &text) { m_tray->showBalloon(text); };
    // The player's only balloon is the connection warning, whose click opens the Connection options.
    m.player.trayBalloon = [this](const QString &text) { m_tray->showConnectionWarning(text); };
    connect(m_tray.get(), &TrayIcon::balloonClicked, &switcher, &ChannelSwitcher::oneDayOffer);
    m.player.playbackStarted = [this](const QString &title) {
        m_mpris->UpdateYahooStatus(MprisStatus::watchingText(title), m.main.optionsPage()->yahooStatus());
    };
    // The status goes when the main window closes (logout or the end of the program).
    connect(&m.session, &SessionController::sessionEnded, this,
        [this] { m_mpris->UpdateYahooStatus({}, false); });
    // "Start minimized": the main window goes to the tray after each sign-in, if there is a tray to find it
    // in.
    connect(&m.session, &SessionController::sessionStarted, this, [this] {
        if (m.main.optionsPage()->startMinimized() && QSystemTrayIcon::isSystemTrayAvailable()
            && m.main.isVisible())
            m_tray->Minimizeaza();
    });

    m_mpris->playPause = [this] { m.player.togglePause(); };
    m_mpris->next = [this] { m.switcher.ChannelNext(); };
    m_mpris->previous = [this] { m.switcher.ChannelPrevious(); };
    m_mpris->raise = [this] {
        m.main.show();
        m.main.raise();
    };
    connect(&m.player, &PlayerController::pausedChanged, this, &DesktopIntegration::updatePlaybackStatus);
    // Coming back to the application: the login window does not stand beside a shown main window.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m.main.isVisible() && m.login.isVisible())
            m.login.hide();
    });
    // The advertisement browser is made inside this panel when the first page opens.
    m.main.advertPanel()->installEventFilter(this);
}

bool DesktopIntegration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m.main.advertPanel() && event->type() == QEvent::ChildAdded) {
        auto *browser = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
        if (browser && browser->contextMenuPolicy() != Qt::CustomContextMenu) {
            // A right click on an advertisement opens the main pop-up menu, not the browser's own.
            browser->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(browser, &QWidget::customContextMenuRequested, this, [this] {
                if (m.main.currentPage() != MainWindow::Admin && m.main.selectedCaption() != u"Ruradaded")
                    m.main.popupMenu()->popup(QCursor::pos());
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::updatePlaybackStatus()
{
    if (m_mpris->playbackStatus() != u"Stopped")
        m_mpris->setPlaybackStatus(
            m.player.paused() ? QStringLiteral("Paused") : QStringLiteral("Playing"));
}
