#include "KestrelApp.h"

#include "AppInfo.h"
#include "Delay.h"
#include "DiagnosticLog.h"
#include "InfoBox.h"
#include "LanguageSelector.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "StartupFolder.h"
#include "StatusWindow.h"
#include "protocol/ReachabilityProbe.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kProbeTimeoutMs = 3000;
constexpr int kStatusErrorMs = 3000;
} // namespace

KestrelApp::KestrelApp(const CommandLine &options)
{
    // main() has checked that every name is a known network.
    for (const auto &[name, address] : options.servers) {
        m_networks.overrideAddress(name, address);
        DiagnosticLog::write(QStringLiteral("network"), name + QStringLiteral(" = ") + address);
    }
    m_state.programFolder = QApplication::applicationDirPath() + u'/';
}

KestrelApp::~KestrelApp()
{
    Catalogue::setCurrent(nullptr);
}

void KestrelApp::start()
{
    createLoginWindow();
    m_main = std::make_unique<MainWindow>(m_state);
    m_status = std::make_unique<StatusWindow>(m_login.get());
    m_language = std::make_unique<LanguageSelector>(*m_catalogue);

    connect(m_login.get(), &LoginWindow::logonClicked, this, &KestrelApp::logon);
    connect(m_login.get(), &LoginWindow::changeLanguageClicked, this, &KestrelApp::showLanguageSelector);
    connect(m_login.get(), &LoginWindow::startupTimerFired, this, &KestrelApp::startupTimerFired);
    connect(m_login.get(), &LoginWindow::closing, this, &KestrelApp::programEnd);
    connect(m_language.get(), &LanguageSelector::languageChanged, this, &KestrelApp::languageChanged);
    // Closing the main window closes the login window, which ends the program.
    connect(m_main.get(), &MainWindow::closed, m_login.get(), &QWidget::close);

    if (QScreen *screen = QApplication::primaryScreen())
        m_login->move(screen->availableGeometry().center() - m_login->rect().center());
    m_login->show();
    // The first paint after the window is mapped.
    QTimer::singleShot(0, this, &KestrelApp::loginWindowShown);
}

void KestrelApp::createLoginWindow()
{
    m_login = std::make_unique<LoginWindow>();

    const StartupFolder::Result startup =
        StartupFolder::run(StartupFolder::GetMyDocuments(), m_state.programFolder, m_credentials, Delay);
    m_state.dataFolder = startup.dataFolder;
    m_catalogue = std::make_unique<Catalogue>(m_state.dataFolder + QStringLiteral("kestreltv.lng"));
    Catalogue::setCurrent(m_catalogue.get());

    if (!startup.error.isEmpty()) {
        QMessageBox::critical(nullptr, AppInfo::kTitle, startup.error);
        return;
    }
    if (!startup.settingsError.isEmpty()) {
        QMessageBox::warning(nullptr, AppInfo::kTitle,
                             GetLang(QStringLiteral("Kestrel TV can't write settings to folder ("))
                                 + m_state.dataFolder
                                 + GetLang(QStringLiteral("). Please check the folder security tab.")));
    } else {
        m_catalogue->setLanguage(startup.language);
        m_storedNetwork = startup.mainserver;
        m_networks.setUseAddressTable(startup.nodns);
        m_login->userField()->setText(startup.user);
        m_login->passwordField()->setText(startup.password);
        m_state.autoLogon = startup.autoLogon;
        // The start-up timer enables them again and presses Logon.
        if (startup.autoLogon)
            m_login->setCredentialButtonsEnabled(false);
    }
    m_login->ChangeLanguage();
}

QString KestrelApp::networkDisplayText() const
{
    return GetLang(QStringLiteral("Kestrel Network")) + QStringLiteral(": ")
           + NetworkTables::NormalizeName(m_networks.GetServer2(m_state.serverBaseAddress));
}

void KestrelApp::loginWindowShown()
{
    if (!m_state.firstPaintPending)
        return;
    m_state.firstPaintPending = false;
    m_state.serverBaseAddress = m_networks.GetServer(m_storedNetwork);
    m_login->setNetworkText(networkDisplayText());
    m_login->setWindowTitle(GetLang(QStringLiteral("Welcome!")));
    m_login->userField()->setFocus();
}

void KestrelApp::startupTimerFired()
{
    if (m_catalogue->language().isEmpty())
        showLanguageSelector();
    m_login->setCredentialButtonsEnabled(true);
    if (m_state.serverBaseAddress.isEmpty() && !m_storedNetwork.isEmpty())
        m_state.serverBaseAddress = m_networks.GetServer(m_storedNetwork);
    m_login->setNetworkText(networkDisplayText());
    if (m_state.autoLogon && !m_login->userField()->text().isEmpty()
        && !m_login->passwordField()->text().isEmpty())
        m_login->logonButton()->click();
}

void KestrelApp::logon()
{
    if (m_login->userField()->text().isEmpty() || m_login->passwordField()->text().isEmpty()) {
        InfoBox(m_login.get(), QStringLiteral("Missing username or password..."));
        return;
    }
    m_status->showText(QStringLiteral("connecting..."));
    Delay(10);
    if (!ReachabilityProbe::probe(m_state.serverBaseAddress, kProbeTimeoutMs)) {
        m_status->showFor(QStringLiteral("communication error..."), kStatusErrorMs);
        return;
    }
    m_status->hide();
}

void KestrelApp::showLanguageSelector()
{
    m_language->exec();
}

void KestrelApp::languageChanged()
{
    m_login->ChangeLanguage();
    m_login->setNetworkText(networkDisplayText());
    m_main->ChangeLanguage();
}

void KestrelApp::requestClose()
{
    if (m_main && m_main->isVisible())
        m_main->close();
    else if (m_login)
        m_login->close();
}

void KestrelApp::programEnd()
{
    if (!m_state.sessionNotStarted && signOffNotice) {
        signOffNotice();
        Delay(1000);
    }
    if (!m_state.dataFolder.isEmpty())
        QFile::remove(m_state.dataFolder + QStringLiteral("temp.jpg"));
    // The desktop's panels are never hidden here, so none has to be shown again.
    if (launchUpdate)
        launchUpdate();
    m_status->hide();
    m_language->hide();
    DiagnosticLog::write(QStringLiteral("exit"), QStringLiteral("program end"));
    QApplication::quit();
}
