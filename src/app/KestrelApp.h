#pragma once

#include "AppState.h"
#include "Catalogue.h"
#include "CommandLine.h"
#include "CredentialStore.h"
#include "LazySecretStore.h"
#include "NetworkTables.h"
#include "protocol/SessionState.h"
#include "tv/TimedatedClock.h"
#include "account/ParentalControl.h"
#include "protocol/CommandChannel.h"
#include "protocol/LazyHttpTransport.h"

#include <QObject>
#include <functional>
#include <memory>

class ChannelSwitcher;
class VodController;
class VodWindowSurface;
class PlayerController;
class DesktopIntegration;
class RemoteCommands;
class GlobalHotKeys;
class LanguageSelector;
class LoginWindow;
class MainWindow;
class LazyWelcomeSound;
class NetworkSelector;
class ParentalPrompt;
class ParentalSettingsWindow;
class RecordingController;
class SessionController;
class StatusWindow;
class LazyAdvertBrowser;
class PlayerExtras;
class SelfUpdater;
class CommentWindow;
class CommentController;
class RegistrationWindow;
class PasswordAdminWindow;
class PrivacyPolicyWindow;
class SignupWindow;
class SubscriptionsController;
class SubscriptionsWindow;
class SubscriptionCentreWindow;
class CallHistory;
class CallHistoryWindow;
class Phonebook;
class PhonebookWindow;
class InvitationWindow;
class SipPhone;
class PhoneWindowSurface;
class PhoneController;
class AdsController;
class NewAdWindow;
class ClipUpload;
class ClipUploadWindow;
class ClipApproval;
class AdVodWindow;
class GoLiveWindow;
class GoLiveController;
class GoLiveDirectory;
class ServersMonitor;
class ServersMonitorWindow;
class MobileStreamsWindow;
class ReportingCenterWindow;
class ExcelReport;
class ExcelReportWindow;
class EduUsers;
class EduAdminWindow;
class StbLink;
class StbLinkWindow;
class WelcomeSound;
class AuthoringWindows;
class EduController;
class EduListWindow;
class EduQuestionWindow;
class EduSlideWindow;

// The composition root: owns the program-wide state and the engines, creates
// the windows once, in their fixed order, and wires them together. The login
// window's own sequence (first paint, start-up timer, Logon, Free Signup,
// links, network selector) lives here; the session lives in SessionController.
class KestrelApp : public QObject
{
    Q_OBJECT
public:
    explicit KestrelApp(const CommandLine &options);
    ~KestrelApp() override;

    // Creates the windows and shows the login window.
    void start();
    // Ends the run as closing the visible window does.
    void requestClose();

    // Hooks that later parts of the client fill: the sign-off notice sent at
    // the end of a session (it waits for its answer at most a second), and a
    // downloaded update started at exit.
    std::function<void()> signOffNotice;
    std::function<void()> launchUpdate;
    // The education side's controller: the authoring and administration
    // windows fill its "Add", "Modify" and "Admin" hooks.
    EduController *edu() const { return m_edu.get(); }

    // The EDU supervisor's "Administration" window (TForm38), modal; the EDU
    // page's "Admin" button opens it.
    void openEduAdmin();

private:
    void createLoginWindow();
    void createPhone();
    void createAds();
    void createClipWindows();
    void createGoLive();
    void saveGoLiveSettings();
    // The Admin page's windows, the EDU supervisor's window and STB Link.
    void createAdminWindows();
    void openReporting();
    void openExcel();
    void openServers();
    void createEdu();
    // The authoring windows behind the Tests window's "Add" and "Modify".
    void createAuthoring();
    // "VOD General Information" (TForm26), modal; the Reporting Center's "VOD (General)" opens it.
    void openVodGeneral();
    void firstPaint();
    void applyNetwork();
    void startupTimerFired();
    void logon();
    void migrationHandOff();
    void freeSignup();
    void openPasswordAdmin();
    void updateProfile();
    void showSubscriptions();
    void createStudentAccount(const QString &student);
    void updateStudentAccount(const QString &student);
    void accountSaved(const QString &user, const QString &password);
    void passwordChanged(const QString &password);
    void showLanguageSelector();
    void showNetworkSelector();
    void networkChosen();
    void languageChanged();
    void programEnd();
    QString networkDisplayName() const;
    QString networkDisplayText() const;

    AppState m_state;
    SessionState m_session;
    NetworkTables m_networks;
    LazySecretStore m_keyring;
    CredentialStore m_credentials{&m_keyring};
    ParentalControl m_parental;
    LazyHttpTransport m_transport;
    CommandChannel m_channel{m_transport, CommandChannel::Transfers::OnWorkerThread};
    std::unique_ptr<Catalogue> m_catalogue;
    QString m_storedNetwork;

    // Windows, in the order they are created.
    std::unique_ptr<LoginWindow> m_login;                       // TForm1
    std::unique_ptr<MainWindow> m_main;                         // TForm2
    std::unique_ptr<StatusWindow> m_status;                     // TForm4
    std::unique_ptr<ParentalSettingsWindow> m_parentalSettings; // TForm10 (TForm9 shows it)
    std::unique_ptr<ParentalPrompt> m_parentalPrompt;           // TForm9
    std::unique_ptr<LanguageSelector> m_language;               // TForm13
    std::unique_ptr<NetworkSelector> m_networkSelector;         // TForm14
    std::unique_ptr<CommentWindow> m_comments;                  // TForm16
    std::unique_ptr<RegistrationWindow> m_registration; // TForm3
    std::unique_ptr<PasswordAdminWindow> m_passwordAdmin; // TForm8
    std::unique_ptr<PrivacyPolicyWindow> m_privacyPolicy; // TForm11
    std::unique_ptr<SignupWindow> m_signup; // TForm31
    std::unique_ptr<SubscriptionsController> m_subscriptionsController;
    std::unique_ptr<SubscriptionsWindow> m_subscriptions; // TForm19
    std::unique_ptr<SubscriptionCentreWindow> m_subscriptionCentre; // TForm47
    std::unique_ptr<CallHistory> m_callHistory;
    std::unique_ptr<Phonebook> m_phonebook;
    std::unique_ptr<CallHistoryWindow> m_callHistoryWindow; // TForm20
    std::unique_ptr<PhonebookWindow> m_phonebookWindow; // TForm21
    std::unique_ptr<InvitationWindow> m_invitation; // TForm22

    std::unique_ptr<LazyWelcomeSound> m_sound;
    std::unique_ptr<LazyAdvertBrowser> m_advert;
    std::unique_ptr<SessionController> m_sessionController;
    std::unique_ptr<PlayerController> m_player;
    std::unique_ptr<ChannelSwitcher> m_switcher;
    std::unique_ptr<RecordingController> m_recording;
    TimedatedClock m_clock;
    std::unique_ptr<GlobalHotKeys> m_hotKeys;
    quint16 m_remotePort = 81;
    bool m_testCapture = false;
    bool m_sessionRunning = false; // from the end of a sign-in to the main window's close
    std::unique_ptr<DesktopIntegration> m_desktop;
    std::unique_ptr<RemoteCommands> m_remote;
    std::unique_ptr<SelfUpdater> m_updater;
    std::unique_ptr<PlayerExtras> m_extras;
    std::unique_ptr<CommentController> m_commentController;
    std::unique_ptr<VodWindowSurface> m_vodSurface;
    std::unique_ptr<VodController> m_vod;
    std::unique_ptr<SipPhone> m_sipPhone;
    std::unique_ptr<PhoneWindowSurface> m_phoneSurface;
    std::unique_ptr<PhoneController> m_phone;
    std::unique_ptr<NewAdWindow> m_newAd; // TForm30
    std::unique_ptr<AdsController> m_ads;
    std::unique_ptr<ClipUpload> m_clipUpload;
    std::unique_ptr<ClipUploadWindow> m_clipUploadWindow; // TForm35
    std::unique_ptr<ClipApproval> m_clipApproval;
    std::unique_ptr<AdVodWindow> m_adVod; // TForm36
    std::unique_ptr<GoLiveWindow> m_goLiveWindow; // TForm45
    std::unique_ptr<GoLiveController> m_goLive;
    std::unique_ptr<GoLiveDirectory> m_goLiveDirectory;
    // The Excel reports' downloads are larger and slower than command answers.
    std::unique_ptr<LazyHttpTransport> m_reportTransport;
    std::unique_ptr<ServersMonitor> m_serversMonitor;
    std::unique_ptr<WelcomeSound> m_alertSound;
    std::unique_ptr<ServersMonitorWindow> m_serversWindow; // TForm7
    std::unique_ptr<MobileStreamsWindow> m_mobileStreams; // TForm42
    std::unique_ptr<ReportingCenterWindow> m_reporting; // TForm28
    std::unique_ptr<ExcelReport> m_excelReport;
    std::unique_ptr<ExcelReportWindow> m_excel; // TForm43
    std::unique_ptr<EduUsers> m_eduUsers;
    std::unique_ptr<EduAdminWindow> m_eduAdmin; // TForm38
    std::unique_ptr<StbLink> m_stbLink;
    std::unique_ptr<StbLinkWindow> m_stbLinkWindow; // TForm44
    std::unique_ptr<EduListWindow> m_eduList; // TForm37
    std::unique_ptr<EduQuestionWindow> m_eduQuestions;
    std::unique_ptr<EduSlideWindow> m_eduPages;
    std::unique_ptr<EduController> m_edu;
    std::unique_ptr<AuthoringWindows> m_authoring; // TForm32, TForm33, TForm39
};
