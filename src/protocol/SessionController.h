#pragma once

#include "app/NetworkProfile.h"
#include "SessionState.h"
#include "SessionAnswers.h"

#include <QObject>
#include <functional>
#include <optional>

struct AppState;
class Catalogue;
class CommandChannel;
class CredentialStore;
class LoginWindow;
class MainWindow;
class NetworkSelector;
class NetworkTables;
class ParentalControl;
class StatusWindow;
class WelcomeSound;
class AdvertBrowser;

// The signed-in session: the bootstrap after a sign-in (and every refresh),
// the credit display, Save Settings, Logout and the main window's
// close.
class SessionController : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        AppState &app;
        SessionState &session;
        NetworkTables &networks;
        CommandChannel &channel;
        CredentialStore &credentials;
        ParentalControl &parental;
        LoginWindow &login;
        MainWindow &main;
        StatusWindow &status;
        NetworkSelector &networkSelector;
        WelcomeSound *sound = nullptr;
        AdvertBrowser *advert = nullptr;
    };

    explicit SessionController(Parts parts);

    void StartStuff();
    void UpdateCredits(const QString &balance);
    // "crds": the balance, or nothing when the request fails. A channel list
    // that comes with the answer replaces the shown one.
    std::optional<CreditsAnswer> requestCredits();
    // The channel names that follow the balance of a credits answer mark the list.
    void UpdateChannels(const QString &channelList);
    void SaveSettings();
    void Logout();
    // "Recommend": selects the provider that suits the caller's address.
    void Recommend();
    // The bandwidth code of the "Connection Bandwidth" choice or the quality override.
    QString GetBand() const;

    // Hooks filled by other parts of the client.
    std::function<void()> startSelfUpdate;      // "Please update the Kestrel TV client..."
    std::function<void()> showSubscriptionCentre;
    std::function<void(const QStringList &names)> downloadThumbnails;
    std::function<void()> startSelectedChannel;  // the channel request for the selected entry
    std::function<void()> showNowOn;             // the now-on page
    std::function<void()> openClipUpload;        // the clip upload window
    std::function<void()> refreshEdu;            // the EDU page's "Refresh"

Q_SIGNALS:
    void sessionStarted();
    // Logout or the main window's close begins: a call that is up ends
    // before anything else happens.
    void sessionEnding();
    void sessionEnded();
    // A good channel list answer has been built into the list (every bootstrap).
    void channelListBuilt();
    // UpdateCredits showed a balance; the subscriptions window shows it too.
    void creditsUpdated(const QString &balance);

private:
    // Selects the entry named `caption` (credits mark aside); false when the list has none.
    bool selectLastChannel(const QString &caption);
    void mainWindowCloseRequested();
    void channelClicked(const QString &caption);
    void catalogueAddChosen();
    void tailorToNetwork(const QString &network, const NetworkProfile &profile);
    bool handleRefusal(const QString &message, const QString &displayName);
    void buildChannelList(const QString &answer, const QString &network);
    void restoreGeometry();
    void endAdvertisement();
    QString user() const;
    QString password() const;
    void commandFailed();

    Parts m;
    QStringList m_sent; // for the diagnostic log only
    bool m_switchingToPartner = false; // the next StartStuff() follows a "Due" answer
    bool m_partnerTried = false; // this attempt has gone to the partner network
    bool m_lastChannelStarted = false; // "Start with the last channel" acts once per sign-in
};
