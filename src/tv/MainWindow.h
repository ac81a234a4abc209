#pragma once

#include "ChannelFilter.h"
#include "ChannelList.h"
#include "Favourites.h"
#include "PlayerSurface.h"
#include "desktop/TrayWindow.h"

#include <QMainWindow>
#include <QPointer>

struct AppState;
class EduPage;
class OptionsPage;
class MyAdsPage;
class GoLivePage;
class PhonePage;
class PictureButton;
class PlayerBar;
class QLabel;
class QLineEdit;
class QListWidget;
class QKeyEvent;
class QMenu;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class RecordingPage;
class RerunPage;
class TitleBar;

// The main window: the video area with its message line, the channel list on
// the right, and the pages below. It is created at start, hidden, and shown
// by a sign-in; creating it prepares the folders "temp" and "recordings".
// The player and the tray icon see it through their own small interfaces.
class MainWindow : public QMainWindow, public PlayerSurface, public TrayWindow
{
    Q_OBJECT
public:
    enum Page { Account, Edu, Phone, GoLive, Recording, Rerun, MyAds, Options, Support, Admin };

    explicit MainWindow(AppState &state, QWidget *parent = nullptr);

    OptionsPage *optionsPage() const { return m_options; }
    QListWidget *channelList() const { return m_channelList; }
    // The list with the filter field and the favourites toggle over it.
    QWidget *sidePanel() const { return m_sidePanel; }
    QComboBox *recordingPicker() const { return m_recordingPicker; }
    QComboBox *rerunPicker() const { return m_rerunPicker; }
    RecordingPage *recordingPage() const { return m_recordingPage; }
    RerunPage *rerunPage() const { return m_rerunPage; }
    PhonePage *phonePage() const { return m_phonePage; }
    MyAdsPage *myAdsPage() const { return m_myAdsPage; }
    GoLivePage *goLivePage() const { return m_goLivePage; }
    EduPage *eduPage() const { return m_eduPage; }
    QMenu *popupMenu() const override { return m_popup; }
    // Items of the pop-up menu the desktop integration drives.
    QMenu *shutdownMenu() const { return m_shutdownMenu; }
    QAction *onTopAction() const { return m_onTop; }
    QAction *commentAction() const { return m_commentItem; }

    void setPageVisible(Page page, bool visible);
    // The Admin page's "AdVod" button (the clip approval window).
    void setAdVodVisible(bool visible);
    QPushButton *adVodButton() const { return m_adVod; }
    // The Admin page's "Reporting", "Excel" and "Servers".
    QPushButton *reportingButton() const { return m_reporting; }
    bool isPageVisible(Page page) const;
    void setCurrentPage(Page page);
    Page currentPage() const;

    // DisplayInfo: the top message panel (at the video's top right), the
    // English text translated; shown for a number of seconds (0: until replaced).
    void showMessage(const QString &englishText, int seconds) override;
    // DisplayInfo2: the bottom message panel (at the video's bottom left), the text as given.
    // One timer serves both panels: the later message decides when both go.
    void showMessage2(const QString &text, int seconds) override;
    void hideMessage();
    QString message() const;
    QString message2() const;
    PlayerBar *playerBar() const { return m_playerBar; }
    void togglePlayerBar();
    // The play/pause picture and the player bar's caption follow the player.
    void setPlaying(bool playing) override;
    // Mode 0: the player's own controls replace the strip's play/pause, volume and mute.
    void setOwnControlsShown(bool shown);
    // The rendering mode's controls: mode 0's own controls, mode 3's "Desktop Playback".
    void setRenderingMode(int mode) override;
    QAction *desktopPlaybackAction() const { return m_desktopPlayback; }
    // The video widget comes back from desktop playback.
    void takeBackVideo(QWidget *video) override;

    // The favourites of the account signed in now, from its file (see Favourites).
    void useFavourites(const QString &path);
    const Favourites &favourites() const { return m_favourites; }
    // The field that narrows the channel list (Ctrl+F) and the favourites toggle.
    QLineEdit *channelFilterField() const { return m_filter; }
    QPushButton *favouritesToggle() const { return m_favouritesOnly; }
    // Fills the list and the pickers from the model; thumbnails come from `thumbsFolder`.
    void showChannels(const ChannelList &model, const QString &thumbsFolder);
    void showCatalogue(const ChannelList &model);
    // UpdateCredits: the balance on the Account page and the Phone page.
    void setCreditsText(const QString &text);
    void setAccountLabels(const QString &user, const QString &networkDisplayName);
    // The sindor_ networks keep their accounts' data themselves.
    void setUpdateProfileVisible(bool visible);
    void setSubscriptionsVisible(bool visible);
    void setSupportTexts(const QString &site, const QString &forumCaption, const QString &forum,
                         const QString &support, const QString &creditLine);
    void setChannelListColour(const QColor &colour);
    // The side panel (channel list) and the bottom panel (pages) fold away.
    bool sidePanelCollapsed() const;
    bool bottomPanelCollapsed() const;
    void toggleSidePanel();
    void toggleBottomPanel();

    // The advertisement panel in front of the video, or the video in front.
    void setAdvertisementInFront(bool inFront) override;
    bool advertisementInFront() const;
    QWidget *advertPanel() const;
    QWidget *videoPanel() const override;
    // Puts the player's video into the video panel (once, when the player is made).
    void setVideoWidget(QWidget *video) override;
    // A line of text above the video area (the most-viewed line), left-aligned.
    void setVideoTopLine(QWidget *line);
    // The Account page's welcome line becomes "Now watching: title".
    void setNowWatching(const QString &title, const QString &commentCount = {}) override;
    // The education networks' views/rating strip over the top of the video.
    TitleBar *titleBar() const { return m_titleBar; }
    // The "Play"/"Pause" button over the video, for a title the window plays.
    QPushButton *titlePlayButton() const { return m_titlePlay; }
    void setTitleControlsShown(bool shown);
    // The service's home page, as the Support page links it.
    QString homePage() const { return m_homePage; }
    // After a logout only the "Kestrel TV" item of the pop-up menu stays.
    void hideSessionMenus();

    // The channel list's pop-up menu: which items show.
    void setListMenuChoices(const ChannelList::MenuChoices &choices);
    // Opens the catalogue menu at the mouse cursor.
    void popupCatalogueMenu();
    // Selects `caption` in the Recording and Re-Run pickers.
    void selectInPickers(const QString &caption);
    QString selectedCaption() const;

    // The control strip's volume slider (0 loudest .. 10000 silent) and mute picture.
    void setVolumePosition(int position) override;
    void setMuted(bool muted) override;
    bool muted() const;
    void toggleFullScreen() override;
    bool videoFullScreen() const override { return m_fullScreen; }

    // The rest of what the player needs (see PlayerSurface).
    PlaybackOptions playbackOptions() const override;
    void setPlayProgress(const QString &text, bool seekable) override;
    void setPlayPosition(double seconds, double length) override;
    void setDesktopPlaybackChecked(bool checked) override;
    void setWindowShown(bool shown) override;
    QScreen *surfaceScreen() const override { return screen(); }
    // What the tray icon needs (see TrayWindow).
    QWidget &trayWindow() override { return *this; }
    void showConnectionOptions() override;
    // Ctrl+, and Ctrl+. step through the channels only while no system-wide
    // hot key has them.
    void setChannelStepKeys(bool enabled) { m_stepKeys = enabled; }

    void ChangeLanguage();

Q_SIGNALS:
    // The window was closed by the user (X button or the session's close).
    void closeRequested();
    void channelActivated(const QString &caption);      // double click, Enter
    void channelClicked(const QString &caption);        // single click
    void catalogueTitleChosen(const QString &title, bool adult);
    void catalogueAddChosen();
    void listMenuAboutToShow(const QString &caption); // empty when nothing is selected
    void watchInChosen(const QString &bandwidth);      // "1024", "512" or "128"
    void tvGuideChosen();
    void enableAdultContentChosen();
    void logoutRequested();
    void updateProfileRequested();
    void subscriptionsRequested(); // the Account page's "Subscriptions"
    void creditsClicked();         // the Account page's balance
    void marketPlaceRequested();   // the Account page's "Market Place"
    void volumeMoved(int position);
    void volumeUpRequested();
    void volumeDownRequested();
    void muteRequested();
    void playPauseRequested();
    void fullScreenChanged(bool fullScreen);
    void messageClicked(const QString &englishText); // the top message line
    void channelNextRequested();
    void channelPreviousRequested();
    void disconnectRequested();
    void desktopPlaybackChosen();
    void commentRequested();
    void adVodRequested();
    void reportingRequested();
    void excelRequested();
    void serversRequested();
    void seekRequested(double seconds);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeAccountPage();
    QWidget *makeSupportPage();
    QWidget *makeAdminPage();
    void applyLayout();
    void placeOverlays();
    void showPanel(QLabel *panel, const QString &text, int seconds);
    // Hides the list's rows that the filter field and the favourites toggle leave out.
    void applyChannelFilter();
    void toggleFavourite();
    void focusChannelFilter();
    // Keys users know from other players, where the focus does not need them itself.
    // `target`: the widget the key goes to (the one with the keyboard).
    bool playerKey(const QKeyEvent &key, QWidget *target);
    bool onVideo(const QWidget *target) const;

    AppState &m_state;
    QStackedWidget *m_videoArea;
    QLabel *m_message;
    QLabel *m_message2;
    PlayerBar *m_playerBar;
    QLabel *m_version;
    QPushButton *m_closeButton;
    QPushButton *m_minimiseButton;
    PictureButton *m_playPauseButton;
    PictureButton *m_commentButton;
    PictureButton *m_guideButton;
    TitleBar *m_titleBar;
    QPushButton *m_titlePlay;
    bool m_titleControls = false;
    bool m_titlePlaying = true;
    QString m_homePage;
    class QSizeGrip *m_sizeGrip;
    QWidget *m_mostViewed = nullptr;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_nudged = false;
    QRect m_normalGeometry; // before full screen
    QAction *m_desktopPlayback = nullptr;
    QList<QPointer<QAction>> m_hiddenBySignOut; // pop-up items a logout hid
    bool m_muted = false;
    bool m_ownControls = false;
    QTimer *m_messageTimer;
    QListWidget *m_channelList;
    QLineEdit *m_filter;
    QPushButton *m_favouritesOnly;
    QAction *m_favourite; // "Add to favourites" or "Remove from favourites"
    Favourites m_favourites;
    ChannelFilter m_channelFilter;
    QPushButton *m_sideButton;
    QPushButton *m_bottomButton;
    QTabWidget *m_pages;
    QWidget *m_bottomPanel;
    QWidget *m_sidePanel;
    QVector<QWidget *> m_pageWidgets;
    OptionsPage *m_options;
    QComboBox *m_recordingPicker = nullptr;
    QComboBox *m_rerunPicker = nullptr;
    RecordingPage *m_recordingPage = nullptr;
    RerunPage *m_rerunPage = nullptr;
    PhonePage *m_phonePage = nullptr;
    MyAdsPage *m_myAdsPage = nullptr;
    GoLivePage *m_goLivePage = nullptr;
    EduPage *m_eduPage = nullptr;
    QPushButton *m_marketPlace;
    QLabel *m_credits;
    QPushButton *m_updateProfile;
    QPushButton *m_adVod = nullptr;
    QPushButton *m_reporting = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_servers = nullptr;
    QPushButton *m_subscriptions;
    QLabel *m_userLabel;
    QLabel *m_networkLabel;
    QLabel *m_welcome;
    QLabel *m_site;
    QLabel *m_forumCaption;
    QLabel *m_forum;
    QLabel *m_support;
    QLabel *m_creditLine;
    QMenu *m_popup;
    QMenu *m_channelsMenu;
    QMenu *m_catalogueMenu = nullptr;
    QMenu *m_listMenu;
    QAction *m_watchHigh;
    QAction *m_watchStandard;
    QAction *m_watchLow;
    QAction *m_tvGuide;
    QMenu *m_shutdownMenu;
    QAction *m_onTop;
    QAction *m_commentItem;
    QAction *m_exit;
    QString m_messageSource;
    class QSlider *m_volume;
    PictureButton *m_mute;
    QPushButton *m_fullScreenButton;
    class QShortcut *m_escape;
    QWidget *m_video = nullptr;
    bool m_fullScreen = false;
    bool m_stepKeys = true;
};

using TForm2 = MainWindow;
