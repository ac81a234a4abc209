/*
 * Builds the frameless player window: a stacked video and advertisement area, two timed message
 * labels over it, the filterable channel list with its context menu, the control strip, the tabbed
 * pages below and the video's pop-up menu. User actions leave the window only as signals (channel
 * starts, volume, mute, full screen, pages), and setters let the session and the player fill it.
 * applyLayout places everything from PlayerLayout on each resize, placeOverlays keeps the overlays
 * over the video, and an application-wide event filter sees keys and mouse events before the
 * controls do. The text filter and the favourites together decide which list rows are hidden.
 */
#include "MainWindow.h"

#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "OptionsPage.h"
#include "widgets/PictureButton.h"
#include "PlayerBar.h"
#include "PlayerLayout.h"
#include "phone/PhonePage.h"
#include "vod/MyAdsPage.h"
#include "golive/GoLivePage.h"
#include "edu/EduPage.h"
#include "recording/RecordingPage.h"
#include "recording/RerunPage.h"
#include "vod/TitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSizeGrip>
#include <QWindow>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Tab names in tab order, indexed by the Page value from Account to Admin; the constructor and
// ChangeLanguage both read it that way.
const char *const kPageNames[] = {"Account", "EDU",     "Phone",  "Go Live", "Recording",
                                  "Re-Run",  "My Ads",  "Options", "Support", "Admin"};
// Size of both message labels; placeOverlays puts the first in the video's top-right corner and
// the second in its bottom-left.
constexpr int kMessageWidth = 265;
constexpr int kMessageHeight = 41;
// Vertical distance between the four picture buttons of the control strip.
constexpr int kPictureButtonStride = 22;

} // namespace

MainWindow::MainWindow(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    // An empty data folder skips creating the folders, which would otherwise land relative to the
    // working directory.
    if (!m_state.dataFolder.isEmpty()) {
        QDir().mkpath(m_state.dataFolder + QStringLiteral("temp"));
        QDir().mkpath(m_state.dataFolder + QStringLiteral("recordings"));
    }
    setObjectName(QStringLiteral("MainWindow"));

    // No window-system frame: the window is moved by dragging its background (eventFilter) and has
    // its own close, full-screen and minimise buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMinimumSize(560, 460);
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("background"));
    QPalette background = central->palette();
    background.setColor(QPalette::Window, Qt::black);
    central->setPalette(background);
    central->setAutoFillBackground(true);
    setCentralWidget(central);

    // Video area: the video panel and the advertisement panel share one place.
    m_videoArea = new QStackedWidget(central);
    auto *videoPanel = new QWidget;
    videoPanel->setObjectName(QStringLiteral("videoPanel"));
    auto *advertPanel = new QWidget;
    advertPanel->setObjectName(QStringLiteral("advertPanel"));
    // Index 0 is the video and 1 the advertisement; setAdvertisementInFront, advertPanel and
    // videoPanel rely on this order.
    m_videoArea->addWidget(videoPanel);
    m_videoArea->addWidget(advertPanel);
    // Both stay shown, the one in front covering the other: the video starts
    // drawing behind an advertisement, and the player's drawing surface
    // exists from its first play.
    static_cast<QStackedLayout *>(m_videoArea->layout())->setStackingMode(QStackedLayout::StackAll);
    // Black backgrounds, so an empty panel shows as black rather than the style's window colour.
    for (QWidget *panel : {videoPanel, advertPanel}) {
        QPalette black = panel->palette();
        black.setColor(QPalette::Window, Qt::black);
        panel->setPalette(black);
        panel->setAutoFillBackground(true);
    }
    auto *videoLayout = new QVBoxLayout(videoPanel);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    // A click on the video gives it the keyboard, for the keys that act on
    // the video (volume, channel steps); the video widget itself takes none.
    videoPanel->setFocusPolicy(Qt::ClickFocus);

    // The two message panels over the video, hidden together by one timer.
    for (QLabel **panel : {&m_message, &m_message2}) {
        *panel = new QLabel(central);
        (*panel)->setTextFormat(Qt::PlainText); // server texts and stream titles
        QPalette colours = (*panel)->palette();
        colours.setColor(QPalette::Window, Qt::black);
        colours.setColor(QPalette::WindowText, Qt::white);
        (*panel)->setPalette(colours);
        (*panel)->setAutoFillBackground(true);
        (*panel)->setAlignment(Qt::AlignCenter);
        (*panel)->setWordWrap(true);
        (*panel)->setFixedSize(kMessageWidth, kMessageHeight);
        QFont bold = (*panel)->font();
        bold.setBold(true);
        (*panel)->setFont(bold);
        (*panel)->hide();
    }
    m_message->setObjectName(QStringLiteral("message"));
    m_message2->setObjectName(QStringLiteral("message2"));
    // Only the first label reacts to clicks: eventFilter reports its English source text through
    // messageClicked.
    m_message->setCursor(Qt::PointingHandCursor);
    // One single-shot timer for both labels; showPanel restarts or stops it.
    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, this, &MainWindow::hideMessage);

    // A title's strip at the top of the video and its Play button near the bottom.
    m_titleBar = new TitleBar(central);
    m_titlePlay = new QPushButton(central);
    m_titlePlay->setObjectName(QStringLiteral("titlePlay"));
    m_titlePlay->hide();
    // The title's Play button, the player bar's pause and the picture button all emit the same
    // playPauseRequested.
    connect(m_titlePlay, &QPushButton::clicked, this, &MainWindow::playPauseRequested);

    m_playerBar = new PlayerBar(central);
    connect(m_playerBar, &PlayerBar::muteClicked, this, &MainWindow::muteRequested);
    connect(m_playerBar, &PlayerBar::pauseClicked, this, &MainWindow::playPauseRequested);
    connect(m_playerBar, &PlayerBar::seekRequested, this, &MainWindow::seekRequested);

    // Channel list at the right, under a field that narrows it and the favourites toggle.
    auto *side = new QWidget(central);
    side->setObjectName(QStringLiteral("sidePanel"));
    m_filter = new QLineEdit(side);
    m_filter->setObjectName(QStringLiteral("channelFilter"));
    m_filter->setClearButtonEnabled(true);
    m_favouritesOnly = new QPushButton(side);
    m_favouritesOnly->setObjectName(QStringLiteral("favouritesOnly"));
    m_favouritesOnly->setCheckable(true);
    for (QWidget *w : {static_cast<QWidget *>(m_filter), static_cast<QWidget *>(m_favouritesOnly)}) {
        QFont small = w->font();
        small.setPixelSize(11);
        w->setFont(small);
    }
    // Typing narrows the list at once; the text is kept in m_channelFilter and combined with the
    // favourites in applyChannelFilter.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_channelFilter.text = text;
        applyChannelFilter();
    });
    connect(m_favouritesOnly, &QPushButton::toggled, this, [this](bool on) {
        m_channelFilter.favouritesOnly = on;
        applyChannelFilter();
    });
    m_channelList = new QListWidget(side);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(2);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_favouritesOnly);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(2);
    sideLayout->addLayout(filterRow);
    sideLayout->addWidget(m_channelList, 1);
    m_channelList->setObjectName(QStringLiteral("channels"));
    m_channelList->setFrameShape(QFrame::NoFrame);
    QFont listFont = m_channelList->font();
    listFont.setBold(true);
    listFont.setPixelSize(13);
    m_channelList->setFont(listFont);
    m_channelList->setIconSize(QSize(20, 20));
    m_channelList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_channelList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_channelList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_channelList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setChannelListColour(QColor(0x00, 0xff, 0x00));
    // Click and activation are separate signals; both carry the caption as shown, its "*"
    // included.
    connect(m_channelList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT channelClicked(item->text()); });
    connect(m_channelList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { Q_EMIT channelActivated(item->text()); });
    m_sidePanel = side;
    m_listMenu = new QMenu(this);
    m_watchHigh = m_listMenu->addAction(QStringLiteral("Watch in High Definition"));
    m_watchStandard = m_listMenu->addAction(QStringLiteral("Watch in Standard Definition"));
    m_watchLow = m_listMenu->addAction(QStringLiteral("Watch in Low Definiction"));
    m_tvGuide = m_listMenu->addAction(QStringLiteral("View TV Guide"));
    // The three watch items emit the bandwidth codes 1024, 512 and 128, the codes
    // ChannelRequest::qualityLabel maps to HD, SD and LD.
    connect(m_watchHigh, &QAction::triggered, this, [this] { Q_EMIT watchInChosen(QStringLiteral("1024")); });
    connect(m_watchStandard, &QAction::triggered, this, [this] { Q_EMIT watchInChosen(QStringLiteral("512")); });
    connect(m_watchLow, &QAction::triggered, this, [this] { Q_EMIT watchInChosen(QStringLiteral("128")); });
    connect(m_tvGuide, &QAction::triggered, this, &MainWindow::tvGuideChosen);
    m_listMenu->addSeparator();
    // Its text is set each time the menu opens, from whether the selected caption is a favourite.
    m_favourite = m_listMenu->addAction(QString());
    connect(m_favourite, &QAction::triggered, this, &MainWindow::toggleFavourite);
    m_channelList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_channelList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Receivers get the chance to set the items' visibility before it is read; a hidden guide
        // item means the menu is not shown at all.
        Q_EMIT listMenuAboutToShow(selectedCaption());
        if (!m_tvGuide->isVisible())
            return;
        m_favourite->setText(GetLang(m_favourites.contains(selectedCaption())
                                         ? QStringLiteral("Remove from favourites")
                                         : QStringLiteral("Add to favourites")));
        // Mapped from the viewport, which is what the list reports the click position against.
        m_listMenu->popup(m_channelList->viewport()->mapToGlobal(at));
    });

    // The window's own buttons and the control strip between the video and the list.
    auto smallButton = [central](const QString &caption, QSize size) {
        auto *button = new QPushButton(caption, central);
        button->setFixedSize(size);
        button->setFocusPolicy(Qt::NoFocus);
        // A 14 pixel high button clips a normal font's "_" below its line:
        // a smaller font without padding keeps every caption whole.
        QFont small = button->font();
        small.setPixelSize(10);
        button->setFont(small);
        button->setStyleSheet(QStringLiteral("padding: 0px;"));
        return button;
    };
    m_closeButton = smallButton(QStringLiteral("X"), {18, 14});
    m_fullScreenButton = smallButton(QStringLiteral("^"), {18, 14});
    m_minimiseButton = smallButton(QStringLiteral("_"), {18, 14});
    m_sideButton = smallButton(QStringLiteral("<"), {17, 20});
    m_version = new QLabel(QStringLiteral("ver. 1.90"), central);
    // It ends a few pixels before the minimise button instead of touching it.
    m_version->setFixedSize(48, 14);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont versionFont = m_version->font();
    versionFont.setPixelSize(10);
    m_version->setFont(versionFont);
    QPalette white = m_version->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_version->setPalette(white);
    m_volume = new QSlider(Qt::Vertical, central);
    // 0..10000 in steps of 1000: each arrow or page step moves a tenth of the range.
    m_volume->setRange(0, 10000);
    m_volume->setSingleStep(1000);
    m_volume->setPageStep(1000);
    m_volume->setInvertedAppearance(true); // 0, the loudest, at the top
    // Controls are inverted as well, so Up and the wheel move towards the top, 0, as the picture
    // shows it.
    m_volume->setInvertedControls(true);
    m_volume->setFixedSize(17, 64);
    m_playPauseButton = new PictureButton(PictureButton::Pause, central);
    m_commentButton = new PictureButton(PictureButton::Comment, central);
    m_guideButton = new PictureButton(PictureButton::Guide, central);
    m_mute = new PictureButton(PictureButton::Sound, central);
    m_mute->setObjectName(QStringLiteral("mute"));
    connect(m_sideButton, &QPushButton::clicked, this, &MainWindow::toggleSidePanel);
    connect(m_fullScreenButton, &QPushButton::clicked, this, &MainWindow::toggleFullScreen);
    connect(m_minimiseButton, &QPushButton::clicked, this, &QWidget::showMinimized);
    // The options decide whether X only hides the window or closes it; closing goes through
    // closeEvent.
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (m_options->xCloses())
            hide();
        else
            close();
    });
    connect(m_volume, &QSlider::valueChanged, this, &MainWindow::volumeMoved);
    connect(m_mute, &QAbstractButton::clicked, this, &MainWindow::muteRequested);
    connect(m_playPauseButton, &QAbstractButton::clicked, this, &MainWindow::playPauseRequested);
    connect(m_commentButton, &QAbstractButton::clicked, this, &MainWindow::commentRequested);
    connect(m_guideButton, &QAbstractButton::clicked, this, &MainWindow::tvGuideChosen);

    // Keys the window sees before its controls (see eventFilter).
    qApp->installEventFilter(this);
    auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, this, slot);
        // Window context: Escape works whichever child has the keyboard, but only inside this
        // window.
        s->setContext(Qt::WindowShortcut);
        return s;
    };
    m_escape = shortcut(QKeySequence(Qt::Key_Escape), [this] {
        if (m_fullScreen)
            toggleFullScreen();
    });
    m_escape->setEnabled(false); // only while the video fills the screen
    m_bottomButton = smallButton(QStringLiteral("^"), {17, 16});
    connect(m_bottomButton, &QPushButton::clicked, this, &MainWindow::toggleBottomPanel);

    // Pages below.
    m_pages = new QTabWidget(central);
    m_options = new OptionsPage;
    // Tabs are added in Page order, and setPageVisible, isPageVisible, currentPage and
    // setCurrentPage use the Page value as the tab index; the two pages' pickers are kept for
    // showChannels and selectInPickers.
    for (int page = Account; page <= Admin; ++page) {
        QWidget *widget = nullptr;
        switch (page) {
        case Account: widget = makeAccountPage(); break;
        case Recording:
            widget = m_recordingPage = new RecordingPage;
            m_recordingPicker = m_recordingPage->picker();
            break;
        case Rerun:
            widget = m_rerunPage = new RerunPage;
            m_rerunPicker = m_rerunPage->picker();
            break;
        case Phone: widget = m_phonePage = new PhonePage; break;
        case MyAds: widget = m_myAdsPage = new MyAdsPage; break;
        case GoLive: widget = m_goLivePage = new GoLivePage; break;
        case Edu: widget = m_eduPage = new EduPage; break;
        case Options: widget = m_options; break;
        case Support: widget = makeSupportPage(); break;
        case Admin: widget = makeAdminPage(); break;
        default: widget = new QWidget; break;
        }
        m_pageWidgets.append(widget);
        m_pages->addTab(widget, QString::fromLatin1(kPageNames[page]));
    }
    // The bottom panel the pages button collapses is the tab widget itself.
    m_bottomPanel = m_pages;
    connect(m_options, &OptionsPage::logoutClicked, this, &MainWindow::logoutRequested);

    // The pop-up menu of the video area.
    m_popup = new QMenu(this);
    m_popup->addAction(QStringLiteral("Kestrel TV"));
    m_commentItem = m_popup->addAction(QStringLiteral("Comment"));
    connect(m_commentItem, &QAction::triggered, this, &MainWindow::commentRequested);
    m_channelsMenu = m_popup->addMenu(QStringLiteral("Channels"));
    // Hidden until showChannels fills it with the first channel list.
    m_channelsMenu->menuAction()->setVisible(false);
    // "Shutdown PC": its sub-items "Cancel" and the five delays, in this order.
    m_shutdownMenu = m_popup->addMenu(QStringLiteral("Shutdown PC"));
    m_shutdownMenu->setObjectName(QStringLiteral("shutdownMenu"));
    m_shutdownMenu->menuAction()->setCheckable(true);
    for (const char *item : {"Cancel", "in 15 minutes", "in 30 minutes", "in one hour", "in two hours", "in three hours"})
        m_shutdownMenu->addAction(QString::fromLatin1(item))->setData(QString::fromLatin1(item));
    m_desktopPlayback = m_popup->addAction(QStringLiteral("Desktop Playback"));
    m_desktopPlayback->setCheckable(true);
    m_desktopPlayback->setVisible(false); // mode 3 only
    connect(m_desktopPlayback, &QAction::triggered, this, [this] {
        // Undoes the automatic check of a checkable action, so the tick only changes through
        // setDesktopPlaybackChecked once the player has switched.
        m_desktopPlayback->setChecked(!m_desktopPlayback->isChecked()); // the player decides
        Q_EMIT desktopPlaybackChosen();
    });
    connect(m_popup->addAction(QStringLiteral("Play/Pause")), &QAction::triggered, this,
            &MainWindow::playPauseRequested);
    QAction *disconnect = m_popup->addAction(QStringLiteral("Disconnect"));
    // Shown again by showChannels, which finds it by its translated text.
    disconnect->setVisible(false);
    connect(disconnect, &QAction::triggered, this, &MainWindow::disconnectRequested);
    m_onTop = m_popup->addAction(QStringLiteral("On Top"));
    m_onTop->setCheckable(true);
    QAction *logout = m_popup->addAction(QStringLiteral("Logout"));
    connect(logout, &QAction::triggered, this, &MainWindow::logoutRequested);
    m_exit = m_popup->addAction(QStringLiteral("Exit"));
    connect(m_exit, &QAction::triggered, this, &QWidget::close);
    videoPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(videoPanel, &QWidget::customContextMenuRequested, this,
            [this, videoPanel](const QPoint &at) { m_popup->popup(videoPanel->mapToGlobal(at)); });

    m_sizeGrip = new QSizeGrip(central);
    m_sizeGrip->setFixedSize(12, 12);

    // Every caption is set once before the first show.
    ChangeLanguage();
    resize(800, 644);
    // The keyboard starts in the channel list: arrows choose a channel and
    // Enter starts it, rather than moving the volume slider.
    m_channelList->setFocus();
}

void MainWindow::applyLayout()
{
    const QRect client = centralWidget()->rect();
    // In full screen only the video area is placed, over the whole client area; the hidden
    // controls keep their old geometry.
    if (m_fullScreen) {
        m_videoArea->setGeometry(client);
    } else {
        // PlayerLayout computes every rectangle from the window size and which of the two panels
        // is open.
        const PlayerLayout l = PlayerLayout::compute(
            {width(), height(), !sidePanelCollapsed(), !bottomPanelCollapsed(), false});
        m_videoArea->setGeometry(l.videoArea);
        m_sidePanel->setGeometry(l.channelList);
        // An empty pages rectangle leaves the tab widget where it was.
        if (!l.bottomPages.isEmpty())
            m_pages->setGeometry(l.bottomPages);
        m_version->move(l.versionLeft, 0);
        // The most-viewed line fills the top strip up to the version label, or up to the minimise
        // button while the label is hidden.
        if (m_mostViewed)
            m_mostViewed->setGeometry(PlayerLayout::kMargin, 0,
                                      (l.versionVisible ? l.versionLeft : l.minimiseLeft) - 2 * PlayerLayout::kMargin,
                                      PlayerLayout::kVideoTop);
        m_version->setVisible(l.versionVisible);
        m_closeButton->move(l.closeLeft, 0);
        m_fullScreenButton->move(l.fullScreenLeft, 0);
        m_minimiseButton->move(l.minimiseLeft, 0);
        m_sideButton->move(l.listButtonLeft, PlayerLayout::kVideoTop + 2);
        m_bottomButton->move(l.pagesButtonLeft, l.pagesButtonTop);
        m_volume->move(l.volumeLeft, l.volumeTop);
        int top = l.pictureButtonsTop;
        for (QWidget *button : {static_cast<QWidget *>(m_playPauseButton), static_cast<QWidget *>(m_commentButton),
                                static_cast<QWidget *>(m_guideButton), static_cast<QWidget *>(m_mute)}) {
            button->move(l.pictureButtonsLeft, top);
            top += kPictureButtonStride;
        }
        // The size grip keeps to the bottom-right corner of the client area.
        m_sizeGrip->move(client.width() - m_sizeGrip->width(), client.height() - m_sizeGrip->height());
    }
    // The overlays follow the video area in both modes.
    placeOverlays();
}

void MainWindow::placeOverlays()
{
    const QRect video = m_videoArea->geometry();
    // right() + 1 is the first pixel past the video, so the label ends flush with its right edge:
    // a video at x 0..639 puts the 265-wide label at 375.
    m_message->move(video.right() + 1 - kMessageWidth, video.top());
    m_message2->move(video.left(), video.bottom() + 1 - kMessageHeight);
    m_playerBar->setGeometry(video.left(), video.bottom() + 1 - PlayerBar::kHeight, video.width(), PlayerBar::kHeight);
    m_titleBar->setGeometry(video.left(), video.top(), video.width(), TitleBar::kHeight);
    // 10 pixels left of the centre and above the bottom; the comment button takes the right side.
    m_titlePlay->adjustSize();
    // The button's size is taken from its current text first, so "Play" and "Pause" both end 10
    // pixels left of the centre.
    m_titlePlay->move(video.center().x() - 10 - m_titlePlay->width(), video.bottom() + 1 - 10 - m_titlePlay->height());
    // Raised so they stay above the video area, a sibling under the same central widget.
    for (QWidget *overlay : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_titlePlay),
                             static_cast<QWidget *>(m_playerBar), static_cast<QWidget *>(m_message),
                             static_cast<QWidget *>(m_message2)})
        overlay->raise();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show schedules the nudge.
    if (m_nudged)
        return;
    m_nudged = true;
    // Once the window is first on screen every child is laid out once more.
    QTimer::singleShot(10, this, [this] {
        // Growing and shrinking by one pixel forces two resize events, so applyLayout runs again
        // with the size the window really has on screen.
        resize(width() + 1, height());
        resize(width() - 1, height());
    });
}

QWidget *MainWindow::makeAccountPage()
{
    auto *page = new QWidget;
    m_credits = new QLabel;
    m_userLabel = new QLabel;
    m_networkLabel = new QLabel;
    m_welcome = new QLabel;
    // The balance, the user and the title being watched come from the server or the user.
    for (QLabel *label : {m_credits, m_userLabel, m_networkLabel, m_welcome})
        label->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_welcome);
    layout->addWidget(m_userLabel);
    layout->addWidget(m_networkLabel);
    layout->addWidget(m_credits);
    // A click on the balance opens the subscriptions window where the network allows it.
    m_credits->setCursor(Qt::PointingHandCursor);
    // eventFilter turns a mouse release on the balance into creditsClicked and swallows it.
    m_credits->installEventFilter(this);
    m_subscriptions = new QPushButton;
    m_subscriptions->setObjectName(QStringLiteral("subscriptions"));
    connect(m_subscriptions, &QPushButton::clicked, this, &MainWindow::subscriptionsRequested);
    layout->addWidget(m_subscriptions, 0, Qt::AlignLeft);
    m_updateProfile = new QPushButton;
    m_updateProfile->setObjectName(QStringLiteral("updateProfile"));
    connect(m_updateProfile, &QPushButton::clicked, this, &MainWindow::updateProfileRequested);
    layout->addWidget(m_updateProfile, 0, Qt::AlignLeft);
    m_marketPlace = new QPushButton;
    m_marketPlace->setObjectName(QStringLiteral("marketPlace"));
    connect(m_marketPlace, &QPushButton::clicked, this, &MainWindow::marketPlaceRequested);
    layout->addWidget(m_marketPlace, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

QWidget *MainWindow::makeAdminPage()
{
    auto *page = new QWidget;
    m_reporting = new QPushButton(page);
    m_reporting->setObjectName(QStringLiteral("reporting"));
    connect(m_reporting, &QPushButton::clicked, this, &MainWindow::reportingRequested);
    m_excel = new QPushButton(page);
    m_excel->setObjectName(QStringLiteral("excel"));
    connect(m_excel, &QPushButton::clicked, this, &MainWindow::excelRequested);
    m_servers = new QPushButton(page);
    m_servers->setObjectName(QStringLiteral("servers"));
    connect(m_servers, &QPushButton::clicked, this, &MainWindow::serversRequested);
    // "AdVod" is the operators' name for the clip approval window: it stays as it is.
    m_adVod = new QPushButton(QStringLiteral("AdVod"), page);
    m_adVod->setObjectName(QStringLiteral("adVod"));
    m_adVod->setVisible(false); // the education networks only
    connect(m_adVod, &QPushButton::clicked, this, &MainWindow::adVodRequested);
    auto *row = new QHBoxLayout(page);
    for (QPushButton *button : {m_reporting, m_excel, m_servers})
        row->addWidget(button, 0, Qt::AlignTop);
    // Added after the other three, so it ends the row when shown.
    row->addWidget(m_adVod, 0, Qt::AlignTop);
    row->addStretch(1);
    return page;
}

void MainWindow::setAdVodVisible(bool visible)
{
    m_adVod->setVisible(visible);
}

QWidget *MainWindow::makeSupportPage()
{
    auto *page = new QWidget;
    m_site = new QLabel;
    m_forumCaption = new QLabel;
    m_forum = new QLabel;
    m_support = new QLabel;
    m_creditLine = new QLabel;
    for (QLabel *label : {m_site, m_forum, m_support})
        label->setOpenExternalLinks(true);
    auto *form = new QFormLayout(page);
    form->addRow(m_site);
    form->addRow(m_forumCaption, m_forum);
    form->addRow(m_support);
    form->addRow(m_creditLine);
    return page;
}

void MainWindow::setPageVisible(Page page, bool visible)
{
    // The Page value is the tab index (see the constructor's loop).
    m_pages->setTabVisible(page, visible);
}

bool MainWindow::isPageVisible(Page page) const
{
    return m_pages->isTabVisible(page);
}

MainWindow::Page MainWindow::currentPage() const
{
    return Page(m_pages->currentIndex());
}

void MainWindow::setCurrentPage(Page page)
{
    m_pages->setCurrentIndex(page);
}

void MainWindow::setVideoTopLine(QWidget *line)
{
    // The most-viewed line: the strip above the video, left of the window buttons.
    line->setParent(centralWidget());
    m_mostViewed = line;
    applyLayout();
    line->show();
}

void MainWindow::showMessage(const QString &englishText, int seconds)
{
    // The English text is kept so ChangeLanguage can retranslate the message and messageClicked
    // can report it.
    m_messageSource = englishText;
    showPanel(m_message, GetLang(englishText), seconds);
}

void MainWindow::showMessage2(const QString &text, int seconds)
{
    showPanel(m_message2, text, seconds);
}

void MainWindow::showPanel(QLabel *panel, const QString &text, int seconds)
{
    // Placed before the text shows, so a message right after a change of layout still appears in
    // the video's corner.
    placeOverlays();
    panel->setText(text);
    panel->show();
    panel->raise();
    // One timer hides both panels, so the later message decides when they go;
    // 0 seconds keeps the text until the next message.
    if (seconds > 0)
        m_messageTimer->start(seconds * 1000);
    else
        m_messageTimer->stop();
}

void MainWindow::hideMessage()
{
    m_message->hide();
    m_message2->hide();
}

QString MainWindow::message() const
{
    // Empty while hidden, so callers see only what is on screen.
    return m_message->isHidden() ? QString() : m_message->text();
}

QString MainWindow::message2() const
{
    return m_message2->isHidden() ? QString() : m_message2->text();
}

void MainWindow::showChannels(const ChannelList &model, const QString &thumbsFolder)
{
    m_channelList->clear();
    // Entries with imageIndex 0 or below get default.bmp; others load their bare name without "*"
    // plus ".bmp" from the thumbs folder, e.g. a bare name "News*" loads "News.bmp".
    const QIcon fallback(thumbsFolder + QStringLiteral("default.bmp"));
    for (const ChannelEntry &entry : model.entries()) {
        QIcon icon = fallback;
        if (entry.imageIndex > 0)
            icon = QIcon(thumbsFolder + ChannelList::bareName(entry.caption).remove(u'*') + QStringLiteral(".bmp"));
        m_channelList->addItem(new QListWidgetItem(icon, entry.caption));
    }
    // The rows are new and all shown, so the current filter and favourites are applied again.
    applyChannelFilter();
    m_recordingPicker->clear();
    m_recordingPicker->addItems(model.recordingPicker());
    m_rerunPicker->clear();
    m_rerunPicker->addItems(model.rerunPicker());

    m_channelsMenu->clear();
    int tag = 0;
    for (const ChannelEntry &entry : model.channelsMenu()) {
        QAction *action = m_channelsMenu->addAction(entry.caption);
        // Tags count from 1 in menu order.
        action->setData(++tag);
        // The caption is captured by value and looked up at click time, so the action still works
        // after the list was refilled and does nothing once the caption is gone.
        connect(action, &QAction::triggered, this, [this, caption = entry.caption] {
            const auto found = m_channelList->findItems(caption, Qt::MatchExactly);
            if (!found.isEmpty()) {
                m_channelList->setCurrentItem(found.first());
                Q_EMIT channelActivated(caption);
            }
        });
    }
    // A channel list means a signed-in session: the menus hidden by hideSessionMenus come back.
    m_channelsMenu->menuAction()->setVisible(true);
    for (QAction *action : {m_shutdownMenu->menuAction(), m_onTop, m_exit})
        action->setVisible(true);
    // QPointer skips actions deleted since they were hidden, such as a replaced catalogue menu's.
    for (const QPointer<QAction> &action : std::as_const(m_hiddenBySignOut)) {
        if (action)
            action->setVisible(true);
    }
    m_hiddenBySignOut.clear();
    const auto actions = m_popup->actions();
    for (QAction *action : actions) {
        // Disconnect is found by its translated text, since no member keeps it.
        if (action->text() == GetLang(QStringLiteral("Disconnect")))
            action->setVisible(true);
    }
}

void MainWindow::showCatalogue(const ChannelList &model)
{
    // The old catalogue menu is removed and deleted first, so repeated calls do not stack menus; a
    // model without a catalogue then leaves none.
    if (m_catalogueMenu) {
        m_popup->removeAction(m_catalogueMenu->menuAction());
        delete m_catalogueMenu;
        m_catalogueMenu = nullptr;
    }
    if (!model.hasCatalogue())
        return;
    m_catalogueMenu = new QMenu(GetLang(model.catalogue().caption), this);
    for (const CatalogueMenu::Category &category : model.catalogue().categories) {
        // A category that enables adult content is a single action, not a sub-menu of titles.
        if (category.enablesAdult) {
            connect(m_catalogueMenu->addAction(GetLang(category.caption)), &QAction::triggered, this,
                    &MainWindow::enableAdultContentChosen);
            continue;
        }
        QMenu *sub = m_catalogueMenu->addMenu(category.caption);
        // Each title reports whether its category is an adult one along with its caption.
        const bool adult = ChannelList::isAdultCategory(category.caption);
        for (const CatalogueMenu::Item &item : category.titles) {
            QAction *action = sub->addAction(item.caption);
            action->setData(item.tag);
            connect(action, &QAction::triggered, this,
                    [this, title = item.caption, adult] { Q_EMIT catalogueTitleChosen(title, adult); });
        }
    }
    if (model.catalogue().hasAddItem)
        connect(m_catalogueMenu->addAction(GetLang(QStringLiteral("Add"))), &QAction::triggered, this,
                &MainWindow::catalogueAddChosen);
    // The catalogue menu follows "Comment", before "Channels".
    m_popup->insertMenu(m_channelsMenu->menuAction(), m_catalogueMenu);
}

void MainWindow::setCreditsText(const QString &text)
{
    m_credits->setText(GetLang(QStringLiteral("Credits")) + QStringLiteral(": ") + text);
    // The phone page gets the same balance, without the translated prefix.
    m_phonePage->setCredits(text);
}

void MainWindow::setSubscriptionsVisible(bool visible)
{
    m_subscriptions->setVisible(visible);
}

void MainWindow::setUpdateProfileVisible(bool visible)
{
    m_updateProfile->setVisible(visible);
}

void MainWindow::setAccountLabels(const QString &user, const QString &networkDisplayName)
{
    m_userLabel->setText(GetLang(QStringLiteral("Username")) + QStringLiteral(": ") + user);
    m_networkLabel->setText(GetLang(QStringLiteral("Network")) + QStringLiteral(": ") + networkDisplayName);
}

void MainWindow::setSupportTexts(const QString &site, const QString &forumCaption, const QString &forum,
                                 const QString &support, const QString &creditLine)
{
    auto link = [](const QString &target, const QString &text) {
        // Target and text are HTML-escaped, so a quote or "<" in a value cannot end the attribute
        // or add markup.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
    };
    m_homePage = site;
    m_site->setText(link(site, site));
    m_forumCaption->setText(GetLang(forumCaption));
    m_forum->setText(link(forum, forum));
    // The "mailto:" prefix makes the support link open a mail program.
    m_support->setText(link(QStringLiteral("mailto:") + support, support));
    m_creditLine->setText(creditLine);
}

void MainWindow::setChannelListColour(const QColor &colour)
{
    QPalette palette = m_channelList->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, colour);
    m_channelList->setPalette(palette);
}

bool MainWindow::sidePanelCollapsed() const
{
    // The button's caption is the state: "<" means the list is open, so no separate flag can
    // disagree with it.
    return m_sideButton->text() != u"<";
}

bool MainWindow::bottomPanelCollapsed() const
{
    // Likewise "^" means the pages are open and "v" collapsed.
    return m_bottomButton->text() != u"^";
}

void MainWindow::toggleSidePanel()
{
    const bool collapse = !sidePanelCollapsed();
    m_sidePanel->setVisible(!collapse);
    m_sideButton->setText(collapse ? QStringLiteral(">") : QStringLiteral("<"));
    // Collapsing shrinks the window by kListWidthChange and opening grows it by the same amount;
    // then everything is laid out again.
    const int change = collapse ? -PlayerLayout::kListWidthChange : PlayerLayout::kListWidthChange;
    resize(width() + change, height());
    applyLayout();
}

void MainWindow::toggleBottomPanel()
{
    const bool collapse = !bottomPanelCollapsed();
    m_bottomPanel->setVisible(!collapse);
    m_bottomButton->setText(collapse ? QStringLiteral("v") : QStringLiteral("^"));
    const int change = collapse ? -PlayerLayout::kPagesHeightChange : PlayerLayout::kPagesHeightChange;
    resize(width(), height() + change);
    applyLayout();
}

void MainWindow::setAdvertisementInFront(bool inFront)
{
    // Index 1 is the advertisement panel; with StackAll the other panel stays shown behind it.
    m_videoArea->setCurrentIndex(inFront ? 1 : 0);
}

bool MainWindow::advertisementInFront() const
{
    return m_videoArea->currentIndex() == 1;
}

QWidget *MainWindow::advertPanel() const
{
    return m_videoArea->widget(1);
}

QWidget *MainWindow::videoPanel() const
{
    return m_videoArea->widget(0);
}

void MainWindow::setVideoWidget(QWidget *video)
{
    // Added to the video panel's layout; the video gets the pop-up menu too, since it receives its
    // own context-menu requests.
    videoPanel()->layout()->addWidget(video);
    m_video = video;
    video->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(video, &QWidget::customContextMenuRequested, this,
            [this, video](const QPoint &at) { m_popup->popup(video->mapToGlobal(at)); });
    placeOverlays();
}

void MainWindow::setVolumePosition(int position)
{
    // Signals blocked: a position set from the player does not come back as volumeMoved.
    const QSignalBlocker quiet(m_volume);
    m_volume->setValue(position);
}

void MainWindow::setMuted(bool muted)
{
    m_mute->setKind(muted ? PictureButton::Muted : PictureButton::Sound);
    m_muted = muted;
    // The picture, the flag and the player bar's caption change together, so all three agree.
    m_playerBar->setMuteCaption(muted);
}

bool MainWindow::muted() const
{
    return m_muted;
}

void MainWindow::setTitleControlsShown(bool shown)
{
    m_titleControls = shown;
    // Mode 0's player brings its own play button.
    m_titlePlay->setVisible(shown && !m_ownControls);
    if (shown)
        placeOverlays();
    else
        m_titleBar->hide();
}

void MainWindow::setPlaying(bool playing)
{
    m_titlePlaying = playing;
    m_titlePlay->setText(GetLang(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    m_playPauseButton->setKind(playing ? PictureButton::Pause : PictureButton::Play);
    m_playerBar->setPauseCaption(playing);
}

void MainWindow::setOwnControlsShown(bool shown)
{
    // Mode 0's player brings its own controls; the strip's then hide.
    for (QWidget *w : {static_cast<QWidget *>(m_playPauseButton), static_cast<QWidget *>(m_volume),
                       static_cast<QWidget *>(m_mute)})
        w->setVisible(!shown && !m_fullScreen);
    m_ownControls = shown;
    m_titlePlay->setVisible(m_titleControls && !shown);
}

void MainWindow::setRenderingMode(int mode)
{
    // Only mode 0 uses the player's own controls.
    setOwnControlsShown(mode == 0);
    m_desktopPlayback->setVisible(mode == 3);
}

void MainWindow::takeBackVideo(QWidget *video)
{
    // Puts the video back into the video panel's layout after it was reparented, shows it and
    // raises the overlays over it again.
    videoPanel()->layout()->addWidget(video);
    video->show();
    placeOverlays();
}

PlayerSurface::PlaybackOptions MainWindow::playbackOptions() const
{
    return {m_options->renderingMode(), m_options->bufferSeconds(), m_options->keepAspectRatio(),
            m_options->connectionWarningDisabled()};
}

void MainWindow::setPlayProgress(const QString &text, bool seekable)
{
    m_playerBar->setProgressText(text);
    m_playerBar->setSeekable(seekable);
}

void MainWindow::setPlayPosition(double seconds, double length)
{
    m_playerBar->setPosition(seconds, length);
}

void MainWindow::setDesktopPlaybackChecked(bool checked)
{
    m_desktopPlayback->setChecked(checked);
}

void MainWindow::setWindowShown(bool shown)
{
    if (shown)
        show();
    else
        hide();
}

void MainWindow::showConnectionOptions()
{
    m_options->showConnectionPage();
    setCurrentPage(Options);
}

void MainWindow::togglePlayerBar()
{
    // Each call flips the bar; it is placed before it shows, in case the video area moved.
    if (m_playerBar->isVisible()) {
        m_playerBar->hide();
        return;
    }
    placeOverlays();
    m_playerBar->show();
    m_playerBar->raise();
}

void MainWindow::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
    m_escape->setEnabled(m_fullScreen);
    // The player bar is hidden on every change; a click on the video brings it back.
    m_playerBar->hide();
    const QList<QWidget *> chrome = {m_sidePanel,      m_bottomPanel,     m_version,     m_closeButton,
                                     m_fullScreenButton, m_minimiseButton, m_sideButton, m_bottomButton,
                                     m_volume,         m_playPauseButton, m_commentButton, m_guideButton,
                                     m_mute,           m_sizeGrip};
    if (m_fullScreen) {
        for (QWidget *w : chrome)
            w->hide();
        if (m_mostViewed)
            m_mostViewed->hide();
        // Also where no window manager carries out "full screen": the window
        // takes the screen itself and gives it back when leaving.
        m_normalGeometry = geometry();
        if (QScreen *display = screen())
            setGeometry(display->geometry());
        showFullScreen();
        // The video panel takes the keyboard, so plain arrows and page keys act on volume and
        // channels.
        videoPanel()->setFocus(Qt::OtherFocusReason);
    } else {
        for (QWidget *w : chrome)
            w->show();
        // Showing the whole list also shows collapsed panels, so their state is restored from the
        // buttons' captions.
        m_sidePanel->setVisible(!sidePanelCollapsed());
        m_bottomPanel->setVisible(!bottomPanelCollapsed());
        if (m_mostViewed)
            m_mostViewed->show();
        // Reapplies the mode's control visibility, which the loop above overrode.
        setOwnControlsShown(m_ownControls);
        showNormal();
        if (m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
    }
    applyLayout();
    Q_EMIT fullScreenChanged(m_fullScreen);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *target = qobject_cast<QWidget *>(watched);
        // Keys meant for other windows, such as dialogs, pass untouched.
        if (!target || target->window() != this)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is taken out so Ctrl+, and Ctrl+. match with or without it; keypad + and
        // - are told apart by testing it on its own.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        // Keypad + and - change the volume whatever has the keyboard, the filter field included.
        if (keypad && key->key() == Qt::Key_Plus) {
            Q_EMIT volumeUpRequested();
        } else if (keypad && key->key() == Qt::Key_Minus) {
            Q_EMIT volumeDownRequested();
        } else if (mods == Qt::AltModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The desktop's player shows the picture then, not this window.
            if (!m_options->externalPlayer())
                toggleFullScreen();
        } else if (m_stepKeys && mods == Qt::ControlModifier && key->key() == Qt::Key_Comma) {
            Q_EMIT channelPreviousRequested();
        } else if (m_stepKeys && mods == Qt::ControlModifier && key->key() == Qt::Key_Period) {
            Q_EMIT channelNextRequested();
        } else if (mods == Qt::ControlModifier && (key->key() == Qt::Key_H || (keypad && key->key() == Qt::Key_8))) {
            showMinimized();
        } else if (!playerKey(*key, target)) {
            return false;
        }
        // Every key handled above is consumed.
        return true;
    }
    // A double click on the video or a message panel toggles full screen.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_credits) {
        Q_EMIT creditsClicked();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_message) {
        Q_EMIT messageClicked(m_messageSource);
        // Not consumed: the label still gets the release.
        return false;
    }
    // The non-null check keeps a missing video widget (m_video still null) from matching.
    if (event->type() == QEvent::MouseButtonDblClick && watched
        && (watched == m_message || watched == m_message2 || watched == m_video)) {
        // On the desktop the video's double click brings it back into this window.
        if (watched == m_video && m_desktopPlayback->isChecked())
            Q_EMIT desktopPlaybackChosen();
        else
            toggleFullScreen();
        return true;
    }
    if (watched == m_video && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // In modes 1 to 3 a click shows or hides the player bar; mode 0's player has its own.
        if (!m_ownControls)
            togglePlayerBar();
        // Not consumed, so the video still gets the press.
        return false;
    }
    // The window has no frame of its own: it is dragged by its background.
    if (watched == centralWidget()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && !m_fullScreen) {
            // The window system moves the window itself when it can; otherwise the offset from the
            // frame's corner is kept and each mouse move follows it.
            if (windowHandle() && windowHandle()->startSystemMove())
                return true;
            // E.g. a press at 300,200 with the frame at 100,50 keeps 200,150; moving to 310,205
            // puts the frame at 110,55.
            m_dragFrom = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            m_dragging = true;
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            move(mouse->globalPosition().toPoint() - m_dragFrom);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
            m_dragging = false;
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Whether a key typed at target is meant for the player rather than a control.
bool MainWindow::onVideo(const QWidget *target) const
{
    // Keys go to the window itself while no control has the keyboard.
    if (target == this || target == centralWidget() || target == m_videoArea || m_videoArea->isAncestorOf(target))
        return true;
    // In full screen only the video shows: every key not typed into a field is for it.
    return m_fullScreen && !qobject_cast<const QLineEdit *>(target);
}

// Handles the player's keys for eventFilter: true consumes the key, false leaves it to its widget.
bool MainWindow::playerKey(const QKeyEvent &key, QWidget *target)
{
    // A key a control left unused travels up to its parents: it is still that control's.
    if (const QWidget *focus = QApplication::focusWidget(); focus && focus != target)
        return false;
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    // Only unmodified keys in the filter field are redirected; combinations with Shift or Ctrl
    // stay with the field.
    if (target == m_filter && mods == Qt::NoModifier) {
        // The filter field hands over to the list: Down to choose, Enter to start
        // the chosen (or first shown) channel, Escape to give up the filter.
        switch (key.key()) {
        case Qt::Key_Escape:
            m_filter->clear();
            m_channelList->setFocus();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            QListWidgetItem *item = m_channelList->currentItem();
            // A hidden or missing current row is replaced by the first visible row, e.g. after
            // typing hid the row chosen before.
            if (!item || item->isHidden()) {
                item = nullptr;
                for (int row = 0; row < m_channelList->count() && !item; ++row) {
                    if (!m_channelList->item(row)->isHidden())
                        item = m_channelList->item(row);
                }
            }
            m_channelList->setFocus();
            // With no row visible the list still takes the keyboard, but nothing starts.
            if (!item)
                return true;
            m_channelList->setCurrentItem(item);
            // Down only chooses; Return and Enter also start the channel.
            if (key.key() != Qt::Key_Down)
                Q_EMIT channelActivated(item->text());
            return true;
        }
        default:
            return false;
        }
    }
    // F11 is consumed even with the external player, where it does nothing.
    if (mods == Qt::NoModifier && key.key() == Qt::Key_F11) {
        if (!m_options->externalPlayer())
            toggleFullScreen();
        return true;
    }
    // In full screen the list is hidden, so Ctrl+F is not taken here and, being modified, ends
    // unused below.
    if (mods == Qt::ControlModifier && key.key() == Qt::Key_F && !m_fullScreen) {
        focusChannelFilter();
        return true;
    }
    const bool video = onVideo(target);
    // The remaining keys are plain keys on the video or the channel list.
    if (mods != Qt::NoModifier || !(video || target == m_channelList))
        return false;
    switch (key.key()) {
    case Qt::Key_M:
        Q_EMIT muteRequested();
        return true;
    // Consumed here, so in the list F toggles full screen instead of reaching the list.
    case Qt::Key_F:
        if (!m_options->externalPlayer())
            toggleFullScreen();
        return true;
    default:
        break;
    }
    // Arrows and page keys belong to the list while it has the keyboard.
    if (!video)
        return false;
    switch (key.key()) {
    case Qt::Key_Up: Q_EMIT volumeUpRequested(); return true;
    case Qt::Key_Down: Q_EMIT volumeDownRequested(); return true;
    case Qt::Key_PageUp: Q_EMIT channelPreviousRequested(); return true;
    case Qt::Key_PageDown: Q_EMIT channelNextRequested(); return true;
    default: return false;
    }
}

void MainWindow::focusChannelFilter()
{
    // A hidden field cannot take the keyboard, so a collapsed list panel opens first.
    if (sidePanelCollapsed())
        toggleSidePanel();
    m_filter->setFocus(Qt::ShortcutFocusReason);
    // Selected, so typing replaces the previous filter.
    m_filter->selectAll();
}

void MainWindow::useFavourites(const QString &path)
{
    // A new path replaces the list in memory, and rows are shown or hidden for it at once.
    m_favourites.load(path);
    applyChannelFilter();
}

void MainWindow::applyChannelFilter()
{
    for (int row = 0; row < m_channelList->count(); ++row) {
        QListWidgetItem *item = m_channelList->item(row);
        // Rows are hidden rather than removed, so row numbers keep matching the session's
        // captions.
        item->setHidden(!m_channelFilter.shows(item->text(), m_favourites));
    }
}

void MainWindow::toggleFavourite()
{
    // Only a selected current row counts; without one nothing changes.
    const QString caption = selectedCaption();
    if (caption.isEmpty())
        return;
    if (m_favourites.contains(caption))
        m_favourites.remove(caption);
    else
        m_favourites.add(caption);
    QString error;
    // A failed save keeps the change in memory and only logs the reason.
    if (!m_favourites.save(&error))
        DiagnosticLog::write(QStringLiteral("favourites"), QStringLiteral("not saved: ") + error);
    // Reapplied so a removed favourite disappears at once while only favourites are shown.
    applyChannelFilter();
}

void MainWindow::setNowWatching(const QString &title, const QString &commentCount)
{
    // The property tells ChangeLanguage not to replace this text with the welcome line.
    m_welcome->setProperty("nowWatching", true);
    QString text = GetLang(QStringLiteral("Now watching")) + QStringLiteral(": ") + title;
    // E.g. title "X" with count "3" reads "Now watching: X (3 comments)" in English; an empty
    // count adds nothing.
    if (!commentCount.isEmpty())
        text += QStringLiteral(" (") + commentCount + u' ' + GetLang(QStringLiteral("comments")) + u')';
    m_welcome->setText(text);
}

void MainWindow::hideSessionMenus()
{
    const auto actions = m_popup->actions();
    for (QAction *action : actions) {
        // The first, title item stays; each action hidden here is remembered so showChannels can
        // show it again, while already hidden ones stay hidden.
        if (action != actions.first() && action->isVisible()) {
            action->setVisible(false);
            m_hiddenBySignOut.append(action); // back with the next channel list
        }
    }
}

void MainWindow::setListMenuChoices(const ChannelList::MenuChoices &choices)
{
    m_tvGuide->setVisible(choices.guide);
    m_watchHigh->setVisible(choices.high);
    m_watchStandard->setVisible(choices.standard);
    m_watchLow->setVisible(choices.low);
}

void MainWindow::popupCatalogueMenu()
{
    if (m_catalogueMenu)
        m_catalogueMenu->popup(QCursor::pos());
}

void MainWindow::selectInPickers(const QString &caption)
{
    for (QComboBox *picker : {m_recordingPicker, m_rerunPicker}) {
        // Exact text match; a caption missing from a picker leaves its choice unchanged.
        const int index = picker->findText(caption, Qt::MatchExactly);
        if (index >= 0)
            picker->setCurrentIndex(index);
    }
}

QString MainWindow::selectedCaption() const
{
    const QListWidgetItem *item = m_channelList->currentItem();
    // A current row that is not selected counts as no channel.
    return item && item->isSelected() ? item->text() : QString();
}

void MainWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Kestrel TV by Kestrel Rezudaz ltd")));
    m_updateProfile->setText(GetLang(QStringLiteral("Update Profile")));
    m_subscriptions->setText(GetLang(QStringLiteral("Subscriptions")));
    m_reporting->setText(GetLang(QStringLiteral("Reporting")));
    m_excel->setText(GetLang(QStringLiteral("Excel")));
    m_servers->setText(GetLang(QStringLiteral("Servers")));
    m_marketPlace->setText(GetLang(QStringLiteral("Market Place")));
    for (int page = Account; page <= Admin; ++page)
        m_pages->setTabText(page, GetLang(QString::fromLatin1(kPageNames[page])));
    // Replaced only when empty or not a now-watching text, which keeps no English source to
    // retranslate.
    if (m_welcome->text().isEmpty() || !m_welcome->property("nowWatching").toBool())
        m_welcome->setText(GetLang(QStringLiteral("Welcome!")));
    // The first message is retranslated from its kept English source.
    if (!m_messageSource.isEmpty())
        m_message->setText(GetLang(m_messageSource));
    m_options->ChangeLanguage();
    m_recordingPage->ChangeLanguage();
    m_rerunPage->ChangeLanguage();
    m_phonePage->ChangeLanguage();
    m_myAdsPage->ChangeLanguage();
    m_goLivePage->ChangeLanguage();
    m_eduPage->ChangeLanguage();
    m_watchHigh->setText(GetLang(QStringLiteral("Watch in High Definition")));
    m_watchStandard->setText(GetLang(QStringLiteral("Watch in Standard Definition")));
    m_watchLow->setText(GetLang(QStringLiteral("Watch in Low Definiction")));
    m_tvGuide->setText(GetLang(QStringLiteral("View TV Guide")));
    m_desktopPlayback->setText(GetLang(QStringLiteral("Desktop Playback")));
    m_filter->setPlaceholderText(GetLang(QStringLiteral("Find a channel")));
    // The translated placeholder serves as the accessible name and, with the shortcut, as the
    // tooltip.
    m_filter->setAccessibleName(m_filter->placeholderText());
    m_filter->setToolTip(m_filter->placeholderText() + QStringLiteral(" (Ctrl+F)"));
    m_favouritesOnly->setText(GetLang(QStringLiteral("Favourites")));
    m_favouritesOnly->setToolTip(GetLang(QStringLiteral("Show only the favourites")));
    const std::pair<QWidget *, const char *> hints[] = {
        {m_closeButton, "Close"},          {m_fullScreenButton, "Fullscreen"}, {m_minimiseButton, "Minimize"},
        {m_volume, "Volume"},              {m_playPauseButton, "Play/Pause"},  {m_commentButton, "Add Comment"},
        {m_guideButton, "TV Guide"},       {m_mute, "Mute/Unmute"},           {m_bottomButton, "Hide tab panel"},
    };
    for (const auto &[widget, hint] : hints)
        widget->setToolTip(GetLang(QString::fromLatin1(hint)));
    m_sideButton->setToolTip(GetLang(QStringLiteral("Hide channels list")));
    // Names for assistive technology: the window buttons show a lone symbol and
    // the picture buttons none, so they are named after what they do and
    // described by their tips.
    const std::pair<QWidget *, const char *> names[] = {
        { m_closeButton, "Close" },
        { m_fullScreenButton, "Fullscreen" },
        { m_minimiseButton, "Minimize" },
        { m_volume, "Volume" },
        { m_bottomButton, "Hide tab panel" },
        { m_sideButton, "Hide channels list" },
        { m_channelList, "Channels" },
        { videoPanel(), "Video" },
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(GetLang(QString::fromLatin1(name)));
    for (PictureButton *button : { m_playPauseButton, m_commentButton, m_guideButton, m_mute }) {
        button->ChangeLanguage();
        // After the buttons' own ChangeLanguage their tips are current and can serve as
        // descriptions.
        button->setAccessibleDescription(button->toolTip());
    }
    m_playerBar->ChangeLanguage();
    m_titleBar->ChangeLanguage();
    m_titlePlay->setText(GetLang(m_titlePlaying ? QStringLiteral("Pause") : QStringLiteral("Play")));
    m_shutdownMenu->setTitle(GetLang(QStringLiteral("Shutdown PC")));
    // Shutdown items are translated from the English text kept in their data.
    for (QAction *item : m_shutdownMenu->actions())
        item->setText(GetLang(item->data().toString()));
    m_onTop->setText(GetLang(QStringLiteral("On Top")));
    m_commentItem->setText(GetLang(QStringLiteral("Comment")));
    m_exit->setText(GetLang(QStringLiteral("Exit")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The session decides what closing means (save, log out or end the program).
    event->ignore();
    Q_EMIT closeRequested();
}
