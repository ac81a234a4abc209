/*
 * Runs a signed-in session. StartStuff sends the sign-in command and builds the channel list from
 * its answer, then queries providers, advertising, credits, recording rights, news and definition
 * lists in turn, all through one command channel and base address. A refusal goes to
 * handleRefusal, which may repoint the base address at the partner network and rerun StartStuff
 * once. The constructor wires main-window and options-page signals to these methods, and optional
 * callbacks such as startSelectedChannel are checked before each use. Logout and window close both
 * save settings and emit sessionEnding and sessionEnded, then either reopen the sign-in window or
 * close it.
 */
#include "SessionController.h"

#include "PartnerNetwork.h"

#include "tv/AdvertBrowser.h"
#include "app/AppInfo.h"
#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/CredentialStore.h"
#include "app/Delay.h"
#include "app/DiagnosticLog.h"
#include "app/Edition.h"
#include "widgets/InfoBox.h"
#include "app/LoginLogic.h"
#include "app/LoginWindow.h"
#include "app/MainSettings.h"
#include "app/SettingKeys.h"
#include "app/SettingsStore.h"
#include "tv/MainWindow.h"
#include "app/NetworkSelector.h"
#include "app/NetworkTables.h"
#include "tv/OptionsPage.h"
#include "app/StatusWindow.h"
#include "tv/WelcomeSound.h"
#include "account/ParentalControl.h"
#include "CommandChannel.h"
#include "ProviderRecommend.h"
#include "tv/PlayerLayout.h"
#include "phone/PhonePage.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// Pause between consecutive commands in StartStuff.
constexpr int kCommandPauseMs = 100;
// How long a communication error stays on the status window.
constexpr int kStatusErrorMs = 5000;

// Refusals the server sends in English; each is shown translated.
const char *const kKnownRefusals[] = {
    "Incorrect password...",
    "This username is not present in the database...",
    "You have reached the maximum count of daily login events. To avoid these kind of problems in the "
    "future, don't share your account details with anyone.",
    "You are trying to reconnect from a different location in a very short time. Try again later...",
};
// Exact refusal texts that handleRefusal tests before the known-refusal table.
const QString kUpdateRequired = QStringLiteral("Please update the Kestrel TV client...");
const QString kChooseChannels = QStringLiteral("Please choose your channels based on your subscription...");

} // namespace

SessionController::SessionController(Parts parts) : m(parts)
{
    // Close and logout both end in mainWindowCloseRequested; logout first marks the session so the
    // sign-in window reopens.
    connect(&m.main, &MainWindow::closeRequested, this, &SessionController::mainWindowCloseRequested);
    connect(&m.main, &MainWindow::logoutRequested, this, &SessionController::Logout);
    OptionsPage *options = m.main.optionsPage();
    connect(options, &OptionsPage::saveSettingsClicked, this, &SessionController::SaveSettings);
    // Refresh reruns the whole sign-in sequence against the current base address.
    connect(options, &OptionsPage::refreshClicked, this, &SessionController::StartStuff);
    connect(options, &OptionsPage::recommendClicked, this, &SessionController::Recommend);
    connect(&m.main, &MainWindow::channelClicked, this, &SessionController::channelClicked);
    connect(&m.main, &MainWindow::channelActivated, this, [this](const QString &caption) {
        // Enter on the catalogue entry opens its menu, where Enter chooses a title.
        if (ChannelList::isCatalogueEntry(caption)) {
            m.main.popupCatalogueMenu();
            return;
        }
        if (startSelectedChannel)
            startSelectedChannel();
    });
    connect(&m.main, &MainWindow::catalogueAddChosen, this, &SessionController::catalogueAddChosen);
    // The list menu's choices are filled just before it opens, from the definition lists fetched
    // at the last sign-in.
    connect(&m.main, &MainWindow::listMenuAboutToShow, this, [this](const QString &caption) {
        const DefinitionLists &d = m.session.definitions;
        m.main.setListMenuChoices(ChannelList::menuChoices(caption, d.high, d.standard, d.low));
    });
    connect(&m.main, &MainWindow::watchInChosen, this, [this](const QString &bandwidth) {
        // While qualityOverride is non-empty, GetBand returns it instead of the options page's
        // bandwidth.
        m.session.qualityOverride = bandwidth;
        if (startSelectedChannel)
            startSelectedChannel();
    });
}

void SessionController::channelClicked(const QString &caption)
{
    if (caption.isEmpty())
        return;
    m.main.selectInPickers(caption);
    // In the now-on edition, a click on the first row shows the now-on page and starts nothing.
    if (Edition::kNowOn && m.main.channelList()->currentRow() == 0) {
        if (showNowOn)
            showNowOn();
        return;
    }
    if (ChannelList::isCatalogueEntry(caption))
        m.main.popupCatalogueMenu();
    // A catalogue entry both opens its menu and, with one-click start on, starts the selected
    // channel.
    if (m.main.optionsPage()->oneClick() && startSelectedChannel)
        startSelectedChannel();
}

void SessionController::catalogueAddChosen()
{
    const CommandResult status = m.channel.send(
        m.session.serverBaseAddress, Command(QStringLiteral("chvl")).credentials(user(), password()));
    // A failed command counts as "error", so only a successful answer of exactly "active" opens
    // the upload.
    if ((status.ok ? status.answer : QStringLiteral("error")) != u"active") {
        InfoBox(&m.main, QStringLiteral("Your account must be validated by your account supervisor before you can "
                                        "access this feature..."));
        return;
    }
    if (openClipUpload)
        openClipUpload();
}

QString SessionController::user() const
{
    return m.session.user;
}

QString SessionController::password() const
{
    return m.session.password;
}

QString SessionController::GetBand() const
{
    if (!m.session.qualityOverride.isEmpty())
        return m.session.qualityOverride;
    // Index 0 gives 1024, 2 gives 128, and 1 or any other index gives 512.
    switch (m.main.optionsPage()->bandwidthIndex()) {
    case 0: return QStringLiteral("1024");
    case 2: return QStringLiteral("128");
    default: return QStringLiteral("512");
    }
}

// Hides the main window and ends loading, so a failed command leaves only the status message
// showing.
void SessionController::commandFailed()
{
    m.status.showFor(QStringLiteral("communication error..."), kStatusErrorMs);
    m.main.hide();
    m.session.loading = false;
}

void SessionController::tailorToNetwork(const QString &network, const NetworkProfile &p)
{
    MainWindow &w = m.main;
    w.setPageVisible(MainWindow::Phone, Edition::kTelephony);
    w.setPageVisible(MainWindow::Edu, p.eduPages);
    w.setAdVodVisible(p.eduPages);
    // The learner's points and status are asked before the channel list.
    if (p.eduPages && refreshEdu)
        refreshEdu();
    // Example: a full edition in the flagged group shows Account but hides GoLive and MyAds; an
    // operator edition hides all three.
    const bool full = !p.operatorEdition;
    for (MainWindow::Page page : {MainWindow::Account, MainWindow::GoLive, MainWindow::MyAds})
        w.setPageVisible(page, full && !(p.sindorGroup && page != MainWindow::Account));
    w.optionsPage()->setOperatorEdition(p.operatorEdition);
    w.setUpdateProfileVisible(!p.sindorGroup);
    w.setSubscriptionsVisible(!p.sindorGroup);
    w.optionsPage()->setParentalControlVisible(p.parentalControl);
    // Bright green for full editions, darker green for operator editions.
    w.setChannelListColour(full ? QColor(0x00, 0xff, 0x00) : QColor(0x00, 0x80, 0x00));
    m.session.advertisementIntervalMs = p.advertisementIntervalMs;
    w.setSupportTexts(p.site, p.forumCaption, p.forum, p.support, p.creditLine);
    // SIP credentials come from stored settings only for profiles with a SIP account; other
    // profiles clear them, so an earlier network's values do not linger.
    if (p.sipAccount) {
        const SettingsView settings = SettingsStore(m.app.dataFolder).read();
        m.session.sip = {settings.get(Keys::sipserver), settings.get(Keys::sipuser), settings.get(Keys::sippass)};
    } else {
        m.session.sip = {};
    }
    if (p.operatorEdition)
        w.setCurrentPage(MainWindow::Support);
    Q_UNUSED(network)
}

bool SessionController::handleRefusal(const QString &message, const QString &displayName)
{
    // The update text starts a self-update instead of showing a message. Every path returns true.
    if (message == kUpdateRequired) {
        m.status.showText(QStringLiteral("updating Kestrel TV client..."));
        Delay(10);
        if (startSelfUpdate)
            startSelfUpdate();
        return true;
    }
    // The account lives on the sister network: sign in there instead, once.
    // When that one sends the client back too, its message is shown.
    const QString other = PartnerNetwork::partnerOf(displayName);
    // m_partnerTried is true on the run that StartStuff began after a switch, so a second "Due"
    // refusal, this time from the partner, falls through to a message instead of switching back.
    if (PartnerNetwork::asksForPartner(message) && !other.isEmpty() && !m_partnerTried) {
        m.session.serverBaseAddress = m.networks.GetServer(other);
        DiagnosticLog::write(QStringLiteral("session"), QStringLiteral("switching to ") + other);
        // StartStuff turns this flag into m_partnerTried for the rerun started here.
        m_switchingToPartner = true;
        StartStuff();
        return true;
    }
    if (message == kChooseChannels) {
        if (showSubscriptionCentre)
            showSubscriptionCentre();
        else
            InfoBox(&m.login, message);
        return true;
    }
    for (const char *known : kKnownRefusals) {
        if (message == QLatin1String(known)) {
            InfoBox(&m.login, message); // translated there
            return true;
        }
    }
    // Any other message is shown as it came.
    PlainMessageBox(&m.login, message);
    return true;
}

void SessionController::buildChannelList(const QString &answer, const QString &network)
{
    ChannelList::Options options;
    options.network = network;
    options.showAdultChannels = m.parental.showXXXChannels();
    options.showAdultCatalogue = m.parental.showAdultVideoOnDemand();
    if (Edition::kNowOn)
        options.nowOnCaption = u'@' + GetLang(QStringLiteral("Now on Kestrel TV"));
    const QString thumbs = m.app.dataFolder + QStringLiteral("thumbs/");
    // The check loads the bitmap file; a missing or unreadable file makes the QImage null.
    options.hasThumbnail = [thumbs](const QString &name) {
        return !QImage(thumbs + name + QStringLiteral(".bmp")).isNull();
    };
    m.session.channels.build(LoginAnswer::parse(answer), options);
    // The rights are those of the account signed in now: an administrator's
    // page and options never stay for the next account of the same run, and
    // an answer without the administrator mark shows none of them.
    m.session.administrator = m.session.channels.isAdministrator();
    // An administrator also gets an extra network in the network selector.
    if (m.session.administrator)
        m.networkSelector.addNetwork(QStringLiteral("BRENNA"));
    m.main.setPageVisible(MainWindow::Admin, m.session.administrator);
    m.main.optionsPage()->setExternalPlayerVisible(m.session.administrator);
    // An administrator of a "sindor_" network manages the students' subscriptions.
    if (m.session.administrator)
        m.main.setSubscriptionsVisible(true);
    m.main.showChannels(m.session.channels, thumbs);
    m.main.showCatalogue(m.session.channels);
    DiagnosticLog::write(QStringLiteral("channels"), m.session.channels.captions().join(QStringLiteral(", ")));
    // Thumbnails are fetched only when the list needs some and a downloader is set.
    if (downloadThumbnails && !m.session.channels.thumbnailDownloads().isEmpty())
        downloadThumbnails(m.session.channels.thumbnailDownloads());
    // Emitted once the list is shown, before the rest of the sign-in sequence runs.
    Q_EMIT channelListBuilt();
}

void SessionController::restoreGeometry()
{
    const SettingsView settings = SettingsStore(m.app.dataFolder).read();
    const int top = settings.get(Keys::top);
    const int left = settings.get(Keys::left);
    const int height = settings.get(Keys::height);
    const int width = settings.get(Keys::width);
    // A stored 0 counts as no position, so the window goes to 80,80; a missing width or height
    // gives 800 by 644.
    m.main.move(left == 0 ? 80 : left, top == 0 ? 80 : top);
    if (height != 0 && width != 0)
        m.main.resize(width, height);
    else
        m.main.resize(800, 644);
    // A stored volume keeps its meaning; a settings file that never stored one
    // starts with full sound, not at the slider's default position (silence).
    m.session.volume.setPosition(settings.has(Keys::sound) ? settings.get(Keys::sound) : 0);
    m.main.setVolumePosition(m.session.volume.position());
    // A provider chosen earlier in this run wins over the stored one.
    if (m.session.chosenProvider.isEmpty())
        m.session.chosenProvider = settings.get(Keys::provider1);
}

void SessionController::StartStuff()
{
    // Each sign-in or refresh may go to the partner network once.
    m_partnerTried = std::exchange(m_switchingToPartner, false);
    // The network name comes from the base address, which handleRefusal may have repointed at the
    // partner.
    const QString network = m.networks.GetServer2(m.session.serverBaseAddress);
    const QString display = NetworkTables::NormalizeName(network);
    const NetworkProfile profile = NetworkProfile::forNetwork(network.toLower());
    // loading stays true until the last command, or until a failure or refusal clears it.
    m.session.loading = true;
    tailorToNetwork(network, profile);
    m.main.showMessage(QStringLiteral("downloading channels list"), 1);

    // Sign-in command with user, password, bandwidth from GetBand and the protocol version; an
    // empty answer counts as a failure.
    const CommandResult login = m.channel.send(
        m.session.serverBaseAddress, Command(QStringLiteral("list@"), u'^')
                                     .arg(user())
                                     .secret(password())
                                     .arg(GetBand())
                                     .arg(AppInfo::protocolVersion()));
    if (!login.ok || login.answer.isEmpty()) {
        commandFailed();
        return;
    }
    // An answer beginning "@" is a refusal; the text after the "@" goes to handleRefusal with the
    // network's display name.
    if (login.answer.startsWith(u'@')) {
        m.status.hide();
        m.main.hide();
        m.session.loading = false;
        handleRefusal(login.answer.mid(1), display);
        return;
    }

    m.main.hideMessage();
    // The channel named at the last save, read before this sign-in saves again.
    const QString lastChannel = SettingsStore(m.app.dataFolder).read().get(Keys::channel);
    // The favourites file depends on network and user, and is set before the list is built.
    m.main.useFavourites(Favourites::fileFor(m.app.dataFolder, network, user()));
    buildChannelList(login.answer, network.toLower());
    // The last channel is picked only on the first sign-in of a run: m_lastChannelStarted stays
    // true until Logout resets it, so refreshes do not reselect it.
    const bool startLast = m.main.optionsPage()->startWithLastChannel() && !m_lastChannelStarted
                           && selectLastChannel(lastChannel);
    m_lastChannelStarted = true;
    // Runs after the list is built; it also loads the stored provider that the provider step below
    // relies on.
    restoreGeometry();
    if (!m.main.optionsPage()->disableSoundLogo() && m.sound)
        m.sound->play(m.app.dataFolder + QStringLiteral("welcome.mp3"));

    // Only a failed command aborts here; an answer without "_" just gives no providers.
    const CommandResult isp = m.channel.send(m.session.serverBaseAddress, Command(QStringLiteral("ispq")));
    if (!isp.ok) {
        commandFailed();
        return;
    }
    m.session.providers = ProviderAnswer::parse(isp.answer);
    // The random choice always heads the list, so names is never empty.
    QStringList names{ProviderRecommend::kRandom};
    for (const auto &provider : m.session.providers.providers)
        names.append(provider.name);
    m.main.optionsPage()->setProviders(names);
    // A stored provider that the server no longer lists is replaced by a recommendation; on a
    // loopback server Recommend leaves the selection unchanged.
    if (m.session.chosenProvider.isEmpty() || !names.contains(m.session.chosenProvider))
        Recommend();
    else
        m.main.optionsPage()->selectProvider(m.session.chosenProvider);

    // Saving here stores the provider and channel chosen above before the window shows.
    SaveSettings();
    m.status.hide();
    m.login.hide();
    m.main.show();
    m.main.optionsPage()->setRememberLogin(m.app.autoLogon);
    // Panels saved as collapsed are folded again; toggling only an expanded panel keeps an already
    // folded one from opening.
    if (MainSettings::read(SettingsStore(m.app.dataFolder).read()).minwidth && !m.main.sidePanelCollapsed())
        m.main.toggleSidePanel();
    if (MainSettings::read(SettingsStore(m.app.dataFolder).read()).minheight && !m.main.bottomPanelCollapsed())
        m.main.toggleBottomPanel();
    if (!m.main.optionsPage()->startMinimized())
        m.main.showMessage(QStringLiteral("welcome!"), 5);

    Delay(kCommandPauseMs);
    // Only an exact "ok" makes the account ad-free; otherwise an advertisement address is
    // requested and opened in the advert browser.
    const CommandResult noAds = m.channel.send(
        m.session.serverBaseAddress, Command(QStringLiteral("nocm")).credentials(user(), password()));
    m.session.advertisementFree = noAds.ok && noAds.answer == u"ok";
    if (m.session.advertisementFree) {
        endAdvertisement();
    } else {
        const CommandResult ad = m.channel.send(
            m.session.serverBaseAddress,
            Command(QStringLiteral("adrq")).credentials(user(), password()).arg(QStringLiteral("none")));
        if (ad.ok) {
            m.session.advertisementShown = true;
            m.session.advertisementAddress = ad.answer;
            if (m.advert)
                m.advert->open(ad.answer);
            Delay(500);
            m.main.setAdvertisementInFront(true);
        }
    }

    m.main.setAccountLabels(user(), display);
    // requestCredits may also replace the channel list when the answer carries one; a failed
    // request shows a placeholder balance.
    const std::optional<CreditsAnswer> credits = requestCredits();
    UpdateCredits(credits ? credits->balance : QStringLiteral("n/a temporarily"));
    // From here on the session counts as started; the deferred channel start below checks this
    // flag.
    m.session.currentChannel = QStringLiteral("none");
    m.session.sessionNotStarted = false;

    const CommandResult record = m.channel.send(
        m.session.serverBaseAddress, Command(QStringLiteral("reca")).credentials(user(), password()));
    // Recording is allowed only on an exact "ok".
    m.session.recordingAllowed = record.ok && record.answer == u"ok";
    Delay(kCommandPauseMs);

    // News is asked in Romanian only when the current catalogue is Romanian, else in English.
    const QString languageCode = Catalogue::current() && Catalogue::current()->language() == u"Romanian"
                                     ? QStringLiteral("ro")
                                     : QStringLiteral("en");
    const CommandResult news = m.channel.send(
        m.session.serverBaseAddress,
        Command(QStringLiteral("nmsg")).credentials(user(), password()).arg(languageCode));
    // "none", "ok" and "denied..." mean there is no news; any other text is shown as a message.
    if (news.ok && news.answer != u"none" && news.answer != u"ok" && news.answer != u"denied...")
        PlainMessageBox(&m.main, news.answer);
    Delay(kCommandPauseMs);

    const CommandResult definitions = m.channel.send(
        m.session.serverBaseAddress, Command(QStringLiteral("gspd")).credentials(user(), password()));
    // A failed request leaves all three definition lists empty.
    m.session.definitions = definitions.ok ? DefinitionLists::parse(definitions.answer) : DefinitionLists{};
    m.session.loading = false;
    Q_EMIT sessionStarted();
    // As a click on the entry would, once the session is ready.
    if (startLast && startSelectedChannel)
        QTimer::singleShot(0, this, [this] {
            // Runs from the event loop after StartStuff returns; it is skipped if the session
            // ended or the window was hidden in between.
            if (!m.session.sessionNotStarted && m.main.isVisible())
                startSelectedChannel();
        });

    // A network whose name holds this marker gets one extra full run 100 ms later; sindorRerunDone
    // keeps that rerun from scheduling another.
    if (network.contains(QStringLiteral("sindor_")) && !m.session.sindorRerunDone) {
        m.session.sindorRerunDone = true;
        QTimer::singleShot(100, this, &SessionController::StartStuff);
    }
}

void SessionController::endAdvertisement()
{
    // Takes the advertisement out of front and blanks the advert browser when one is set.
    m.main.setAdvertisementInFront(false);
    if (m.advert)
        m.advert->showBlank();
}

std::optional<CreditsAnswer> SessionController::requestCredits()
{
    const CommandResult r = m.channel.send(
        m.session.serverBaseAddress, Command(QStringLiteral("crds")).credentials(user(), password()));
    if (!r.ok)
        return std::nullopt;
    const CreditsAnswer answer = CreditsAnswer::parse(r.answer);
    // A channel list after the comma updates the shown channels as a side effect of fetching the
    // balance.
    if (answer.hasChannelList)
        UpdateChannels(answer.channelList);
    return answer;
}

void SessionController::UpdateChannels(const QString &channelList)
{
    m.session.channels.UpdateChannels(channelList);
    // Redrawn with the same thumbnail folder that buildChannelList uses.
    m.main.showChannels(m.session.channels, m.app.dataFolder + QStringLiteral("thumbs/"));
}

void SessionController::UpdateCredits(const QString &balance)
{
    m.session.credits = balance;
    m.main.setCreditsText(balance);
    Q_EMIT creditsUpdated(balance);
}

void SessionController::Recommend()
{
    const QString choice = ProviderRecommend::recommend(m.session.serverBaseAddress, m.session.providers);
    // An empty choice comes from a loopback server; the current selection then stays.
    if (choice.isEmpty())
        return;
    m.main.optionsPage()->selectProvider(choice);
    m.session.chosenProvider = choice;
}

void SessionController::SaveSettings()
{
    MainSettings s;
    m.main.optionsPage()->store(s);
    s.parentalcontrol = m.parental.active();
    s.parentalcontrolpas = m.parental.code();
    s.showxc = m.parental.showXXXChannels();
    s.showxv = m.parental.showAdultVideoOnDemand();
    s.language = Catalogue::current() ? Catalogue::current()->language() : QString();
    if (!m.main.isFullScreen()) {
        QRect geometry = m.main.geometry();
        // A folded panel is stored unfolded, so the full size comes back.
        if (m.main.bottomPanelCollapsed())
            geometry.setHeight(geometry.height() + PlayerLayout::kPagesHeightChange);
        if (m.main.sidePanelCollapsed())
            geometry.setWidth(geometry.width() + PlayerLayout::kListWidthChange);
        s.geometry = geometry;
    }
    s.sound = m.session.volume.position();
    // Selecting row 0 when nothing is current means a non-empty list always stores a channel; an
    // empty list leaves s.channel unset.
    if (m.main.channelList()->count() > 0) {
        if (!m.main.channelList()->currentItem())
            m.main.channelList()->setCurrentRow(0);
        s.channel = m.main.channelList()->currentItem()->text();
    }
    s.user = user();
    s.password = password();
    s.minwidth = m.main.sidePanelCollapsed();
    s.minheight = m.main.bottomPanelCollapsed();
    const QString provider = m.main.optionsPage()->selectedProvider();
    if (!provider.isEmpty())
        s.provider = provider;
    // The network is stored by name, not by address.
    s.mainserver = m.networks.GetServer2(m.session.serverBaseAddress);
    // The phone's devices, once the phone has listed them.
    if (const QString speaker = m.main.phonePage()->speakerName(); !speaker.isEmpty())
        s.speaker = speaker;
    if (const QString mic = m.main.phonePage()->microphoneName(); !mic.isEmpty())
        s.mic = mic;

    // Written through one editor and saved in one step; a failed save is logged and warned about,
    // and the session carries on.
    const SettingsStore store(m.app.dataFolder);
    SettingsEditor editor = store.edit();
    s.write(editor, m.credentials);
    QString error;
    if (!store.save(editor, &error)) {
        DiagnosticLog::write(QStringLiteral("settings"), QStringLiteral("not saved: ") + error);
        QMessageBox::warning(&m.main, QApplication::applicationName(),
                             GetLang(QStringLiteral("Kestrel TV can't write settings to folder (")) + m.app.dataFolder
                                 + GetLang(QStringLiteral("). Please check the folder security tab.")));
    }
}

bool SessionController::selectLastChannel(const QString &caption)
{
    // Both the stored caption and each row's text go through Favourites::nameOf before being
    // compared.
    const QString wanted = Favourites::nameOf(caption);
    // Empty names, "@" entries and the catalogue entry are never reselected; the result tells
    // StartStuff whether to start the channel.
    if (wanted.isEmpty() || wanted.startsWith(u'@') || ChannelList::isCatalogueEntry(wanted))
        return false;
    QListWidget *list = m.main.channelList();
    for (int row = 0; row < list->count(); ++row) {
        if (Favourites::nameOf(list->item(row)->text()) == wanted) {
            list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void SessionController::Logout()
{
    // mainWindowCloseRequested checks this flag to reopen the sign-in window instead of closing
    // it.
    m.session.logout = true;
    // Lets the next account start its last channel again.
    m_lastChannelStarted = false;
    // The next account has its own favourites; the filter starts empty for it.
    m.main.useFavourites({});
    m.main.channelFilterField()->clear();
    m.main.favouritesToggle()->setChecked(false);
    m.main.hideSessionMenus();
    const QString network = NetworkTables::NormalizeName(m.networks.GetServer2(m.session.serverBaseAddress));
    // The sign-in window's branding follows the network just left and today's date.
    m.login.applyBranding(LoginLogic::ChangeLogo(network, QDate::currentDate()), m.app.dataFolder);
    mainWindowCloseRequested();
}

void SessionController::mainWindowCloseRequested()
{
    // Listeners get sessionEnding before the final save and sessionEnded after the window hides.
    Q_EMIT sessionEnding();
    SaveSettings();
    m.main.showMessage(QStringLiteral("good bye..."), 0);
    Delay(10);
    m.main.hide();
    Q_EMIT sessionEnded();
    if (m.session.logout) {
        // Reset here so that a later close of the next session closes the sign-in window.
        m.session.logout = false;
        m.login.passwordField()->clear();
        m.login.show();
        return;
    }
    m.login.close();
}
