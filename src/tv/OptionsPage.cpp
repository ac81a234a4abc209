/*
 * Builds the options panel as a tab widget of three sub-pages (connection, video, general) with
 * four page-wide buttons in the tab bar's corner, and moves settings between its widgets and
 * MainSettings. load fills the widgets from a MainSettings, store writes them back, and the
 * getters read the widgets directly, so a value only reaches the settings when store runs. Changes
 * that must act at once (provider, remote switch and PIN, rendering mode, aspect ratio, time
 * format, recording folder, button clicks) are passed on as signals instead. ChangeLanguage sets
 * every visible text and refills the two fixed lists; the constructor runs it last, and it can run
 * again at any time without losing the selections. The provider list starts empty: setProviders
 * fills it with nothing selected and selectProvider picks an entry, and until it is filled, store
 * writes back the region that load read.
 */
#include "OptionsPage.h"

#include "widgets/StarPasswordStyle.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"
#include "app/MainSettings.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Digits in a remote PIN: both the longest text the PIN box takes and the exact length
// remoteActiveClicked demands before the remote can be switched on.
constexpr int kPinLength = 4;
// Bounds of the buffer spin box in seconds; QSpinBox clamps any value load passes outside them, so
// a stored 30 shows as 20 and is stored as 20 by the next store.
constexpr int kMinBufferSeconds = 2;
constexpr int kMaxBufferSeconds = 20;
// The page shares the main window's short bottom panel: tight rows, no idle margins.
constexpr QMargins kPageMargins {8, 6, 8, 4};
constexpr int kRowSpacing = 3;
constexpr int kColumnSpacing = 24;

// In the order of "bitrate2" and "renderingmode".
const char *const kBandwidths[] = {"high definition", "standard definition", "low definition"};
// Indexed by "renderingmode"; index 0 is the one mode for which renderingModeActivated unchecks
// the keep-aspect box.
const char *const kRenderingMethods[] = {
    "Windows Media Player ActiveX (recommended)",
    "EVR (Vista, Windows 7 only)",
    "VMR9 (pixelation may occur in Vista/7)",
    "Overlay (for XP - not Aero compatible)",
};

// The box gets only its object name here; its text is set by ChangeLanguage like every other text
// on the page.
QCheckBox *makeBox(QWidget *page, const char *objectName)
{
    auto *box = new QCheckBox(page);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

// Returns GetLang's text for the English phrase followed by a colon, e.g. "PIN" gives
// GetLang("PIN") + ':'.
QString labelText(const char *english)
{
    return GetLang(QString::fromLatin1(english)) + u':';
}

// Empties a list of translated texts and fills it again, keeping the selected index.
template<std::size_t N>
void refill(QComboBox *list, const char *const (&english)[N], int keepIndex)
{
    // clear() drops the current index to -1, so the index to keep must be read before the call;
    // both callers pass it as an argument, which is evaluated before this line runs.
    list->clear();
    for (const char *text : english)
        list->addItem(GetLang(QString::fromLatin1(text)));
    list->setCurrentIndex(keepIndex);
}

} // namespace

// The sub-pages are built before they are added, so the tabs can be looked up by widget later;
// their titles stay empty until ChangeLanguage runs at the end.
OptionsPage::OptionsPage(QWidget *parent) : QWidget(parent)
{
    m_pages = new QTabWidget(this);
    m_pages->setDocumentMode(true);
    m_connectionPage = buildConnectionPage();
    m_videoPage = buildVideoPage();
    m_generalPage = buildGeneralPage();
    m_pages->addTab(m_connectionPage, QString());
    m_pages->addTab(m_videoPage, QString());
    m_pages->addTab(m_generalPage, QString());

    // The page-wide actions sit beside the sub-page tabs: reachable from every
    // sub-page without taking a line of the short page area.
    auto *corner = new QWidget(this);
    m_parentalControl = new QPushButton(corner);
    m_parentalControl->setObjectName(QStringLiteral("parentalControl"));
    m_language = new QPushButton(corner);
    m_language->setObjectName(QStringLiteral("language"));
    m_saveSettings = new QPushButton(corner);
    m_saveSettings->setObjectName(QStringLiteral("saveSettings"));
    m_passwordAdmin = new QPushButton(corner);
    m_passwordAdmin->setObjectName(QStringLiteral("passwordAdmin"));
    // The corner buttons only pass their clicks on as signals; what each button opens is left to
    // whoever connects to them.
    connect(m_passwordAdmin, &QPushButton::clicked, this, &OptionsPage::passwordAdminClicked);
    connect(m_parentalControl, &QPushButton::clicked, this, &OptionsPage::parentalControlClicked);
    connect(m_language, &QPushButton::clicked, this, &OptionsPage::languageClicked);
    connect(m_saveSettings, &QPushButton::clicked, this, &OptionsPage::saveSettingsClicked);
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 1, 2, 1);
    cornerLayout->setSpacing(4);
    cornerLayout->addWidget(m_passwordAdmin);
    cornerLayout->addWidget(m_parentalControl);
    cornerLayout->addWidget(m_language);
    cornerLayout->addWidget(m_saveSettings);
    m_pages->setCornerWidget(corner, Qt::TopRightCorner);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // Besides setting the texts, this fills the bandwidth and rendering lists for the first time:
    // bandwidth starts at index max(-1, 0) = 0, while rendering keeps -1, with nothing selected
    // until load runs.
    ChangeLanguage();
}

QWidget *OptionsPage::buildConnectionPage()
{
    auto *page = new QWidget;
    m_bandwidthLabel = new QLabel(page);
    m_bandwidth = new QComboBox(page);
    m_bandwidth->setObjectName(QStringLiteral("bandwidth"));
    m_bandwidthLabel->setBuddy(m_bandwidth);
    m_providerLabel = new QLabel(page);
    m_provider = new QComboBox(page);
    m_provider->setObjectName(QStringLiteral("provider"));
    // Sizes the box for 16 characters instead of its longest provider name, so a long name cannot
    // widen the whole row.
    m_provider->setMinimumContentsLength(16);
    m_provider->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_providerLabel->setBuddy(m_provider);
    m_recommend = new QPushButton(page);
    m_recommend->setObjectName(QStringLiteral("recommend"));

    m_pinLabel = new QLabel(page);
    m_pinLabel->setObjectName(QStringLiteral("remotePinLabel"));
    m_pin = new QLineEdit(page);
    m_pin->setObjectName(QStringLiteral("remotePin"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setStyle(StarPasswordStyle::instance());
    m_pin->setMaxLength(kPinLength);
    // The pattern accepts only digits but also the empty text, so the user may clear the box; the
    // textEdited handler below deals with that case.
    m_pin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pin));
    // Room for eight digit widths plus 12 pixels for the frame, twice the longest PIN.
    m_pin->setFixedWidth(m_pin->fontMetrics().horizontalAdvance(u'0') * 8 + 12);
    m_pinLabel->setBuddy(m_pin);
    m_remoteActive = new QCheckBox(page);
    m_remoteActive->setObjectName(QStringLiteral("remoteActive"));

    m_refresh = new QPushButton(page);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_logout = new QPushButton(page);
    m_logout->setObjectName(QStringLiteral("logout"));

    connect(m_recommend, &QPushButton::clicked, this, &OptionsPage::recommendClicked);
    connect(m_refresh, &QPushButton::clicked, this, &OptionsPage::refreshClicked);
    connect(m_logout, &QPushButton::clicked, this, &OptionsPage::logoutClicked);
    // activated fires only on a choice made by the user, not on setCurrentIndex from load or
    // selectProvider, so choosing a provider in code emits nothing.
    connect(m_provider, &QComboBox::activated, this,
        [this](int index) { Q_EMIT providerChosen(m_provider->itemText(index)); });
    connect(m_remoteActive, &QCheckBox::clicked, this, &OptionsPage::remoteActiveClicked);
    // textChanged also fires for the setText in load, while textEdited below fires only for
    // typing.
    connect(m_pin, &QLineEdit::textChanged, this, &OptionsPage::remotePinChanged);
    // A remote without a PIN is no remote: emptying the box switches it off.
    connect(m_pin, &QLineEdit::textEdited, this, [this](const QString &pin) {
        // setChecked does not emit clicked, so remoteActiveClicked is skipped and the off state is
        // announced here instead.
        if (pin.isEmpty() && m_remoteActive->isChecked()) {
            m_remoteActive->setChecked(false);
            Q_EMIT remoteActiveChanged(false);
        }
    });

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(kRowSpacing);
    fields->addWidget(m_bandwidthLabel, 0, 0);
    fields->addWidget(m_bandwidth, 0, 1);
    fields->addWidget(m_providerLabel, 1, 0);
    fields->addWidget(m_provider, 1, 1);
    fields->addWidget(m_recommend, 1, 2);
    auto *remote = new QHBoxLayout;
    remote->addWidget(m_pin);
    remote->addSpacing(8);
    remote->addWidget(m_remoteActive);
    remote->addStretch();
    fields->addWidget(m_pinLabel, 2, 0);
    fields->addLayout(remote, 2, 1, 1, 2);
    // The empty row 3 takes the spare height and keeps the three rows at the top of the page.
    fields->setRowStretch(3, 1);

    auto *session = new QVBoxLayout;
    session->setSpacing(kRowSpacing);
    session->addWidget(m_refresh);
    session->addWidget(m_logout);
    session->addStretch();

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(kPageMargins);
    layout->addLayout(fields);
    layout->addSpacing(kColumnSpacing);
    layout->addLayout(session);
    layout->addStretch(1);
    return page;
}

QWidget *OptionsPage::buildVideoPage()
{
    auto *page = new QWidget;
    m_renderingLabel = new QLabel(page);
    m_rendering = new QComboBox(page);
    m_rendering->setObjectName(QStringLiteral("rendering"));
    m_renderingLabel->setBuddy(m_rendering);
    m_buffer = new QSpinBox(page);
    m_buffer->setObjectName(QStringLiteral("buffer"));
    // Limits the value to what load and bufferSeconds can carry, see kMinBufferSeconds.
    m_buffer->setRange(kMinBufferSeconds, kMaxBufferSeconds);
    m_bufferLabel = new QLabel(page);
    m_bufferLabel->setBuddy(m_buffer);
    m_keepAspect = makeBox(page, "keepAspectRatio");
    m_osd = makeBox(page, "osd");
    m_oneClick = makeBox(page, "oneClick");
    m_startLast = makeBox(page, "startLast");
    m_externalPlayer = makeBox(page, "externalPlayer");
    m_connectionWarning = makeBox(page, "connectionWarning");

    // Only a choice made by the user runs renderingModeActivated; a setCurrentIndex from load
    // changes neither the aspect box nor emits anything.
    connect(m_rendering, &QComboBox::activated, this, &OptionsPage::renderingModeActivated);
    // The box's clicks are passed on directly; a change made by renderingModeActivated is
    // announced there, because setChecked does not emit clicked.
    connect(m_keepAspect, &QCheckBox::clicked, this, &OptionsPage::keepAspectRatioChanged);

    auto *buffer = new QHBoxLayout;
    buffer->addWidget(m_buffer);
    buffer->addWidget(m_bufferLabel, 1);
    auto *playback = new QVBoxLayout;
    playback->setSpacing(kRowSpacing);
    playback->addWidget(m_renderingLabel);
    playback->addWidget(m_rendering);
    playback->addLayout(buffer);
    playback->addWidget(m_connectionWarning);
    playback->addStretch();

    auto *picture = new QVBoxLayout;
    picture->setSpacing(kRowSpacing);
    picture->addWidget(m_keepAspect);
    picture->addWidget(m_osd);
    picture->addWidget(m_oneClick);
    picture->addWidget(m_startLast);
    picture->addWidget(m_externalPlayer);
    picture->addStretch();

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(kPageMargins);
    layout->addLayout(playback);
    layout->addSpacing(kColumnSpacing);
    layout->addLayout(picture);
    layout->addStretch(1);
    return page;
}

QWidget *OptionsPage::buildGeneralPage()
{
    auto *page = new QWidget;
    m_rememberLogin = makeBox(page, "rememberLogin");
    m_startMinimized = makeBox(page, "startMinimized");
    m_xCloses = makeBox(page, "xCloses");
    m_soundLogo = makeBox(page, "soundLogo");
    m_syncDate = makeBox(page, "syncDate");
    m_time24h = makeBox(page, "time24h");
    m_yahooStatus = makeBox(page, "yahooStatus");
    m_folderLabel = new QLabel(page);
    m_folder = new QLineEdit(page);
    m_folder->setObjectName(QStringLiteral("recordingFolder"));
    // Fires for every change of the text: typing, load, setRecordingFolder and the folder dialog
    // all reach recordingFolderChanged.
    connect(m_folder, &QLineEdit::textChanged, this, &OptionsPage::recordingFolderChanged);
    m_folderLabel->setBuddy(m_folder);
    m_chooseFolder = new QPushButton(QStringLiteral("..."), page);
    m_chooseFolder->setObjectName(QStringLiteral("chooseFolder"));
    // Wide enough for the three dots plus 24 pixels of button frame and padding.
    m_chooseFolder->setFixedWidth(
        m_chooseFolder->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    connect(m_time24h, &QCheckBox::clicked, this, &OptionsPage::timeFormatChanged);
    connect(m_chooseFolder, &QPushButton::clicked, this, &OptionsPage::chooseRecordingFolder);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(kRowSpacing);
    grid->setHorizontalSpacing(kColumnSpacing);
    grid->addWidget(m_rememberLogin, 0, 0);
    grid->addWidget(m_startMinimized, 1, 0);
    grid->addWidget(m_xCloses, 2, 0);
    grid->addWidget(m_soundLogo, 0, 1);
    grid->addWidget(m_syncDate, 1, 1);
    grid->addWidget(m_time24h, 2, 1);
    grid->addWidget(m_yahooStatus, 0, 2);
    auto *folder = new QHBoxLayout;
    folder->addWidget(m_folderLabel);
    folder->addWidget(m_folder, 1);
    folder->addWidget(m_chooseFolder);
    // The folder row spans the three check-box columns beneath them.
    grid->addLayout(folder, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    // The empty fourth column takes the spare width, so the three box columns stay packed to the
    // left.
    grid->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargins);
    layout->addLayout(grid);
    return page;
}

void OptionsPage::load(const MainSettings &settings)
{
    m_rememberLogin->setChecked(settings.autologin);
    m_externalPlayer->setChecked(settings.eplayer);
    m_bandwidth->setCurrentIndex(settings.bitrate2);
    // Kept for store: until setProviders fills the list there is no index to read the region from.
    m_loadedRegion = settings.region;
    m_startMinimized->setChecked(settings.minimized);
    m_pin->setText(settings.remotepin);
    // A stored "active" without a PIN loads as off, matching what remoteActive() reports.
    m_remoteActive->setChecked(settings.remoteactive && !settings.remotepin.isEmpty());
    m_xCloses->setChecked(settings.xcloses);
    m_folder->setText(settings.recordingpath2);
    m_yahooStatus->setChecked(settings.yahoostatus2);
    m_keepAspect->setChecked(settings.keepaspectratio);
    m_osd->setChecked(settings.osd);
    m_soundLogo->setChecked(settings.disablesoundlogo);
    m_oneClick->setChecked(settings.oneclick);
    m_startLast->setChecked(settings.startlast);
    m_syncDate->setChecked(settings.syncdate);
    m_connectionWarning->setChecked(settings.disableconwarning);
    // The spin box clamps the value to 2..20.
    m_buffer->setValue(settings.bufferSeconds());
    m_rendering->setCurrentIndex(settings.renderingmode);
    m_time24h->setChecked(settings.time24h);
}

// Owned here: autologin, eplayer, bitrate2, region, provider, minimized,
// remotepin, remoteactive, xcloses, recordingpath2, yahoostatus2,
// keepaspectratio, osd, disablesoundlogo, oneclick, startlast, syncdate,
// disableconwarning, secbuffer, renderingmode, time24h.
void OptionsPage::store(MainSettings &settings) const
{
    settings.autologin = rememberLogin();
    settings.eplayer = externalPlayer();
    settings.bitrate2 = bandwidthIndex();
    // With an empty list the loaded region is written back unchanged; with a filled list the
    // current index is written, which is -1 after setProviders until a provider has been selected.
    settings.region = m_provider->count() > 0 ? providerIndex() : m_loadedRegion;
    // No selection clears the stored provider with reset() instead of writing an empty name.
    if (const QString provider = selectedProvider(); !provider.isEmpty())
        settings.provider = provider;
    else
        settings.provider.reset();
    settings.minimized = startMinimized();
    settings.remotepin = remotePin();
    settings.remoteactive = remoteActive();
    settings.xcloses = xCloses();
    settings.recordingpath2 = recordingFolder();
    settings.yahoostatus2 = yahooStatus();
    settings.keepaspectratio = keepAspectRatio();
    settings.osd = osd();
    settings.disablesoundlogo = disableSoundLogo();
    settings.oneclick = oneClick();
    settings.startlast = startWithLastChannel();
    settings.syncdate = syncDate();
    settings.disableconwarning = connectionWarningDisabled();
    // The buffer length is stored as text, e.g. 5 is written as "5".
    settings.secbuffer = QString::number(bufferSeconds());
    settings.renderingmode = renderingMode();
    settings.time24h = time24h();
}

void OptionsPage::ChangeLanguage()
{
    m_pages->setTabText(m_pages->indexOf(m_connectionPage), GetLang(QStringLiteral("Connection")));
    m_pages->setTabText(m_pages->indexOf(m_videoPage), GetLang(QStringLiteral("Video")));
    m_pages->setTabText(m_pages->indexOf(m_generalPage), GetLang(QStringLiteral("General")));
    m_saveSettings->setText(GetLang(QStringLiteral("Save Settings")));

    m_bandwidthLabel->setText(labelText("Connection Bandwidth"));
    // A list with nothing selected comes back with its first entry selected.
    refill(m_bandwidth, kBandwidths, std::max(m_bandwidth->currentIndex(), 0));
    m_providerLabel->setText(labelText("Internet Service Provider"));
    m_recommend->setText(GetLang(QStringLiteral("Recommend")));
    m_pinLabel->setText(labelText("PIN"));
    m_remoteActive->setText(GetLang(QStringLiteral("Activate KTV Remote")));
    m_bufferLabel->setText(GetLang(QStringLiteral("seconds of buffer (set higher for slow connections)")));
    m_connectionWarning->setText(GetLang(QStringLiteral("Disable bad connection warning")));
    m_refresh->setText(GetLang(QStringLiteral("Refresh CH")));
    m_logout->setText(GetLang(QStringLiteral("Logout")));

    m_renderingLabel->setText(labelText("Rendering Method"));
    // Unlike bandwidth, an index of -1 passes through unchanged, leaving the rendering list with
    // no selection until load sets one.
    refill(m_rendering, kRenderingMethods, m_rendering->currentIndex());
    m_folderLabel->setText(labelText("Choose File Path"));
    m_chooseFolder->setToolTip(GetLang(QStringLiteral("Choose File Path")));
    m_chooseFolder->setAccessibleName(GetLang(QStringLiteral("Choose File Path")));
    m_keepAspect->setText(GetLang(QStringLiteral("Keep aspect ratio")));
    m_osd->setText(GetLang(QStringLiteral("Enable OSD")));
    m_oneClick->setText(GetLang(QStringLiteral("One click to change channel")));
    m_startLast->setText(GetLang(QStringLiteral("Start with the last channel")));
    m_externalPlayer->setText(GetLang(QStringLiteral("Play in external player")));

    m_rememberLogin->setText(GetLang(QStringLiteral("Remember username and password")));
    m_startMinimized->setText(GetLang(QStringLiteral("Start minimized")));
    m_xCloses->setText(GetLang(QStringLiteral("The X button minimizes")));
    m_soundLogo->setText(GetLang(QStringLiteral("Disable sound logo")));
    m_yahooStatus->setText(GetLang(QStringLiteral("Update Yahoo! Status")));
    m_yahooStatus->setToolTip(GetLang(QStringLiteral("Yahoo! Messenger version 8 or higher is required")));
    m_syncDate->setText(GetLang(QStringLiteral("Sync date and time")));
    m_time24h->setText(GetLang(QStringLiteral("24 hour time format")));
    m_parentalControl->setText(GetLang(QStringLiteral("Parental Control")));
    m_passwordAdmin->setText(GetLang(QStringLiteral("Password Admin")));
    m_language->setText(GetLang(QStringLiteral("Language")));
}

void OptionsPage::setExternalPlayerVisible(bool visible)
{
    m_externalPlayer->setVisible(visible);
}

void OptionsPage::setProviders(const QStringList &names)
{
    // Ordered as a sorted list box orders them: letter case ignored and
    // symbols first, so that "@Random" leads the list.
    QCollator order {QLocale(QLocale::English, QLocale::UnitedStates)};
    order.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList sorted = names;
    // The stable sort keeps names the collator ranks equal, such as names that differ only in
    // letter case, in the order they arrived.
    std::stable_sort(sorted.begin(), sorted.end(), order);
    m_provider->clear();
    m_provider->addItems(sorted);
    // Nothing is selected after a refill: selectedProvider then returns an empty text, and store
    // clears the stored provider until selectProvider or the user picks one.
    m_provider->setCurrentIndex(-1);
}

bool OptionsPage::selectProvider(const QString &name)
{
    // When no entry matches, the current selection is left as it was and false is returned.
    const int index = m_provider->findText(name, Qt::MatchFixedString); // case-insensitive
    if (index >= 0)
        m_provider->setCurrentIndex(index);
    return index >= 0;
}

void OptionsPage::setParentalControlVisible(bool visible)
{
    m_parentalControl->setVisible(visible);
}

void OptionsPage::setOperatorEdition(bool operatorEdition)
{
    // The operator's client has no provider or definition choice, no messenger
    // status and no Save Settings button (closing the window still saves).
    m_pages->setTabVisible(m_pages->indexOf(m_connectionPage), !operatorEdition);
    m_yahooStatus->setVisible(!operatorEdition);
    m_saveSettings->setVisible(!operatorEdition);
    m_passwordAdmin->setVisible(!operatorEdition);
}

void OptionsPage::setRememberLogin(bool remember)
{
    m_rememberLogin->setChecked(remember);
}

void OptionsPage::showConnectionPage()
{
    // Does nothing while the connection tab is hidden, so a hidden sub-page is never made current.
    if (m_pages->isTabVisible(m_pages->indexOf(m_connectionPage)))
        m_pages->setCurrentWidget(m_connectionPage);
}

bool OptionsPage::rememberLogin() const
{
    return m_rememberLogin->isChecked();
}
bool OptionsPage::externalPlayer() const
{
    return m_externalPlayer->isChecked();
}
int OptionsPage::bandwidthIndex() const
{
    return m_bandwidth->currentIndex();
}
int OptionsPage::providerIndex() const
{
    return m_provider->currentIndex();
}
QString OptionsPage::selectedProvider() const
{
    // A list with no selection gives an empty text, which store takes as no provider.
    return m_provider->currentIndex() < 0 ? QString() : m_provider->currentText();
}
bool OptionsPage::startMinimized() const
{
    return m_startMinimized->isChecked();
}
QString OptionsPage::remotePin() const
{
    return m_pin->text();
}
bool OptionsPage::remoteActive() const
{
    // A checked box with an empty PIN still reads as off.
    return m_remoteActive->isChecked() && !m_pin->text().isEmpty();
}
bool OptionsPage::xCloses() const
{
    return m_xCloses->isChecked();
}
QString OptionsPage::recordingFolder() const
{
    return m_folder->text();
}
void OptionsPage::setRecordingFolder(const QString &folder)
{
    m_folder->setText(folder);
}
bool OptionsPage::yahooStatus() const
{
    return m_yahooStatus->isChecked();
}
bool OptionsPage::keepAspectRatio() const
{
    return m_keepAspect->isChecked();
}
bool OptionsPage::osd() const
{
    return m_osd->isChecked();
}
bool OptionsPage::disableSoundLogo() const
{
    return m_soundLogo->isChecked();
}
bool OptionsPage::oneClick() const
{
    return m_oneClick->isChecked();
}

bool OptionsPage::startWithLastChannel() const
{
    return m_startLast->isChecked();
}
bool OptionsPage::syncDate() const
{
    return m_syncDate->isChecked();
}
bool OptionsPage::connectionWarningDisabled() const
{
    return m_connectionWarning->isChecked();
}
int OptionsPage::bufferSeconds() const
{
    return m_buffer->value();
}
int OptionsPage::renderingMode() const
{
    return m_rendering->currentIndex();
}
bool OptionsPage::time24h() const
{
    return m_time24h->isChecked();
}

void OptionsPage::remoteActiveClicked(bool checked)
{
    // Example: with PIN "12" a check shows the info box, unchecks the box again and emits nothing;
    // only a four-digit PIN lets true through, and unchecking always emits false.
    if (checked && m_pin->text().size() != kPinLength) {
        InfoBox(this, QStringLiteral("The PIN is a 4 digit number..."));
        m_remoteActive->setChecked(false);
        return;
    }
    Q_EMIT remoteActiveChanged(checked);
}

void OptionsPage::renderingModeActivated(int mode)
{
    // Only the renderers of modes 1 to 3 honour the box; the media player control of mode 0 does not.
    const bool keep = mode != 0;
    if (m_keepAspect->isChecked() != keep) {
        m_keepAspect->setChecked(keep);
        Q_EMIT keepAspectRatioChanged(keep);
    }
    Q_EMIT renderingModeChosen(mode);
}

void OptionsPage::chooseRecordingFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, GetLang(QStringLiteral("Choose File Path")), m_folder->text());
    // A cancelled dialog returns an empty text, which leaves the folder as it was; a chosen folder
    // reaches recordingFolderChanged through textChanged.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}
