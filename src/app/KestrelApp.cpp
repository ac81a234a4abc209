/*
 * Builds and wires the whole client. The login window, data folder and language catalogue come
 * first, then the main window, session, playback, recording, desktop, remote control and the
 * remaining feature parts. Each part gets references to the shared state, session, network tables
 * and command channel members. The parts reach each other through Qt connections and std::function
 * hooks assigned here, so most cross-part behaviour is decided in this file. start() runs once
 * after construction; its order matters because later parts take references to earlier ones.
 * programEnd() ends the phone, sends the sign-off notice and quits.
 */
#include "KestrelApp.h"

#include "AppInfo.h"
#include "tv/ChannelSwitcher.h"
#include "tv/PlayerController.h"
#include "tv/MmsFramingProbe.h"
#include "desktop/DesktopIntegration.h"
#include "desktop/GlobalHotKeys.h"
#include "desktop/LogindPowerOff.h"
#include "desktop/ShutdownPrompt.h"
#include "desktop/TrayIcon.h"
#include "remote/RemoteCommands.h"
#include "app/ModuleLoader.h"
#include "app/AtomicFile.h"
#include "tv/PlayerView.h"
#include "admin/EduAdminWindow.h"
#include "admin/EduUsers.h"
#include "admin/ExcelReport.h"
#include "admin/ExcelReportWindow.h"
#include "admin/MobileStreamsWindow.h"
#include "admin/ReportingCenterWindow.h"
#include "admin/ServersMonitor.h"
#include "admin/ServersMonitorWindow.h"
#include "admin/StbLink.h"
#include "admin/StbLinkWindow.h"
#include "protocol/ServerAddress.h"
#include "vod/AdVodWindow.h"
#include "vod/ClipApproval.h"
#include "vod/ClipUpload.h"
#include "vod/ClipUploadWindow.h"
#include "vod/VodGeneralWindow.h"
#include "vod/VodSelection.h"

#include <X11/keysym.h>
#include "Delay.h"
#include "DiagnosticLog.h"
#include "Edition.h"
#include "widgets/InfoBox.h"
#include "LanguageSelector.h"
#include "LoginLogic.h"
#include "LoginWindow.h"
#include "MainSettings.h"
#include "tv/MainWindow.h"
#include "recording/RecordingController.h"
#include "recording/RecordingPage.h"
#include "recording/RerunPage.h"
#include "tv/LazyWelcomeSound.h"
#include "NetworkSelector.h"
#include "tv/OptionsPage.h"
#include "protocol/SessionController.h"
#include "StartupFolder.h"
#include "StatusWindow.h"
#include "tv/LazyAdvertBrowser.h"
#include "tv/PlayerExtras.h"
#include "SelfUpdater.h"
#include "account/ParentalPrompt.h"
#include "account/PasswordAdminWindow.h"
#include "account/PasswordChange.h"
#include "account/PrivacyPolicyWindow.h"
#include "account/ProfileAnswer.h"
#include "account/RegistrationWindow.h"
#include "account/SignupWindow.h"
#include "account/SubscriptionCentre.h"
#include "account/SubscriptionCentreWindow.h"
#include "account/SubscriptionsController.h"
#include "account/SubscriptionsWindow.h"
#include "SettingsStore.h"
#include "golive/GoLiveController.h"
#include "golive/GoLiveDirectory.h"
#include "golive/GoLivePage.h"
#include "golive/GoLiveWindow.h"
#include "account/ParentalSettingsWindow.h"
#include "protocol/ReachabilityProbe.h"
#include "vod/CommentController.h"
#include "vod/CommentWindow.h"
#include "vod/AdsController.h"
#include "app/NetworkProfile.h"
#include "edu/AuthoringWindows.h"
#include "edu/EduController.h"
#include "edu/EduListWindow.h"
#include "edu/EduPage.h"
#include "edu/EduQuestionWindow.h"
#include "edu/EduSlideWindow.h"
#include "vod/MyAdsPage.h"
#include "vod/NewAdWindow.h"
#include "protocol/LazyFtpTransfer.h"
#include "vod/TitleBar.h"
#include "vod/VodController.h"
#include "vod/VodWindowSurface.h"
#include "account/InvitationWindow.h"
#include "phone/CallHistory.h"
#include "phone/CallHistoryWindow.h"
#include "phone/Phonebook.h"
#include "phone/PhonebookWindow.h"
#include "phone/PhoneController.h"
#include "phone/PhonePage.h"
#include "phone/PhoneWindowSurface.h"
#include "phone/SipPhone.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {
// The log-on reachability probe may take this many milliseconds before the server counts as
// unreachable. kStatusErrorMs is how long the failure text then stays in the status window.
constexpr int kProbeTimeoutMs = 3000;
constexpr int kStatusErrorMs = 3000;
// The successor service of an edition that retires this one.
const QString kHalcyonBase = QStringLiteral("https://halcyon.kestreltv.example");
// The maker's web host, where the blank advertisement page lives.
const QString kMakerWebHost = QStringLiteral("http://www.kestreltv.example");
// The network "sindor_zelcom" has a monitoring server of its own, outside the network tables.
const QString kSindorZelcomMonitor = QStringLiteral("http://monitor.sindor-zelcom.kestreltv.example");
// The Excel reports' archives: a bound well above any month of statistics.
constexpr qint64 kReportArchiveLimit = 64 * 1024 * 1024;
// Two minutes for a whole report download, given to the transport as its total timeout rather than
// a per-read one.
constexpr long kReportTimeoutMs = 120000;
// Student accounts of the "sindor_" networks get an address at the school's domain.
constexpr char kSchoolMailDomain[] = "@school.sindor.example";
} // namespace

// Only records the command-line choices; no window exists until start(). Each --server pair
// replaces that network's address in the tables for this run and is logged, so the diagnostic log
// shows which servers were used.
KestrelApp::KestrelApp(const CommandLine &options)
{
    // main() has checked that every name is a known network.
    for (const auto &[name, address] : options.servers) {
        m_networks.overrideAddress(name, address);
        DiagnosticLog::write(QStringLiteral("network"), name + QStringLiteral(" = ") + address);
    }
    // Ends in '/', so file names are appended to it directly.
    m_state.programFolder = QApplication::applicationDirPath() + u'/';
    // CommandLine keeps the port as an int; it is narrowed here for the remote control's listener,
    // which is made in start().
    m_remotePort = quint16(options.remotePort);
    m_testCapture = options.testCapture;
}

KestrelApp::~KestrelApp()
{
    // Clears the process-wide current catalogue, which points at m_catalogue, before the members
    // (m_catalogue among them) are destroyed after this body.
    Catalogue::setCurrent(nullptr);
}

void KestrelApp::start()
{
    // This call must come first. It settles the data folder and the language catalogue that
    // everything below reads, and it creates m_login, the parent of several dialogs made next.
    createLoginWindow();
    m_main = std::make_unique<MainWindow>(m_state);
    m_status = std::make_unique<StatusWindow>(m_login.get());
    m_parentalSettings = std::make_unique<ParentalSettingsWindow>(m_parental);
    m_parentalPrompt = std::make_unique<ParentalPrompt>(m_parental, *m_parentalSettings);
    m_language = std::make_unique<LanguageSelector>(*m_catalogue);
    m_networkSelector = std::make_unique<NetworkSelector>();
    m_comments = std::make_unique<CommentWindow>();
    m_registration = std::make_unique<RegistrationWindow>(m_session, m_networks, m_channel, m_login.get());
    m_passwordAdmin = std::make_unique<PasswordAdminWindow>(m_session, m_channel, m_login.get());
    m_privacyPolicy = std::make_unique<PrivacyPolicyWindow>(m_login.get());
    m_signup = std::make_unique<SignupWindow>(m_session, m_networks, m_channel, m_login.get());
    // The controller looks up the network name through these lambdas at each call, so it sees the
    // network chosen at that moment. The student password is reread from the settings file each
    // time, and Delay lets the controller pause without freezing the windows.
    m_subscriptionsController = std::make_unique<SubscriptionsController>(SubscriptionsController::Parts{
        m_session, m_channel, [this] { return m_networks.GetServer2(m_session.serverBaseAddress).toLower(); },
        [this] { return QString(SettingsStore(m_state.dataFolder).read().get(Keys::studentpass)); }, Delay,
        Edition::kCardPayments});
    m_subscriptions = std::make_unique<SubscriptionsWindow>(*m_subscriptionsController, m_main.get());
    m_subscriptionCentre = std::make_unique<SubscriptionCentreWindow>([this] {
        return std::make_unique<SubscriptionCentre>(m_channel, m_session.serverBaseAddress, m_session.user);
    });
    // The history file is loaded now, before its window and the phone controller are built on it.
    m_callHistory = std::make_unique<CallHistory>(m_state.dataFolder + QStringLiteral("history.txt"));
    m_callHistory->load();
    m_phonebook = std::make_unique<Phonebook>(
        m_state.dataFolder + QStringLiteral("phonebook.lst"), m_state.dataFolder + QStringLiteral("phonebook.ini"));
    m_callHistoryWindow = std::make_unique<CallHistoryWindow>(*m_callHistory, m_main.get());
    m_phonebookWindow = std::make_unique<PhonebookWindow>(*m_phonebook, m_main.get());
    m_invitation = std::make_unique<InvitationWindow>(m_session, m_channel, m_main.get());

    // Main window creation reads its settings into the controls.
    const MainSettings settings = MainSettings::read(SettingsStore(m_state.dataFolder).read());
    m_main->optionsPage()->load(settings);
    m_parental.load(settings);

    m_sound = std::make_unique<LazyWelcomeSound>();
    // The advertisement panel starts on the blank page at the maker's web host.
    m_advert = std::make_unique<LazyAdvertBrowser>(m_main->advertPanel(),
                                                   kMakerWebHost + QStringLiteral("/ktvads/empty.htm"));
    m_sessionController = std::make_unique<SessionController>(SessionController::Parts{
        m_state, m_session, m_networks, m_channel, m_credentials, m_parental, *m_login, *m_main, *m_status,
        *m_networkSelector, m_sound.get(), m_advert.get()});

    // The player's probe checks whether an address answers with MMS framing, waiting up to 3000 ms
    // for it.
    m_player = std::make_unique<PlayerController>(
        PlayerController::Parts{m_state, m_session, m_channel, *m_main, m_advert.get(), {}, {},
            [](const QString &address) { return MmsFramingProbe::answersWithMmsFraming(address, 3000); }});
    m_switcher = std::make_unique<ChannelSwitcher>(ChannelSwitcher::Parts{
        m_state, m_session, m_channel, *m_login, *m_main, m_parental, *m_parentalPrompt, *m_sessionController,
        *m_player, &m_clock});
    // This is a hook rather than a signal: the session controller calls it to start the picked
    // channel, and it can only be set once the switcher exists.
    m_sessionController->startSelectedChannel = [this] { m_switcher->ChangeChannelClick(); };
    // m_sessionRunning follows the session's start and end signals; requestClose() reads it to
    // choose which window to close.
    connect(m_sessionController.get(), &SessionController::sessionStarted, this, [this] { m_sessionRunning = true; });
    connect(m_sessionController.get(), &SessionController::sessionEnded, this, [this] { m_sessionRunning = false; });
    // Direct slots of one signal run in the order they were connected. At session end the running
    // flag clears first, then playback stops, then come the recording, the title strip, the
    // comment window and Go Live, all connected further down.
    connect(m_sessionController.get(), &SessionController::sessionEnded, m_switcher.get(),
            &ChannelSwitcher::stopPlayback);
    ChannelSwitcher *switcher = m_switcher.get();
    PlayerController *player = m_player.get();
    connect(m_main.get(), &MainWindow::volumeMoved, player, &PlayerController::setVolumePosition);
    connect(m_main.get(), &MainWindow::volumeUpRequested, player, &PlayerController::VolumeUp);
    connect(m_main.get(), &MainWindow::volumeDownRequested, player, &PlayerController::VolumeDown);
    connect(m_main.get(), &MainWindow::muteRequested, player, &PlayerController::KTVMute);
    connect(m_main.get(), &MainWindow::playPauseRequested, player, &PlayerController::togglePause);
    connect(m_main.get(), &MainWindow::seekRequested, player, &PlayerController::seekTo);
    connect(m_main->optionsPage(), &OptionsPage::renderingModeChosen, player, &PlayerController::renderingModeChanged);
    connect(m_main->optionsPage(), &OptionsPage::keepAspectRatioChanged, player,
            &PlayerController::keepAspectRatioChanged);
    // Each sign-in sets the strip's controls for the chosen rendering mode.
    connect(m_sessionController.get(), &SessionController::sessionStarted, player,
            [this] { m_player->renderingModeChanged(m_main->optionsPage()->renderingMode()); });
    connect(m_main.get(), &MainWindow::messageClicked, switcher, &ChannelSwitcher::oneDayOffer);
    connect(m_main.get(), &MainWindow::channelNextRequested, switcher, &ChannelSwitcher::ChannelNext);
    connect(m_main.get(), &MainWindow::channelPreviousRequested, switcher, &ChannelSwitcher::ChannelPrevious);
    // System-wide keys: Ctrl+, and Ctrl+. seek; Escape leaves full screen while in it.
    m_hotKeys = std::make_unique<GlobalHotKeys>();
    // The && skips the second grab when the first fails, so seekKeys is true only when both keys
    // are grabbed. The main window is told to use its own step keys when it is false, and the
    // outcome is logged.
    const bool seekKeys = m_hotKeys->grab(XK_comma, true, [player] { player->seek(-1); })
                          && m_hotKeys->grab(XK_period, true, [player] { player->seek(1); });
    m_main->setChannelStepKeys(!seekKeys);
    DiagnosticLog::write(QStringLiteral("hotkeys"), seekKeys ? QStringLiteral("system-wide")
                                                             : QStringLiteral("window keys only"));
    // Escape is grabbed only while the window is in full screen and released when it leaves, so
    // other programs get the key the rest of the time.
    connect(m_main.get(), &MainWindow::fullScreenChanged, this, [this](bool fullScreen) {
        if (fullScreen)
            m_hotKeys->grab(XK_Escape, false, [this] {
                if (m_main->videoFullScreen())
                    m_main->toggleFullScreen();
            });
        else
            m_hotKeys->release(XK_Escape, false);
    });
    // Disconnect stops the stream; the session itself stays.
    connect(m_main.get(), &MainWindow::disconnectRequested, player, &PlayerController::Disconnect);

    // Built after the switcher and the player, which it takes by reference. continueRerun is then
    // given to the player, so a re-run resumes through the recording controller.
    m_recording = std::make_unique<RecordingController>(RecordingController::Parts{
        m_state, m_session, m_channel, *m_login, *m_main, m_parental, *m_parentalPrompt, *m_sessionController,
        *m_switcher, *m_player, *m_main->recordingPage(), *m_main->rerunPage()});
    m_player->continueRerun = [this] { m_recording->continueRerun(); };
    // Logout and close finalise a running recording before the session ends.
    connect(m_sessionController.get(), &SessionController::sessionEnded, m_recording.get(),
            [this] { m_recording->stopForSessionEnd(m_session.logout); });
    // On each sign-in the Re-Run page takes the current 24-hour choice. The recording page hides
    // its picture on any network whose display name contains the operator edition's name, compared
    // without regard to case.
    connect(m_sessionController.get(), &SessionController::sessionStarted, m_recording.get(), [this] {
        m_main->rerunPage()->ChangeTimeFormat(m_main->optionsPage()->time24h());
        m_main->recordingPage()->setPicVisible(!networkDisplayName().contains(QStringLiteral("zelcom"),
                                                                              Qt::CaseInsensitive));
    });

    // The tray, "On Top", the automatic shutdown, the watching status; then the remote control.
    m_desktop = std::make_unique<DesktopIntegration>(
        DesktopIntegration::Parts{*m_main, *m_login, *m_sessionController, *m_switcher, *m_player},
        std::make_unique<LogindPowerOff>());
    // The remote control listens on m_remotePort, 81 unless --remote-port gave another. Its
    // minimize and shutdown hooks go through the tray and the shutdown prompt, so a remote request
    // does what the matching desktop action does.
    m_remote = std::make_unique<RemoteCommands>(
        RemoteCommands::Parts{*m_main, *m_sessionController, *m_switcher, *m_player, m_remotePort});
    m_remote->minimize = [this] { m_desktop->tray().Minimizeaza(); };
    m_remote->shutdown = [this] { m_desktop->shutdownPrompt().run(); };
    connect(m_main.get(), &MainWindow::desktopPlaybackChosen, player, &PlayerController::toggleDesktopPlayback);
    // A double click on the tray icon ends desktop playback.
    m_desktop->tray().doubleClicked = [this] {
        if (m_player->desktopPlayback())
            m_player->toggleDesktopPlayback();
    };
    m_remote->startRecording = [this] { m_recording->Start(); };
    m_remote->stopRecording = [this] { m_recording->Stop(); };
    // A scheduled recording that asked for it shuts the computer down when it ends.
    m_recording->shutdownRequested = [this] { m_desktop->shutdownPrompt().run(); };
    // The Re-Run page's hour list follows "24 hour time format".
    connect(m_main->optionsPage(), &OptionsPage::timeFormatChanged, m_main->rerunPage(), &RerunPage::ChangeTimeFormat);

    // Video on demand: a catalogue title is asked for, bought and played.
    m_vodSurface = std::make_unique<VodWindowSurface>(VodWindowSurface::Parts{
        *m_main, *m_sessionController, *m_player, *m_parentalPrompt, [this] {
            // The network name is looked up at each call, so the surface follows a network change
            // made after start-up.
            return m_networks.GetServer2(m_session.serverBaseAddress);
        }});
    m_vodSurface->balloon = [this](const QString &text, int ms) { m_desktop->tray().showBalloon(text, ms); };
    m_vod = std::make_unique<VodController>(
        VodController::Parts{m_session, m_channel, m_parental, *m_vodSurface});
    connect(m_main.get(), &MainWindow::catalogueTitleChosen, this,
            [this](const QString &title, bool adult) { m_vod->request(title, adult); });
    connect(m_main->titleBar(), &TitleBar::rateClicked, this, [this](const QString &grade) { m_vod->rate(grade); });
    connect(m_main->titleBar(), &TitleBar::homePageClicked, this, [this] {
        // An empty home page address opens nothing.
        if (!m_main->homePage().isEmpty())
            QDesktopServices::openUrl(QUrl(m_main->homePage()));
    });
    // Whatever plays next, and the end of a session, take the title's strip and Play button away.
    connect(player, &PlayerController::contentStarted, this, [this] { m_main->setTitleControlsShown(false); });
    connect(m_sessionController.get(), &SessionController::sessionEnded, this,
            [this] { m_main->setTitleControlsShown(false); });

    // Self-update, and what lies around the player.
    m_updater = std::make_unique<SelfUpdater>(
        SelfUpdater::Parts{m_state, m_session, m_networks, *m_login, *m_main, *m_status});
    // The session controller starts the self-update through this hook. launchUpdate is a separate
    // hook that programEnd() calls at exit.
    m_sessionController->startSelfUpdate = [this] { m_updater->UpdateLaunch(); };
    launchUpdate = [this] { m_updater->launchIfReady(); };
    m_extras = std::make_unique<PlayerExtras>(PlayerExtras::Parts{
        m_state, m_session, m_networks, m_channel, *m_main, *m_sessionController, *m_switcher, *m_player,
        *m_advert, [this] {
            // The guide of a re-run shows the day and hour the Re-Run page plays.
            GuidePanel::RerunChoice choice;
            RerunPage *rerun = m_main->rerunPage();
            choice.rerun = m_player->contentKind() == u"rerun";
            choice.weekday = rerun->weekdayBox()->currentIndex() + 1; // Monday first: 1..7, 0 for none
            // qMax turns an empty hour box (index -1) into hour 0; an empty weekday box (index -1)
            // gives weekday 0, "none".
            choice.hour = qMax(0, rerun->timeBox()->currentIndex());
            choice.channel = rerun->picker()->currentText();
            return choice;
        }});
    // Kept as a hook, so programEnd() can send the notice without reaching PlayerExtras itself.
    signOffNotice = [this] { m_extras->sendSignOffNotice(); };

    // The comment window, for the title last played.
    m_commentController = std::make_unique<CommentController>(m_session, m_channel, *m_comments);
    CommentController *comments = m_commentController.get();
    connect(m_comments.get(), &CommentWindow::sendRequested, comments, &CommentController::send);
    connect(m_comments.get(), &CommentWindow::reportRequested, comments, &CommentController::report);
    connect(m_comments.get(), &CommentWindow::closed, comments, &CommentController::closed);
    // The window opens for the title the player holds at the moment of the click, not for one
    // fixed when this was connected.
    connect(m_main.get(), &MainWindow::commentRequested, comments,
        [this] { m_commentController->openForTitle(m_player->currentTitle()); });
    comments->logout = [this] { m_sessionController->Logout(); };
    comments->trayBalloon = [this](const QString &text) { m_desktop->tray().showBalloon(text); };
    // "Now watching" counts the comments of the title being played.
    comments->countChanged = [this](const QString &subject, const QString &count) {
        // A count of "-1" is not shown, and a count for a title that is no longer playing is
        // dropped.
        if (subject == m_player->currentTitle() && count != u"-1")
            m_main->setNowWatching(subject, count);
    };
    // The thread belongs to the session: it closes with it, and the next one starts with nothing played.
    connect(m_sessionController.get(), &SessionController::sessionEnded, m_comments.get(), [this] {
        m_comments->close();
        m_player->forgetCurrentTitle();
    });

    // These builders read m_main, m_sessionController, m_player, m_recording and
    // m_commentController, so they must follow the code above. createAuthoring() must also follow
    // createEdu(), because it fills the EDU controller's hooks and uses its list window.
    createPhone();
    createAds();
    createClipWindows();
    createGoLive();
    createAdminWindows();
    createEdu();
    createAuthoring();

    // firstShown leads to firstPaint(), which picks the stored network's server and applies its
    // branding the first time only.
    connect(m_login.get(), &LoginWindow::firstShown, this, &KestrelApp::firstPaint);
    connect(m_login.get(), &LoginWindow::logonClicked, this, &KestrelApp::logon);
    connect(m_login.get(), &LoginWindow::signupClicked, this, &KestrelApp::freeSignup);
    connect(m_login.get(), &LoginWindow::changeLanguageClicked, this, &KestrelApp::showLanguageSelector);
    connect(m_login.get(), &LoginWindow::recoverPasswordClicked, this, &KestrelApp::openPasswordAdmin);
    connect(m_main->optionsPage(), &OptionsPage::passwordAdminClicked, this, &KestrelApp::openPasswordAdmin);
    connect(m_main.get(), &MainWindow::updateProfileRequested, this, &KestrelApp::updateProfile);

    // Subscriptions: the Account page's button and balance, a refused channel, the operator's centre.
    m_subscriptionsController->updateChannels
        = [this](const QString &list) { m_sessionController->UpdateChannels(list); };
    m_subscriptionsController->updateCredits
        = [this](const QString &balance) { m_sessionController->UpdateCredits(balance); };
    connect(m_main.get(), &MainWindow::subscriptionsRequested, this, &KestrelApp::showSubscriptions);
    // The credits button opens the subscriptions only on networks whose name does not start with
    // "sindor_"; on those networks a click does nothing.
    connect(m_main.get(), &MainWindow::creditsClicked, this, [this] {
        if (!m_networks.GetServer2(m_session.serverBaseAddress).startsWith(QStringLiteral("sindor_")))
            showSubscriptions();
    });
    // A channel the switcher refuses opens the same subscriptions window, with its payment pages
    // reread from the settings.
    m_switcher->showSubscriptions = [this] { showSubscriptions(); };
    connect(m_sessionController.get(), &SessionController::creditsUpdated, m_subscriptions.get(),
            &SubscriptionsWindow::showBalance);
    connect(m_subscriptions.get(), &SubscriptionsWindow::openPaymentPage, this,
            [](const QUrl &address) { QDesktopServices::openUrl(address); });
    connect(m_subscriptions.get(), &SubscriptionsWindow::createStudentAccount, this,
            &KestrelApp::createStudentAccount);
    connect(m_subscriptions.get(), &SubscriptionsWindow::updateStudentAccount, this,
            &KestrelApp::updateStudentAccount);
    m_sessionController->showSubscriptionCentre = [this] { m_subscriptionCentre->exec(); };
    // Queued: StartStuff runs from the event loop after the emitting code has returned, not inside
    // the window's own signal handler.
    connect(m_subscriptionCentre.get(), &SubscriptionCentreWindow::channelsChosen, m_sessionController.get(),
            &SessionController::StartStuff, Qt::QueuedConnection);
    connect(m_registration.get(), &RegistrationWindow::accountSaved, this, &KestrelApp::accountSaved);
    connect(m_signup.get(), &SignupWindow::accountSaved, this, &KestrelApp::accountSaved);
    connect(m_registration.get(), &RegistrationWindow::privacyPolicyClicked, m_privacyPolicy.get(),
        &QDialog::exec);
    connect(m_signup.get(), &SignupWindow::privacyPolicyClicked, m_privacyPolicy.get(), &QDialog::exec);
    connect(m_passwordAdmin.get(), &PasswordAdminWindow::passwordChanged, this, &KestrelApp::passwordChanged);
    connect(m_passwordAdmin.get(), &PasswordAdminWindow::logoutRequested, m_sessionController.get(),
        &SessionController::Logout);
    // After the network choice, focus returns to the password field, ready for log-on.
    connect(m_login.get(), &LoginWindow::changeNetworkClicked, this, [this] {
        showNetworkSelector();
        m_login->passwordField()->setFocus();
    });
    connect(m_login.get(), &LoginWindow::startupTimerFired, this, &KestrelApp::startupTimerFired);
    connect(m_login.get(), &LoginWindow::closing, this, &KestrelApp::programEnd);
    connect(m_language.get(), &LanguageSelector::languageChanged, this, &KestrelApp::languageChanged);
    connect(m_networkSelector.get(), &QDialog::accepted, this, &KestrelApp::networkChosen);
    connect(m_main->optionsPage(), &OptionsPage::languageClicked, this, &KestrelApp::showLanguageSelector);
    connect(m_main->optionsPage(), &OptionsPage::parentalControlClicked, m_parentalPrompt.get(),
            &ParentalPrompt::askForAccess);
    connect(m_main.get(), &MainWindow::enableAdultContentChosen, m_parentalPrompt.get(),
            &ParentalPrompt::askForAccess);
    // Queued for the same reason as channelsChosen above: accepted parental settings restart the
    // session's set-up once the window's handler has returned.
    connect(m_parentalSettings.get(), &ParentalSettingsWindow::settingsAccepted, m_sessionController.get(),
            &SessionController::StartStuff, Qt::QueuedConnection);

    // Centred on the primary screen's free area; with no primary screen the window keeps its
    // default place.
    if (QScreen *screen = QApplication::primaryScreen())
        m_login->move(screen->availableGeometry().center() - m_login->rect().center());
    // Shown last, after every connection exists, so firstShown and the start-up timer find their
    // handlers in place.
    m_login->show();
}

void KestrelApp::createAds()
{
    m_newAd = std::make_unique<NewAdWindow>(m_main.get());
    MyAdsPage *page = m_main->myAdsPage();
    // The factory lets the controller make an FTP transfer when it needs one. ftpAccount rereads
    // the settings file at each call, so changes to the account there are seen without a restart.
    m_ads = std::make_unique<AdsController>(AdsController::Parts{
        m_session, m_channel, *page, *m_newAd, m_state.dataFolder,
        [](const FtpTransfer::Options &options) { return std::make_unique<LazyFtpTransfer>(options); }});
    AdsController *ads = m_ads.get();
    // StrictMode makes QUrl reject a malformed address instead of correcting it, so such an
    // address gives an invalid URL that opens nothing.
    ads->openAddress = [](const QString &address) { QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)); };
    // Local files open through a file URL, with the desktop's handler for their type.
    ads->openFile = [](const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    ads->ftpAccount = [this] {
        const SettingsView settings = SettingsStore(m_state.dataFolder).read();
        return std::pair{settings.get(Keys::ftpuser), settings.get(Keys::ftppass)};
    };
    connect(page, &MyAdsPage::shown, ads, &AdsController::refresh);
    connect(page, &MyAdsPage::refreshClicked, ads, &AdsController::refresh);
    connect(page, &MyAdsPage::adSelected, ads, &AdsController::adSelected);
    connect(page, &MyAdsPage::viewClicked, ads, &AdsController::view);
    connect(page, &MyAdsPage::addNewClicked, ads, &AdsController::addNew);
    connect(m_newAd.get(), &NewAdWindow::shown, ads, &AdsController::newAdShown);
    connect(m_newAd.get(), &NewAdWindow::pictureChosen, ads, &AdsController::pictureChosen);
    connect(m_newAd.get(), &NewAdWindow::previewClicked, ads, &AdsController::preview);
    connect(m_newAd.get(), &NewAdWindow::okClicked, ads, &AdsController::ok);
    connect(m_newAd.get(), &NewAdWindow::infoClicked, ads, &AdsController::info);
    connect(m_newAd.get(), &NewAdWindow::cancelClicked, ads, &AdsController::cancel);
    // Links of advertisement pages that ask for a new window.
    m_advert->setNewWindowHandler([ads](const QString &address) { ads->advertisementClicked(address); });
}

void KestrelApp::createPhone()
{
    // The SIP stack comes from its module the first time the Phone page shows.
    m_sipPhone = std::make_unique<SipPhone>();
    PhonePage *page = m_main->phonePage();
    // The surface gets a welcome-sound player of its own, apart from m_sound. Its balloons go
    // through m_desktop, which is read only when a balloon is shown.
    m_phoneSurface = std::make_unique<PhoneWindowSurface>(PhoneWindowSurface::Parts { *page, *m_main,
        *m_sessionController, *m_status, m_state.dataFolder,
        [this](const QString &text, int ms) { m_desktop->tray().showBalloon(text, ms); },
        std::make_unique<LazyWelcomeSound>() });
    m_phone = std::make_unique<PhoneController>(PhoneController::Parts {
        m_session, m_channel, *m_sipPhone, *m_callHistory, *m_phoneSurface, m_state.dataFolder });
    PhoneController *phone = m_phone.get();
    connect(page, &PhonePage::shown, phone, &PhoneController::pageShown);
    connect(page, &PhonePage::dialClicked, phone, &PhoneController::dial);
    connect(page, &PhonePage::hangUpClicked, phone, &PhoneController::hangUp);
    connect(page, &PhonePage::checkClicked, phone, &PhoneController::checkNumber);
    connect(page, &PhonePage::keyClicked, phone, &PhoneController::keyPressed);
    connect(page, &PhonePage::speakerVolumeMoved, phone, &PhoneController::speakerVolumeMoved);
    connect(page, &PhonePage::microphoneVolumeMoved, phone, &PhoneController::microphoneVolumeMoved);
    connect(page, &PhonePage::speakerMuteToggled, phone, &PhoneController::speakerMuted);
    connect(page, &PhonePage::microphoneMuteToggled, phone, &PhoneController::microphoneMuted);
    // The history and phonebook windows are children of the main window; a number chosen in either
    // only fills the Phone page.
    connect(page, &PhonePage::historyClicked, m_callHistoryWindow.get(), &CallHistoryWindow::showWindow);
    connect(page, &PhonePage::phonebookClicked, m_phonebookWindow.get(), &PhonebookWindow::showWindow);
    // "Use Number" and "Place Call" put the number into the Phone page; the user dials.
    connect(m_callHistoryWindow.get(), &CallHistoryWindow::numberChosen, page, &PhonePage::setNumber);
    connect(m_phonebookWindow.get(), &PhonebookWindow::numberChosen, page, &PhonePage::setNumber);
    // An invitation from the phonebook fills the invitation window with the contact's details and
    // shows it modally.
    connect(m_phonebookWindow.get(), &PhonebookWindow::invitationRequested, this,
        [this](const QString &kind, const QString &name, const QString &mobile, const QString &email) {
            m_invitation->prepare(kind, name, mobile, email);
            m_invitation->exec();
        });
    // No call stays up, and charged, after its session.
    connect(m_sessionController.get(), &SessionController::sessionEnding, phone, &PhoneController::endCall);
}

void KestrelApp::createLoginWindow()
{
    m_login = std::make_unique<LoginWindow>(m_session);

    // StartupFolder::run settles the data folder from the documents folder and the program folder,
    // reads the stored settings and the password through m_credentials, and pauses through Delay
    // without freezing the windows.
    const StartupFolder::Result startup =
        StartupFolder::run(StartupFolder::GetMyDocuments(), m_state.programFolder, m_credentials, Delay);
    m_state.dataFolder = startup.dataFolder;
    // The catalogue is made even when start-up failed, so GetLang has a current catalogue for the
    // messages below.
    m_catalogue = std::make_unique<Catalogue>(m_state.dataFolder + QStringLiteral("kestreltv.lng"));
    Catalogue::setCurrent(m_catalogue.get());

    // A hard error leaves the login fields empty and skips ChangeLanguage(); start() still goes on
    // to build everything else.
    if (!startup.error.isEmpty()) {
        QMessageBox::critical(nullptr, AppInfo::kTitle, startup.error);
        return;
    }
    // When the folder cannot be written, none of the stored choices is applied: language, network,
    // user and password stay empty.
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
        m_state.autoLogon = startup.autologin;
        // The start-up timer enables them again and presses Logon.
        if (startup.autoLogon)
            m_login->setCredentialButtonsEnabled(false);
    }
    m_login->ChangeLanguage();
}

QString KestrelApp::networkDisplayName() const
{
    // GetServer2 turns the session's server address back into its network name, and NormalizeName
    // gives the form shown to the user. networkDisplayText() puts the translated label in front.
    return NetworkTables::NormalizeName(m_networks.GetServer2(m_session.serverBaseAddress));
}

QString KestrelApp::networkDisplayText() const
{
    return GetLang(QStringLiteral("Kestrel Network")) + QStringLiteral(": ") + networkDisplayName();
}

void KestrelApp::applyNetwork()
{
    // The branding takes today's date as well as the network, so it can differ between runs on the
    // same network.
    const LoginLogic::Branding branding = LoginLogic::ChangeLogo(networkDisplayName(), QDate::currentDate());
    QApplication::setApplicationName(branding.applicationTitle);
    m_login->applyBranding(branding, m_state.dataFolder);
    // On a locked network the login window is told to keep the user from changing network.
    m_login->setNetworkLocked(LoginLogic::isLockedNetwork(networkDisplayName()));
    m_login->setNetworkText(networkDisplayText());
}

void KestrelApp::firstPaint()
{
    // Runs once only. The flag keeps a later firstShown from resetting the server address to the
    // stored network after the user has picked another.
    if (!m_state.firstPaintPending)
        return;
    m_session.serverBaseAddress = m_networks.GetServer(m_storedNetwork);
    applyNetwork();
    m_state.firstPaintPending = false;
    m_login->fadeInAndReveal();
}

void KestrelApp::startupTimerFired()
{
    // An empty language means none was stored. The selector is modal, so the steps below wait for
    // a choice.
    if (m_catalogue->language().isEmpty())
        showLanguageSelector();
    m_login->setCredentialButtonsEnabled(true);
    // A server set by firstPaint() or by the selector is kept. Otherwise the stored network is
    // used, and the user is asked only when none is stored.
    if (m_session.serverBaseAddress.isEmpty()) {
        if (!m_storedNetwork.isEmpty())
            m_session.serverBaseAddress = m_networks.GetServer(m_storedNetwork);
        else
            showNetworkSelector();
    }
    m_login->setNetworkText(networkDisplayText());
    // Automatic log-on clicks the button, so it runs the same logon() slot as a user's click, and
    // only when both user and password are known.
    if (m_state.autoLogon && !m_session.user.isEmpty() && !m_session.password.isEmpty())
        m_login->logonButton()->click();
}

void KestrelApp::logon()
{
    // A migration build never logs on here; it hands the account over to the successor service
    // instead.
    if (Edition::kMigration) {
        migrationHandOff();
        return;
    }
    if (m_session.user.isEmpty() || m_session.password.isEmpty()) {
        InfoBox(m_login.get(), QStringLiteral("Missing username or password..."));
        return;
    }
    // The selector is shown when no network is chosen yet; the steps below go on with whatever
    // address it leaves.
    if (m_session.serverBaseAddress.isEmpty())
        showNetworkSelector();
    m_status->showText(QStringLiteral("connecting..."));
    // A 10 ms pause that runs the event loop lets the status text paint before the probe, which
    // blocks for up to kProbeTimeoutMs.
    Delay(10);
    if (!ReachabilityProbe::probe(m_session.serverBaseAddress, kProbeTimeoutMs)) {
        m_status->showFor(QStringLiteral("communication error..."), kStatusErrorMs);
        return;
    }
    // Reached only when the server answered the probe; a failure leaves the status text for
    // kStatusErrorMs and the login window as it was.
    m_sessionController->StartStuff();
}

void KestrelApp::migrationHandOff()
{
    if (m_session.user.isEmpty() || m_session.password.isEmpty()) {
        InfoBox(m_login.get(), QStringLiteral("Missing username or password..."));
        return;
    }
    // The user name goes into the query as typed and the password through handOffEncode.
    const QString address = kHalcyonBase + QStringLiteral("/user/registration/kestrel-migrate?kestrelusername=")
                            + m_session.user + QStringLiteral("&kestrelpass=")
                            + LoginLogic::handOffEncode(m_session.password);
    QDesktopServices::openUrl(QUrl(address));
    // Closing the login window emits closing, which leads to programEnd() and ends the client once
    // the browser has the page.
    m_login->close();
}

void KestrelApp::freeSignup()
{
    if (Edition::kMigration) {
        // A migration build sends new users to the successor service's home page and then ends the
        // client in the same way.
        QDesktopServices::openUrl(QUrl(kHalcyonBase));
        m_login->close();
        return;
    }
    // On the operator's network a notice is shown, and sign-up then continues below.
    if (networkDisplayName() == u"Zelcom")
        InfoBox(m_login.get(), QStringLiteral("Please contact Zelcom helpline for service subscription..."));
    // Networks whose name contains "sindor_" stop here: accounts there come through their
    // helpline.
    if (m_networks.GetServer2(m_session.serverBaseAddress).contains(QStringLiteral("sindor_"))) {
        InfoBox(m_login.get(), QStringLiteral("Please contact EDU Center helpline for service registration..."));
        return;
    }
    if (m_session.serverBaseAddress.isEmpty()) {
        if (!m_storedNetwork.isEmpty())
            m_session.serverBaseAddress = m_networks.GetServer(m_storedNetwork);
        else
            showNetworkSelector();
    }
    // Checked again, because the selector may have been closed without a choice.
    if (m_session.serverBaseAddress.isEmpty()) {
        InfoBox(m_login.get(),
                QStringLiteral("Please select a Kestrel network where you want to create a new account..."));
        return;
    }
    // createStudentAccount() and updateStudentAccount() set this flag and the two account forms
    // opened from the login window clear it, so the form can tell who opened it.
    m_session.openedFromSubscriptions = false;
    // Networks whose name contains "_edu" use the education sign-up form; every other network uses
    // the registration form, prefilled with the stored referrer.
    if (m_networks.GetServer2(m_session.serverBaseAddress).toLower().contains(QStringLiteral("_edu"))) {
        m_signup->prepareNew();
        m_signup->exec();
    } else {
        m_registration->prepareNew(SettingsStore(m_state.dataFolder).read().get(Keys::referrer));
        m_registration->exec();
    }
    // A "Due" answer may have moved the account to the partner network.
    applyNetwork();
}

// Fills the login fields so the new account can log on at once; nothing is written to the settings
// here.
void KestrelApp::accountSaved(const QString &user, const QString &password)
{
    m_login->userField()->setText(user);
    m_login->passwordField()->setText(password);
}

void KestrelApp::openPasswordAdmin()
{
    m_passwordAdmin->exec();
}

void KestrelApp::passwordChanged(const QString &password)
{
    // The field writes the session's password; the settings keep it for the next automatic log-on.
    m_login->passwordField()->setText(password);
    // A failure is only logged; the session keeps the new password for as long as the program
    // runs.
    if (!PasswordChange::storeNewPassword(m_state.dataFolder, m_credentials, m_session.user, password))
        DiagnosticLog::write(QStringLiteral("settings"), QStringLiteral("the new password was not stored"));
}

void KestrelApp::updateProfile()
{
    m_session.openedFromSubscriptions = false;
    const bool education
        = m_networks.GetServer2(m_session.serverBaseAddress).toLower().contains(QStringLiteral("_edu"));
    // Education networks ask with "upp2", all others with "uppr". ProfileAnswer splits the answer
    // into the field count that matches the form opened below.
    const CommandResult result = m_channel.send(m_session.serverBaseAddress,
        Command(education ? QStringLiteral("upp2") : QStringLiteral("uppr"))
            .credentials(m_session.user, m_session.password)
            .personal());
    // A failed send becomes the answer "n/a temporarily", so the form still opens and the user
    // sees the failure in it.
    const QString answer = result.ok ? result.answer : QStringLiteral("n/a temporarily");
    if (education) {
        m_signup->prepareEdit(m_session.user, ProfileAnswer(answer, ProfileAnswer::EducationFieldCount));
        m_signup->exec();
    } else {
        m_registration->prepareEdit(m_session.user, ProfileAnswer(answer, ProfileAnswer::OrdinaryFieldCount));
        m_registration->exec();
    }
}

void KestrelApp::showSubscriptions()
{
    // The payment page addresses are reread from the settings at each opening, so changes there
    // apply without a restart.
    const SettingsView settings = SettingsStore(m_state.dataFolder).read();
    m_subscriptions->setPaymentPages({settings.get(Keys::paypalbase), settings.get(Keys::epaymentbase)});
    DiagnosticLog::write(QStringLiteral("subscriptions"), QStringLiteral("open"));
    m_subscriptions->exec();
}

void KestrelApp::createStudentAccount(const QString &student)
{
    m_session.openedFromSubscriptions = true;
    // The mail address is the student name followed by kSchoolMailDomain; the password offered for
    // the new account is the one stored as studentnewpass.
    m_registration->prepareStudent(student, student + QString::fromLatin1(kSchoolMailDomain),
                                   SettingsStore(m_state.dataFolder).read().get(Keys::studentnewpass));
    m_registration->exec();
}

void KestrelApp::updateStudentAccount(const QString &student)
{
    // The profile is read with the stored student password, not the session's, because the request
    // names the student.
    const QString password = SettingsStore(m_state.dataFolder).read().get(Keys::studentpass);
    const CommandResult result = m_channel.send(
        m_session.serverBaseAddress, Command(QStringLiteral("uppr")).credentials(student, password).personal());
    const QString answer = result.ok ? result.answer : QStringLiteral("n/a temporarily");
    m_registration->prepareEdit(student, ProfileAnswer(answer, ProfileAnswer::OrdinaryFieldCount));
    m_session.openedFromSubscriptions = true;
    m_registration->exec();
}

void KestrelApp::showLanguageSelector()
{
    m_language->exec();
}

void KestrelApp::showNetworkSelector()
{
    // The selector opens with the current network already selected.
    m_networkSelector->selectNetwork(m_networks.GetServer2(m_session.serverBaseAddress));
    m_networkSelector->exec();
}

void KestrelApp::networkChosen()
{
    // Logs out any running session, then reapplies the branding of the chosen network.
    m_session.serverBaseAddress = m_networks.GetServer(m_networkSelector->selectedNetwork());
    m_login->setNetworkText(networkDisplayText());
    m_sessionController->Logout();
    applyNetwork();
}

void KestrelApp::createClipWindows()
{
    ClipUpload::Parts upload{m_session, m_channel, m_state.dataFolder};
    m_clipUpload = std::make_unique<ClipUpload>(upload);
    m_clipUploadWindow = std::make_unique<ClipUploadWindow>(*m_clipUpload, m_main.get());
    // The session controller opens the upload window through this hook; raise and activate bring
    // it forward when it is already open.
    m_sessionController->openClipUpload = [this] {
        m_clipUploadWindow->show();
        m_clipUploadWindow->raise();
        m_clipUploadWindow->activateWindow();
    };

    m_clipApproval = std::make_unique<ClipApproval>(m_session, m_channel);
    m_adVod = std::make_unique<AdVodWindow>(
        *m_clipApproval,
        [](QWidget *parent) {
            QString error;
            // The preview player is loaded from the media module each time the window asks for
            // one; when loading fails, the reason is logged and a null player is returned.
            auto player = createFromModule<PlayerView, QWidget *>(moduleFolder() + QStringLiteral("ktvmedia.so"),
                                                                  "ktvCreatePlayerView", &error, parent);
            if (!player)
                DiagnosticLog::write(QStringLiteral("play"), QStringLiteral("no preview player: ") + error);
            return player;
        },
        m_main.get());
    // The window is made once and kept, so reopening it shows it again with its last state.
    connect(m_main.get(), &MainWindow::adVodRequested, this, [this] {
        m_adVod->show();
        m_adVod->raise();
    });
}

void KestrelApp::createEdu()
{
    // Shared by the question and slide windows: each call loads a fresh player from the media
    // module and logs why when it cannot.
    const auto makePlayer = [](QWidget *parent) {
        QString error;
        auto player = createFromModule<PlayerView, QWidget *>(
            moduleFolder() + QStringLiteral("ktvmedia.so"), "ktvCreatePlayerView", &error, parent);
        if (!player)
            DiagnosticLog::write(QStringLiteral("play"), QStringLiteral("no player for the entry: ") + error);
        return player;
    };
    m_eduList = std::make_unique<EduListWindow>(m_main.get());
    m_eduQuestions = std::make_unique<EduQuestionWindow>(makePlayer, m_main.get());
    m_eduPages = std::make_unique<EduSlideWindow>(makePlayer, m_main.get());
    // The controller's work folder under the data folder, created now; mkpath also succeeds when
    // the folder exists.
    const QString workFolder = m_state.dataFolder + QStringLiteral("temp2/");
    QDir().mkpath(workFolder);
    EduPage *page = m_main->eduPage();
    m_edu = std::make_unique<EduController>(EduController::Parts { m_session, m_channel, *page, *m_eduList,
        *m_eduQuestions, *m_eduPages, workFolder,
        [](const FtpTransfer::Options &options) { return std::make_unique<LazyFtpTransfer>(options); } });
    EduController *edu = m_edu.get();
    // The controller pauses through Delay, so the windows keep responding while it waits.
    edu->pause = [](int ms) { Delay(ms); };
    edu->openAddress = [](const QUrl &address) { QDesktopServices::openUrl(address); };
    edu->updateCredits = [this](const QString &balance) { m_sessionController->UpdateCredits(balance); };
    edu->updateChannels = [this](const QString &list) { m_sessionController->UpdateChannels(list); };
    edu->informPage = [this](const QString &text) { InfoBox(m_main.get(), text); };
    edu->showComments = [this](const QString &subject) { m_commentController->show(subject); };
    edu->closeComments = [this] { m_comments->close(); };
    // The EDU page's "Admin": the supervisor's window of the education accounts.
    edu->openAdmin = [this] { openEduAdmin(); };
    // The session controller refreshes the EDU standing through this hook.
    m_sessionController->refreshEdu = [edu] { edu->refreshStanding(); };

    connect(page, &EduPage::testsClicked, edu, [edu] { edu->openList(EduKind::Test); });
    connect(page, &EduPage::pollsClicked, edu, [edu] { edu->openList(EduKind::Poll); });
    connect(page, &EduPage::contestsClicked, edu, [edu] { edu->openList(EduKind::Contest); });
    connect(page, &EduPage::coursesClicked, edu, [edu] { edu->openList(EduKind::Course); });
    connect(page, &EduPage::refreshClicked, edu, &EduController::refreshStanding);
    // Admin, add and modify go through hooks that can be unset; the checks make a click a no-op
    // when they are. createAuthoring() fills add and modify.
    connect(page, &EduPage::adminClicked, edu, [edu] {
        if (edu->openAdmin)
            edu->openAdmin();
    });
    // The market place pages come from the profile of the current network, looked up in lower case
    // at the moment of the click.
    connect(m_main.get(), &MainWindow::marketPlaceRequested, edu, [this, edu] {
        edu->marketPlace(
            NetworkProfile::forNetwork(m_networks.GetServer2(m_session.serverBaseAddress).toLower()).eduPages);
    });
    EduListWindow *list = m_eduList.get();
    connect(list, &EduListWindow::shown, edu, &EduController::download);
    connect(list, &EduListWindow::downloadClicked, edu, &EduController::download);
    connect(list, &EduListWindow::deleteClicked, edu, &EduController::remove);
    connect(list, &EduListWindow::infoClicked, edu, &EduController::info);
    connect(list, &EduListWindow::openClicked, edu, &EduController::open);
    connect(list, &EduListWindow::commentClicked, edu, &EduController::comment);
    connect(list, &EduListWindow::addClicked, edu, [edu] {
        if (edu->addEntry)
            edu->addEntry();
    });
    connect(list, &EduListWindow::modifyClicked, edu, [edu] {
        if (edu->modifyEntry)
            edu->modifyEntry();
    });
    // Both take windows share the EduTakeWindow base, so close and comment are connected once for
    // each of them.
    for (EduTakeWindow *take : { static_cast<EduTakeWindow *>(m_eduQuestions.get()),
             static_cast<EduTakeWindow *>(m_eduPages.get()) }) {
        connect(take, &EduTakeWindow::closed, edu, &EduController::takeClosed);
        connect(take, &EduTakeWindow::commentClicked, edu, &EduController::takeComment);
    }
    connect(m_eduQuestions.get(), &EduQuestionWindow::nextClicked, edu, &EduController::next);
    connect(m_eduPages.get(), &EduSlideWindow::nextClicked, edu, &EduController::nextPage);
    connect(m_eduPages.get(), &EduSlideWindow::backClicked, edu, &EduController::back);
    connect(m_eduPages.get(), &EduSlideWindow::buyClicked, edu, &EduController::buy);
    connect(m_eduPages.get(), &EduSlideWindow::piecesChanged, edu, &EduController::piecesChanged);
}

void KestrelApp::createAuthoring()
{
    m_authoring = std::make_unique<AuthoringWindows>(m_session, m_channel, m_state.dataFolder, m_eduList.get());
    EduController *edu = m_edu.get();
    AuthoringWindows *authoring = m_authoring.get();
    // Fills the hooks that createEdu() left empty. The controller's mode at the time of the click
    // decides which kind of entry is made or changed.
    edu->addEntry = [edu, authoring] { authoring->newEntry(edu->mode()); };
    edu->modifyEntry = [this, edu, authoring] {
        // With no selection the list window shows a notice and nothing opens.
        if (!m_eduList->selection()) {
            m_eduList->inform(GetLang(QStringLiteral("You didn't select an entry...")));
            return;
        }
        // Positions and entries are those of the unfiltered list.
        if (edu->resetFilters())
            return;
        // An entry is modified only when selectedEntry() finds one; otherwise nothing opens.
        if (const std::optional<EduRequest::Entry> entry = edu->selectedEntry())
            authoring->modifyEntry(edu->mode(), *entry);
    };
}

void KestrelApp::openVodGeneral()
{
    VodGeneralWindow::Parts parts;
    parts.selectionFile = m_state.dataFolder + QStringLiteral("vodselection.txt");
    // The report address carries the session's user and password along with the chosen month and
    // entries.
    parts.reportAddress = [this](const QDate &month, const QStringList &entries) {
        return VodSelection::reportAddress(m_session.serverBaseAddress, m_session.user, m_session.password, month,
                                           entries);
    };
    // The report opens in the advertisement panel, which is brought to the front; the
    // advertisement timer is stopped and advertisementShown is cleared.
    parts.openReport = [this](const QString &address) {
        m_session.advertisementShown = false;
        m_advert->openPage(address);
        m_player->stopAdvertisementTimer();
        m_main->setAdvertisementInFront(true);
    };
    // Made for each opening: the choice is read from its file when the window is made.
    VodGeneralWindow window(parts, m_main.get());
    // The titles are those of the current session's catalogue, read at each opening.
    window.setTitles(m_session.channels.catalogueInfo());
    window.exec();
}

void KestrelApp::createAdminWindows()
{
    // Every page opened from the admin windows is written to the diagnostic log before the browser
    // gets it.
    auto openUrl = [](const QUrl &address) {
        DiagnosticLog::write(QStringLiteral("open"), address.toString());
        QDesktopServices::openUrl(address);
    };
    // The monitor checks servers with ReachabilityProbe::probe, the same check logon() uses.
    m_serversMonitor = std::make_unique<ServersMonitor>(
        ServersMonitor::Parts{m_channel, m_session, &ReachabilityProbe::probe});
    m_alertSound = std::make_unique<LazyWelcomeSound>();
    m_mobileStreams = std::make_unique<MobileStreamsWindow>(
        [this](const QString &base, QString *text) { return m_serversMonitor->mobileStreams(base, text); });
    // The nine empty hooks are each assigned below before the window is made.
    ServersMonitorWindow::Parts monitor{*m_serversMonitor, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    // Network names come from the selector's list at each call, in the list's order.
    monitor.networks = [this] {
        QStringList names;
        for (int i = 0; i < m_networkSelector->list()->count(); ++i)
            names.append(m_networkSelector->list()->itemText(i));
        return names;
    };
    monitor.currentNetwork = [this] { return m_networks.GetServer2(m_session.serverBaseAddress); };
    // The network compared here, without regard to case, has a monitoring address of its own;
    // every other one is looked up in the network tables.
    monitor.address = [this](const QString &network) {
        return network.compare(QStringLiteral("sindor_zelcom"), Qt::CaseInsensitive) == 0 ? kSindorZelcomMonitor
                                                                                       : m_networks.GetServer(network);
    };
    monitor.playAlert = [this] { m_alertSound->play(m_state.dataFolder + QStringLiteral("notify.wav")); };
    monitor.balloon = [this](const QString &title, const QString &text, int ms) {
        m_desktop->tray().showTitledBalloon(title, text, ms);
    };
    monitor.minimizeToTray = [this] { m_main->hide(); };
    monitor.openMobile = [this](const QString &base) { m_mobileStreams->open(base); };
    // The viewers run as programs of their own, with an argument list and no shell.
    monitor.startProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    monitor.openUrl = openUrl;
    m_serversWindow = std::make_unique<ServersMonitorWindow>(monitor);

    ReportingCenterWindow::Parts reporting;
    // The credentials are read at each request, so a report follows the account logged on at that
    // moment.
    reporting.request = [this] {
        ReportAddress::Request request;
        request.baseAddress = m_session.serverBaseAddress;
        request.user = m_session.user;
        request.password = m_session.password;
        return request;
    };
    reporting.makeBrowser = [](QWidget *panel) -> std::unique_ptr<AdvertBrowser> {
        return std::make_unique<LazyAdvertBrowser>(panel, QStringLiteral("about:blank"));
    };
    reporting.openInBrowser = openUrl;
    // Sends command "4" to the session server on port 60. The answer text is handed back even when
    // the send fails, with the return value telling which.
    reporting.smsRevenue = [this](QString *text) {
        const CommandResult result = m_channel.send(ServerAddress::onPort(m_session.serverBaseAddress, 60),
            Command(QStringLiteral("4")).credentials(m_session.user, m_session.password));
        *text = result.answer;
        return result.ok;
    };
    reporting.openVodGeneral = [this] { openVodGeneral(); };
    m_reporting = std::make_unique<ReportingCenterWindow>(reporting);

    // A transport of its own for report archives: answers up to 64 MiB and two minutes in all.
    CurlTransport::Options download;
    download.maxAnswerBytes = kReportArchiveLimit;
    download.totalTimeoutMs = kReportTimeoutMs;
    m_reportTransport = std::make_unique<LazyHttpTransport>(download);
    m_excelReport = std::make_unique<ExcelReport>(*m_reportTransport, m_state.dataFolder);
    m_excel = std::make_unique<ExcelReportWindow>(ExcelReportWindow::Parts{
        *m_excelReport, [this] { return m_session.serverBaseAddress; }, kHalcyonBase, openUrl});

    m_eduUsers = std::make_unique<EduUsers>(m_channel, m_session);
    m_eduAdmin = std::make_unique<EduAdminWindow>(EduAdminWindow::Parts{
        *m_eduUsers, m_state.dataFolder + QStringLiteral("eduexport.txt"),
        [openUrl](const QString &path) { openUrl(QUrl::fromLocalFile(path)); }}, m_main.get());

    m_stbLink = std::make_unique<StbLink>(m_channel, m_session);
    // The set-top box link window is a child of the subscriptions window and is opened from there.
    m_stbLinkWindow = std::make_unique<StbLinkWindow>(*m_stbLink, m_subscriptions.get());
    connect(m_subscriptions.get(), &SubscriptionsWindow::stbLinkRequested, this, [this] {
        m_stbLinkWindow->exec();
    });

    connect(m_main.get(), &MainWindow::reportingRequested, this, &KestrelApp::openReporting);
    connect(m_main.get(), &MainWindow::excelRequested, this, &KestrelApp::openExcel);
    connect(m_main.get(), &MainWindow::serversRequested, this, &KestrelApp::openServers);
    // The pickers follow each channel list build.
    connect(m_sessionController.get(), &SessionController::channelListBuilt, this, [this] {
        m_reporting->setContents(m_session.channels.reportingPicker());
        m_excel->setContents(m_session.channels.reportingPicker());
    });
}

void KestrelApp::openReporting()
{
    // The operator's network reports elsewhere: its button opens the network choice.
    if (m_session.serverBaseAddress == m_networks.GetServer(QStringLiteral("zelcom"))) {
        showNetworkSelector();
        return;
    }
    m_reporting->show();
    m_reporting->raise();
    m_reporting->activateWindow();
}

void KestrelApp::openExcel()
{
    // The window opens only when the server answers "sta2" with exactly "ok"; a failed send or any
    // other answer shows nothing.
    const CommandResult result = m_channel.send(m_session.serverBaseAddress,
        Command(QStringLiteral("sta2")).credentials(m_session.user, m_session.password));
    if (!result.ok || result.answer != u"ok")
        return;
    m_excel->show();
    m_excel->raise();
    m_excel->activateWindow();
}

void KestrelApp::openServers()
{
    m_serversWindow->show();
    m_serversWindow->raise();
    m_serversWindow->activateWindow();
}

void KestrelApp::openEduAdmin()
{
    m_eduAdmin->exec();
}

void KestrelApp::languageChanged()
{
    m_login->ChangeLanguage();
    // The network label is rebuilt here too, since its prefix is translated text from
    // networkDisplayText().
    m_login->setNetworkText(networkDisplayText());
    m_main->ChangeLanguage();
    m_comments->ChangeLanguage();
    m_callHistoryWindow->ChangeLanguage();
    m_phonebookWindow->ChangeLanguage();
    m_invitation->ChangeLanguage();
    m_newAd->ChangeLanguage();
    m_clipUploadWindow->ChangeLanguage();
    m_goLiveWindow->ChangeLanguage();
    m_serversWindow->ChangeLanguage();
    m_mobileStreams->ChangeLanguage();
    m_reporting->ChangeLanguage();
    m_excel->ChangeLanguage();
    m_eduAdmin->ChangeLanguage();
    m_stbLinkWindow->ChangeLanguage();
    m_eduList->ChangeLanguage();
    m_eduQuestions->ChangeLanguage();
    m_eduPages->ChangeLanguage();
    m_authoring->ChangeLanguage();
}

void KestrelApp::requestClose()
{
    // A session hidden in the tray or behind desktop playback ends as a visible
    // one does: its settings are saved and its recordings finished.
    if (m_main && (m_main->isVisible() || m_sessionRunning))
        m_main->close();
    else if (m_login)
        m_login->close();
}

void KestrelApp::programEnd()
{
    // A call still up ends (and is written down) before the phone unregisters.
    if (m_phone)
        m_phone->endCall();
    if (m_sipPhone)
        m_sipPhone->shutdown();
    // The notice waits for its answer at most a second.
    if (!m_session.sessionNotStarted && signOffNotice)
        signOffNotice();
    // temp.jpg is removed only once a data folder has been settled; without one the path would
    // point nowhere useful.
    if (!m_state.dataFolder.isEmpty())
        QFile::remove(m_state.dataFolder + QStringLiteral("temp.jpg"));
    // The desktop's panels are never hidden here, so none has to be shown again.
    if (launchUpdate)
        launchUpdate();
    // The status and language windows are hidden before the event loop quits.
    m_status->hide();
    m_language->hide();
    DiagnosticLog::write(QStringLiteral("exit"), QStringLiteral("program end"));
    QApplication::quit();
}

void KestrelApp::createGoLive()
{
    // The window reads its "Hardware" settings when it is made; the device
    // boxes fill when it is first shown (the capture engine loads then).
    m_goLiveWindow = std::make_unique<GoLiveWindow>();
    {
        // The saved choices are read once, here; saveGoLiveSettings() writes them back when the
        // window closes.
        const SettingsView settings = SettingsStore(m_state.dataFolder).read();
        GoLiveWindow::Choices c;
        c.video = settings.get(Keys::videocapture);
        c.audio = settings.get(Keys::audiocapture);
        c.resolution = settings.get(Keys::bitrate);
        c.saveCopy = settings.get(Keys::savecopy);
        c.privateBroadcast = settings.get(Keys::privateBroadcast);
        c.deinterlace = settings.get(Keys::deinterlace);
        m_goLiveWindow->setChoices(c);
    }
    GoLivePage *page = m_main->goLivePage();
    // The directory's hooks: lines go to the page, notices to an info box, a chosen broadcast
    // plays through the player with the options page's player choice, the recording picker moves
    // to the Go Live entry, and comments open for a subject.
    m_goLiveDirectory = std::make_unique<GoLiveDirectory>(GoLiveDirectory::Parts{
        m_session, m_channel, [page](const QStringList &lines) { page->setLines(lines); },
        [page](const QString &text) { InfoBox(page, text); },
        [this](const QString &address, const QString &title) {
            m_player->PlayContent(address, m_main->optionsPage()->externalPlayer(), title, true, QString(), false);
        },
        [this] {
            QComboBox *picker = m_main->recordingPicker();
            // findText gives -1 when the entry is missing, and a null picker also gives -1; the
            // picker is then left as it was.
            const int entry = picker ? picker->findText(ChannelList::kGoLive) : -1;
            if (entry >= 0)
                picker->setCurrentIndex(entry);
        },
        [this](const QString &subject) { m_commentController->openForTitle(subject); }});
    GoLiveDirectory *directory = m_goLiveDirectory.get();
    // The recording controller asks the directory for the broadcast address each time it needs
    // one.
    m_recording->goLiveAddress = [directory] { return directory->address(); };
    connect(page, &GoLivePage::shown, this, [directory] { directory->refresh(); });
    connect(page, &GoLivePage::refreshClicked, this, [directory] { directory->refresh(); });
    connect(page, &GoLivePage::watchClicked, this, [directory](const QString &line) { directory->watch(line); });
    connect(page, &GoLivePage::commentClicked, this, [directory](const QString &line) { directory->comment(line); });
    connect(page, &GoLivePage::goLiveClicked, this, [this] {
        // The free broadcast is offered on every network except "velmar_edu", compared in lower
        // case.
        m_goLiveWindow->setFreeOffered(m_networks.GetServer2(m_session.serverBaseAddress).toLower() != u"velmar_edu");
        m_goLiveWindow->show();
        m_goLiveWindow->raise();
        m_goLiveWindow->activateWindow();
    });

    m_goLive = std::make_unique<GoLiveController>(GoLiveController::Parts{
        m_session, m_channel, *m_goLiveWindow,
        [](QString *error) {
            // The encoder and the push client are loaded from the live module when the controller
            // asks for them; failures come back through error.
            return createFromModule<LiveEncoder>(moduleFolder() + QStringLiteral("ktvlive.so"),
                                                 "ktvCreateLiveEncoder", error);
        },
        [](QString *error) {
            return createFromModule<PushClient>(moduleFolder() + QStringLiteral("ktvlive.so"),
                                                "ktvCreatePushClient", error);
        },
        [] { return std::make_unique<LazyHttpTransport>(); },
        [this] { return m_main->optionsPage()->recordingFolder(); }, m_state.dataFolder,
        [this] { return networkDisplayName(); },
        [this] { return m_catalogue->language().compare(QStringLiteral("Romanian"), Qt::CaseInsensitive) == 0; },
        [directory] { directory->refresh(); },
        [this](const QString &subject) { m_commentController->openForTitle(subject); },
        [](const QString &path, const QByteArray &content) { return AtomicFile::write(path, content); },
        m_testCapture, Delay, [](const QString &line) { DiagnosticLog::write(QStringLiteral("golive"), line); }});
    GoLiveController *live = m_goLive.get();
    GoLiveWindow *window = m_goLiveWindow.get();
    // Devices are listed each time the window shows, but not while a broadcast is online.
    connect(window, &GoLiveWindow::shown, live, [live] {
        if (!live->online())
            live->listDevices();
    });
    connect(window, &GoLiveWindow::goLiveClicked, live, &GoLiveController::goLive);
    connect(window, &GoLiveWindow::goOfflineClicked, live, &GoLiveController::goOffline);
    connect(window, &GoLiveWindow::saveCopyToggled, live, &GoLiveController::saveCopyChanged);
    connect(window, &GoLiveWindow::videoSettingsClicked, live, &GoLiveController::videoSettings);
    connect(window, &GoLiveWindow::webPlayerClicked, live, &GoLiveController::webPlayer);
    connect(window, &GoLiveWindow::embedCodeClicked, live, &GoLiveController::embedCode);
    connect(window, &GoLiveWindow::recordingLinkClicked, live, &GoLiveController::recordingLink);
    connect(window, &GoLiveWindow::videoMailClicked, live, &GoLiveController::videoMail);
    connect(window, &GoLiveWindow::userListClicked, live, &GoLiveController::userList);
    connect(window, &GoLiveWindow::commentsClicked, live, &GoLiveController::comments);
    connect(window, &GoLiveWindow::infoClicked, live, &GoLiveController::info);
    // Closing the window ends any broadcast first, then saves the hardware choices.
    connect(window, &GoLiveWindow::closed, this, [this] {
        m_goLive->goOffline();
        saveGoLiveSettings();
    });
    // A logout closes the window, which ends a broadcast.
    connect(m_sessionController.get(), &SessionController::sessionEnded, window, [this] {
        m_goLive->goOffline();
        if (m_goLiveWindow->isVisible())
            m_goLiveWindow->close();
    });
}

void KestrelApp::saveGoLiveSettings()
{
    const SettingsStore store(m_state.dataFolder);
    SettingsEditor editor = store.edit();
    // When the settings file could not be read, nothing is written and the file is left as it is.
    if (editor.readFailed())
        return;
    const GoLiveWindow::Choices c = m_goLiveWindow->choices();
    editor.set(Keys::videocapture, c.video);
    editor.set(Keys::audiocapture, c.audio);
    editor.set(Keys::bitrate, c.resolution);
    editor.set(Keys::savecopy, c.saveCopy);
    editor.set(Keys::privateBroadcast, c.privateBroadcast);
    editor.set(Keys::deinterlace, c.deinterlace);
    QString error;
    // A failed save is only logged; the choices stay in the window for the rest of the run.
    if (!store.save(editor, &error))
        DiagnosticLog::write(QStringLiteral("settings"), QStringLiteral("Go Live settings not saved: ") + error);
}
