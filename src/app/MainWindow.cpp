/*
 * Builds the main window: a stacked video and advertisement area, a control strip, the channel
 * list at the right, tabbed pages below, and pop-up menus for the video and for the list. It holds
 * no session logic: clicks, keys and menu choices become signals, and the session answers through
 * setters such as showChannels, showCatalogue, setMuted and setVolumePosition. Visible texts are
 * kept in English and passed through GetLang, so ChangeLanguage can retranslate them later. An
 * application-wide event filter sees this window's keys before its controls do, and the collapsed
 * state of each panel is read back from its toggle button's caption.
 */
#include "MainWindow.h"

#include "AppState.h"
#include "Catalogue.h"
#include "OptionsPage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Indexed by the Page values from Account to Admin, so the order must match the enum; the English
// names are also what ChangeLanguage translates.
const char *const kPageNames[] = {"Account", "EDU",     "Phone",  "Go Live", "Recording",
                                  "Re-Run",  "My Ads",  "Options", "Support", "Admin"};
// Collapsing or expanding a panel resizes the window by these amounts, so the video area keeps its
// size.
constexpr int kBottomPanelHeight = 137;
constexpr int kSidePanelWidth = 170;

} // namespace

MainWindow::MainWindow(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    // An empty data folder would turn these into relative paths, so nothing is created then.
    if (!m_state.dataFolder.isEmpty()) {
        QDir().mkpath(m_state.dataFolder + QStringLiteral("temp"));
        QDir().mkpath(m_state.dataFolder + QStringLiteral("recordings"));
    }
    setObjectName(QStringLiteral("MainWindow"));

    // Video area: the video panel and the advertisement panel share one place.
    m_videoArea = new QStackedWidget;
    auto *videoPanel = new QWidget;
    videoPanel->setObjectName(QStringLiteral("videoPanel"));
    auto *advertPanel = new QWidget;
    advertPanel->setObjectName(QStringLiteral("advertPanel"));
    // The order fixes the indices, 0 for the video panel and 1 for the advertisement, which
    // setAdvertisementInFront, videoPanel and advertPanel assume.
    m_videoArea->addWidget(videoPanel);
    m_videoArea->addWidget(advertPanel);
    for (QWidget *panel : {videoPanel, advertPanel}) {
        QPalette black = panel->palette();
        black.setColor(QPalette::Window, Qt::black);
        panel->setPalette(black);
        panel->setAutoFillBackground(true);
    }
    m_message = new QLabel(videoPanel);
    m_message->setObjectName(QStringLiteral("message"));
    QPalette messageColours = m_message->palette();
    // Alpha 160 of 255 lets the video show through behind the message.
    messageColours.setColor(QPalette::Window, QColor(0, 0, 0, 160));
    messageColours.setColor(QPalette::WindowText, Qt::white);
    m_message->setPalette(messageColours);
    m_message->setAutoFillBackground(true);
    m_message->setContentsMargins(10, 4, 10, 4);
    QFont messageFont = m_message->font();
    messageFont.setBold(true);
    m_message->setFont(messageFont);
    m_message->hide();

    auto *videoLayout = new QVBoxLayout(videoPanel);
    videoLayout->addStretch();
    // The stretch above pushes the message to the bottom; setVideoWidget later removes it.
    videoLayout->addWidget(m_message, 0, Qt::AlignHCenter | Qt::AlignBottom);
    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, this, &MainWindow::hideMessage);

    // Channel list at the right.
    m_channelList = new QListWidget;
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
    m_channelList->setFixedWidth(kSidePanelWidth);
    setChannelListColour(QColor(0x00, 0xff, 0x00));
    connect(m_channelList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT channelClicked(item->text()); });
    connect(m_channelList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { Q_EMIT channelActivated(item->text()); });
    // The side panel is the list itself; toggleSidePanel and toggleFullScreen hide and show it
    // through this pointer.
    m_sidePanel = m_channelList;
    m_listMenu = new QMenu(this);
    m_watchHigh = m_listMenu->addAction(QStringLiteral("Watch in High Definition"));
    m_watchStandard = m_listMenu->addAction(QStringLiteral("Watch in Standard Definition"));
    m_watchLow = m_listMenu->addAction(QStringLiteral("Watch in Low Definiction"));
    m_tvGuide = m_listMenu->addAction(QStringLiteral("View TV Guide"));
    // Each quality item emits watchInChosen with its own fixed value, highest first.
    connect(m_watchHigh, &QAction::triggered, this, [this] { Q_EMIT watchInChosen(QStringLiteral("1024")); });
    connect(m_watchStandard, &QAction::triggered, this, [this] { Q_EMIT watchInChosen(QStringLiteral("512")); });
    connect(m_watchLow, &QAction::triggered, this, [this] { Q_EMIT watchInChosen(QStringLiteral("128")); });
    connect(m_tvGuide, &QAction::triggered, this, &MainWindow::tvGuideChosen);
    m_channelList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_channelList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A directly connected receiver can adjust the items through setListMenuChoices before
        // this check; the menu opens only if the guide item is then visible, so a hidden guide
        // item suppresses the whole menu.
        Q_EMIT listMenuAboutToShow(selectedCaption());
        if (!m_tvGuide->isVisible())
            return;
        m_listMenu->popup(m_channelList->viewport()->mapToGlobal(at));
    });

    // The control strip between the video and the list.
    m_strip = new QWidget;
    m_fullScreenButton = new QPushButton(QStringLiteral("^"));
    m_sideButton = new QPushButton(QStringLiteral("<"));
    m_volume = new QSlider(Qt::Vertical);
    // 0 to 10000 in steps of 1000 gives eleven positions for both the arrow keys and paging.
    m_volume->setRange(0, 10000);
    m_volume->setSingleStep(1000);
    m_volume->setPageStep(1000);
    m_volume->setInvertedAppearance(true); // 0, the loudest, at the top
    m_volume->setInvertedControls(true);
    m_mute = new QPushButton(QStringLiteral("M"));
    m_mute->setCheckable(true);
    for (QPushButton *button : {m_fullScreenButton, m_sideButton, m_mute})
        button->setFixedSize(18, 22);
    auto *strip = new QVBoxLayout(m_strip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(2);
    strip->addWidget(m_fullScreenButton);
    strip->addWidget(m_sideButton);
    strip->addWidget(m_volume, 1, Qt::AlignHCenter);
    strip->addWidget(m_mute);
    connect(m_sideButton, &QPushButton::clicked, this, &MainWindow::toggleSidePanel);
    connect(m_fullScreenButton, &QPushButton::clicked, this, &MainWindow::toggleFullScreen);
    connect(m_volume, &QSlider::valueChanged, this, &MainWindow::volumeMoved);
    // A checkable button toggles itself before emitting clicked, so reverting here leaves the
    // state as it was until setMuted is called.
    connect(m_mute, &QPushButton::clicked, this, [this] {
        m_mute->setChecked(!m_mute->isChecked()); // the session decides
        Q_EMIT muteRequested();
    });

    // Keys the window sees before its controls (see eventFilter).
    qApp->installEventFilter(this);
    // A window shortcut fires only while a widget of this window has focus.
    auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, this, slot);
        s->setContext(Qt::WindowShortcut);
        return s;
    };
    m_escape = shortcut(QKeySequence(Qt::Key_Escape), [this] {
        if (m_fullScreen)
            toggleFullScreen();
    });
    m_escape->setEnabled(false); // only while the video fills the screen
    m_bottomButton = new QPushButton(QStringLiteral("^"));
    m_bottomButton->setFixedHeight(16);
    connect(m_bottomButton, &QPushButton::clicked, this, &MainWindow::toggleBottomPanel);

    // Pages below.
    m_pages = new QTabWidget;
    m_options = new OptionsPage;
    // One tab per Page, in order, so each tab index equals its Page value, which setPageVisible,
    // currentPage and setCurrentPage rely on; pages without a builder of their own get an empty
    // widget.
    for (int page = Account; page <= Admin; ++page) {
        QWidget *widget = nullptr;
        switch (page) {
        case Account: widget = makeAccountPage(); break;
        // makePickerPage stores the new combo box through its reference parameter into
        // m_recordingPicker or m_rerunPicker.
        case Recording: widget = makePickerPage(m_recordingPicker); break;
        case Rerun: widget = makePickerPage(m_rerunPicker); break;
        case Options: widget = m_options; break;
        case Support: widget = makeSupportPage(); break;
        default: widget = new QWidget; break;
        }
        m_pageWidgets.append(widget);
        m_pages->addTab(widget, QString::fromLatin1(kPageNames[page]));
    }
    m_bottomPanel = m_pages;
    connect(m_options, &OptionsPage::logoutClicked, this, &MainWindow::logoutRequested);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_videoArea, 1);
    top->addWidget(m_strip);
    top->addWidget(m_channelList);
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top, 1);
    layout->addWidget(m_bottomButton);
    layout->addWidget(m_pages);
    setCentralWidget(central);

    // The pop-up menu of the video area.
    m_popup = new QMenu(this);
    m_popup->addAction(QStringLiteral("Kestrel TV"));
    m_channelsMenu = m_popup->addMenu(QStringLiteral("Channels"));
    // Hidden until showChannels fills it.
    m_channelsMenu->menuAction()->setVisible(false);
    // "Shutdown PC": its sub-items "Cancel" and the five delays, in this order.
    m_shutdownMenu = m_popup->addMenu(QStringLiteral("Shutdown PC"));
    m_shutdownMenu->setObjectName(QStringLiteral("shutdownMenu"));
    m_shutdownMenu->menuAction()->setCheckable(true);
    for (const char *item : {"Cancel", "in 15 minutes", "in 30 minutes", "in one hour", "in two hours", "in three hours"})
        m_shutdownMenu->addAction(QString::fromLatin1(item))->setData(QString::fromLatin1(item));
    connect(m_popup->addAction(QStringLiteral("Play/Pause")), &QAction::triggered, this,
            &MainWindow::playPauseRequested);
    // Disconnect starts hidden; showChannels reveals it by matching its caption.
    QAction *disconnect = m_popup->addAction(QStringLiteral("Disconnect"));
    disconnect->setVisible(false);
    connect(disconnect, &QAction::triggered, this, &MainWindow::disconnectRequested);
    m_onTop = m_popup->addAction(QStringLiteral("On Top"));
    m_onTop->setCheckable(true);
    QAction *logout = m_popup->addAction(QStringLiteral("Logout"));
    connect(logout, &QAction::triggered, this, &MainWindow::logoutRequested);
    m_exit = m_popup->addAction(QStringLiteral("Exit"));
    // Exit closes the window, which goes through closeEvent and so only emits closeRequested.
    connect(m_exit, &QAction::triggered, this, &QWidget::close);
    videoPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(videoPanel, &QWidget::customContextMenuRequested, this,
            [this, videoPanel](const QPoint &at) { m_popup->popup(videoPanel->mapToGlobal(at)); });

    ChangeLanguage();
    resize(800, 644);
}

QWidget *MainWindow::makeAccountPage()
{
    auto *page = new QWidget;
    m_credits = new QLabel;
    m_userLabel = new QLabel;
    m_networkLabel = new QLabel;
    m_welcome = new QLabel;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_welcome);
    layout->addWidget(m_userLabel);
    layout->addWidget(m_networkLabel);
    layout->addWidget(m_credits);
    layout->addStretch();
    return page;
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

QWidget *MainWindow::makePickerPage(QComboBox *&picker)
{
    auto *page = new QWidget;
    picker = new QComboBox;
    picker->setMinimumWidth(220);
    auto *form = new QFormLayout(page);
    form->addRow(new QLabel(QStringLiteral("Select Channel")), picker);
    return page;
}

void MainWindow::setPageVisible(Page page, bool visible)
{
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

void MainWindow::showMessage(const QString &englishText, int seconds)
{
    // The English text is kept so ChangeLanguage can retranslate the message.
    m_messageSource = englishText;
    m_message->setText(GetLang(englishText));
    m_message->show();
    m_message->raise();
    // Zero or negative seconds keep the message until hideMessage or the next showMessage; a
    // positive value restarts the timer, so 3 gives 3000 ms.
    if (seconds > 0)
        m_messageTimer->start(seconds * 1000);
    else
        m_messageTimer->stop();
}

void MainWindow::hideMessage()
{
    m_message->hide();
}

QString MainWindow::message() const
{
    // Returns the translated text as shown, or an empty string while the message is hidden.
    return m_message->isHidden() ? QString() : m_message->text();
}

void MainWindow::showChannels(const ChannelList &model, const QString &thumbsFolder)
{
    m_channelList->clear();
    const QIcon fallback(thumbsFolder + QStringLiteral("default.bmp"));
    for (const ChannelEntry &entry : model.entries()) {
        QIcon icon = fallback;
        // An entry with imageIndex 0 or less keeps default.bmp; any other uses a file named after
        // the caption's bare name with its asterisks removed, so a bare name "News*" loads
        // "News.bmp".
        if (entry.imageIndex > 0)
            icon = QIcon(thumbsFolder + ChannelList::bareName(entry.caption).remove(u'*') + QStringLiteral(".bmp"));
        m_channelList->addItem(new QListWidgetItem(icon, entry.caption));
    }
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
        connect(action, &QAction::triggered, this, [this, caption = entry.caption] {
            // Matched by exact caption; a channel no longer in the list makes the item do nothing.
            const auto found = m_channelList->findItems(caption, Qt::MatchExactly);
            if (!found.isEmpty()) {
                m_channelList->setCurrentItem(found.first());
                Q_EMIT channelActivated(caption);
            }
        });
    }
    m_channelsMenu->menuAction()->setVisible(true);
    for (QAction *action : {m_shutdownMenu->menuAction(), m_onTop, m_exit})
        action->setVisible(true);
    const auto actions = m_popup->actions();
    for (QAction *action : actions) {
        // Disconnect has no member of its own, so it is found by comparing captions.
        if (action->text() == GetLang(QStringLiteral("Disconnect")))
            action->setVisible(true);
    }
}

void MainWindow::showCatalogue(const ChannelList &model)
{
    // Any earlier catalogue menu is removed and deleted first, so repeated calls never stack
    // menus, and with no catalogue the pop-up is left without one.
    if (m_catalogueMenu) {
        m_popup->removeAction(m_catalogueMenu->menuAction());
        delete m_catalogueMenu;
        m_catalogueMenu = nullptr;
    }
    if (!model.hasCatalogue())
        return;
    m_catalogueMenu = new QMenu(GetLang(model.catalogue().caption), this);
    for (const CatalogueMenu::Category &category : model.catalogue().categories) {
        // A category that enables adult content is a single action, not a sub-menu.
        if (category.enablesAdult) {
            connect(m_catalogueMenu->addAction(GetLang(category.caption)), &QAction::triggered, this,
                    &MainWindow::enableAdultContentChosen);
            continue;
        }
        QMenu *sub = m_catalogueMenu->addMenu(category.caption);
        // The adult flag is worked out once per category and sent along with every title chosen
        // from it.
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
    // The catalogue menu is the pop-up menu's second item.
    const auto actions = m_popup->actions();
    // actions.value(1) is the item now second; with fewer than two actions it gives null and the
    // menu is appended at the end.
    m_popup->insertMenu(actions.value(1), m_catalogueMenu);
}

void MainWindow::setCreditsText(const QString &text)
{
    m_credits->setText(GetLang(QStringLiteral("Credits")) + QStringLiteral(": ") + text);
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
        // Both the target and the text are HTML-escaped before they go into the anchor.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
    };
    m_site->setText(link(site, site));
    m_forumCaption->setText(GetLang(forumCaption));
    m_forum->setText(link(forum, forum));
    // The support address becomes a mailto link.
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
    // The caption is the state: "<" means shown and anything else collapsed, and toggleSidePanel
    // keeps the two in step.
    return m_sideButton->text() != u"<";
}

bool MainWindow::bottomPanelCollapsed() const
{
    return m_bottomButton->text() != u"^";
}

void MainWindow::toggleSidePanel()
{
    const bool collapse = !sidePanelCollapsed();
    m_sidePanel->setVisible(!collapse);
    m_sideButton->setText(collapse ? QStringLiteral(">") : QStringLiteral("<"));
    // Example: an 800-pixel-wide window narrows to 630 on collapse and widens back to 800 on
    // expand.
    resize(width() + (collapse ? -kSidePanelWidth : kSidePanelWidth), height());
}

void MainWindow::toggleBottomPanel()
{
    const bool collapse = !bottomPanelCollapsed();
    m_bottomPanel->setVisible(!collapse);
    m_bottomButton->setText(collapse ? QStringLiteral("v") : QStringLiteral("^"));
    // Example at height 644: collapsing gives 507 and expanding restores 644.
    resize(width(), height() + (collapse ? -kBottomPanelHeight : kBottomPanelHeight));
}

void MainWindow::setAdvertisementInFront(bool inFront)
{
    m_videoArea->setCurrentIndex(inFront ? 1 : 0);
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
    // The cast relies on the QVBoxLayout that the constructor gave the video panel.
    auto *layout = static_cast<QVBoxLayout *>(videoPanel()->layout());
    layout->setContentsMargins(0, 0, 0, 0);
    // Inserted first with stretch 1, so the video fills the panel above the message line.
    layout->insertWidget(0, video, 1);
    // The stretch that kept the message line at the bottom is no longer needed.
    if (QLayoutItem *item = layout->itemAt(1); item && item->spacerItem())
        delete layout->takeAt(1);
    m_video = video;
    // The video widget gets the same pop-up menu as the panel it covers.
    video->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(video, &QWidget::customContextMenuRequested, this,
            [this, video](const QPoint &at) { m_popup->popup(video->mapToGlobal(at)); });
}

void MainWindow::setVolumePosition(int position)
{
    // Blocking signals keeps a position set by the session from coming back as volumeMoved.
    const QSignalBlocker quiet(m_volume);
    m_volume->setValue(position);
}

void MainWindow::setMuted(bool muted)
{
    m_mute->setChecked(muted);
    m_mute->setToolTip(GetLang(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute")));
}

void MainWindow::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
    m_escape->setEnabled(m_fullScreen);
    if (m_fullScreen) {
        // Which panels were open is remembered so that leaving full screen restores them as they
        // were rather than showing both.
        m_listWasShown = !m_sidePanel->isHidden();
        m_pagesWereShown = !m_bottomPanel->isHidden();
        for (QWidget *w : std::initializer_list<QWidget *>{m_sidePanel, m_bottomPanel, m_strip, m_bottomButton})
            w->hide();
        showFullScreen();
    } else {
        m_sidePanel->setVisible(m_listWasShown);
        m_bottomPanel->setVisible(m_pagesWereShown);
        m_strip->show();
        m_bottomButton->show();
        showNormal();
    }
    Q_EMIT fullScreenChanged(m_fullScreen);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *target = qobject_cast<QWidget *>(watched);
        // The filter is installed on the whole application, so keys meant for other windows pass
        // through.
        if (!target || target->window() != this)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is stripped from the modifiers so Ctrl+H matches with or without it,
        // while the keypad-only keys test the flag separately.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        if (keypad && key->key() == Qt::Key_Plus) {
            Q_EMIT volumeUpRequested();
        } else if (keypad && key->key() == Qt::Key_Minus) {
            Q_EMIT volumeDownRequested();
        } else if (mods == Qt::AltModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            toggleFullScreen();
        } else if (m_stepKeys && mods == Qt::ControlModifier && key->key() == Qt::Key_Comma) {
            Q_EMIT channelPreviousRequested();
        } else if (m_stepKeys && mods == Qt::ControlModifier && key->key() == Qt::Key_Period) {
            Q_EMIT channelNextRequested();
        } else if (mods == Qt::ControlModifier && (key->key() == Qt::Key_H || (keypad && key->key() == Qt::Key_8))) {
            showMinimized();
        } else {
            return false;
        }
        // A handled key is consumed, so the focused control never sees it.
        return true;
    }
    // A double click on the video or the message line toggles full screen.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_message) {
        Q_EMIT messageClicked(m_messageSource);
        // Returning false lets the release go on to the label; the signal carries the English
        // source text.
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched
        && (watched == m_message || watched == m_video)) {
        toggleFullScreen();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setNowWatching(const QString &title, const QString &commentCount)
{
    // The property marks the label so ChangeLanguage keeps the now-watching text instead of
    // resetting it to the welcome text.
    m_welcome->setProperty("nowWatching", true);
    QString text = GetLang(QStringLiteral("Now watching")) + QStringLiteral(": ") + title;
    // With the count "3" this gives "Now watching: News (3 comments)"; an empty count leaves out
    // the parentheses.
    if (!commentCount.isEmpty())
        text += QStringLiteral(" (") + commentCount + u' ' + GetLang(QStringLiteral("comments")) + u')';
    m_welcome->setText(text);
}

void MainWindow::hideSessionMenus()
{
    const auto actions = m_popup->actions();
    for (QAction *action : actions) {
        // Every pop-up item except the first is hidden; showChannels makes some of them visible
        // again.
        if (action != actions.first())
            action->setVisible(false);
    }
}

void MainWindow::setListMenuChoices(const ChannelList::MenuChoices &choices)
{
    // Only visibility changes here; the list menu opens only while the guide item is visible.
    m_tvGuide->setVisible(choices.guide);
    m_watchHigh->setVisible(choices.high);
    m_watchStandard->setVisible(choices.standard);
    m_watchLow->setVisible(choices.low);
}

void MainWindow::popupCatalogueMenu()
{
    // Does nothing while no catalogue is loaded.
    if (m_catalogueMenu)
        m_catalogueMenu->popup(QCursor::pos());
}

void MainWindow::selectInPickers(const QString &caption)
{
    for (QComboBox *picker : {m_recordingPicker, m_rerunPicker}) {
        // Each picker is searched on its own; one without the caption keeps its current choice.
        const int index = picker->findText(caption, Qt::MatchExactly);
        if (index >= 0)
            picker->setCurrentIndex(index);
    }
}

QString MainWindow::selectedCaption() const
{
    const QListWidgetItem *item = m_channelList->currentItem();
    // A current item that is not selected counts as no selection.
    return item && item->isSelected() ? item->text() : QString();
}

void MainWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Kestrel TV by Kestrel Rezudaz ltd")));
    for (int page = Account; page <= Admin; ++page)
        m_pages->setTabText(page, GetLang(QString::fromLatin1(kPageNames[page])));
    // The welcome text is rewritten unless a now-watching text is showing.
    if (m_welcome->text().isEmpty() || !m_welcome->property("nowWatching").toBool())
        m_welcome->setText(GetLang(QStringLiteral("Welcome!")));
    if (!m_messageSource.isEmpty())
        m_message->setText(GetLang(m_messageSource));
    m_options->ChangeLanguage();
    m_watchHigh->setText(GetLang(QStringLiteral("Watch in High Definition")));
    m_watchStandard->setText(GetLang(QStringLiteral("Watch in Standard Definition")));
    m_watchLow->setText(GetLang(QStringLiteral("Watch in Low Definiction")));
    m_tvGuide->setText(GetLang(QStringLiteral("View TV Guide")));
    m_shutdownMenu->setTitle(GetLang(QStringLiteral("Shutdown PC")));
    // The shutdown items are translated from the English kept in their data.
    for (QAction *item : m_shutdownMenu->actions())
        item->setText(GetLang(item->data().toString()));
    m_onTop->setText(GetLang(QStringLiteral("On Top")));
    m_exit->setText(GetLang(QStringLiteral("Exit")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The session decides what closing means (save, log out or end the program).
    event->ignore();
    Q_EMIT closeRequested();
}
