#pragma once

#include <QWidget>

struct MainSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The main window's "Options" tab: the settings the user changes, in three
// sub-pages. Other parts read the controls live through the accessors; Save
// Settings collects them with store(). The parental-control values are not
// here: they live in ParentalControl behind the "Parental Control" button.
class OptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit OptionsPage(QWidget *parent = nullptr);

    void load(const MainSettings &settings);
    // Copies back only the fields this page owns (see the .cpp).
    void store(MainSettings &settings) const;

    void ChangeLanguage();

    // Only administrators see "Play in external player"; a hidden box keeps its value.
    void setExternalPlayerVisible(bool visible);
    void setParentalControlVisible(bool visible);
    // The operator's edition (zelcom) leaves out the Connection sub-page (bandwidth,
    // provider, remote, Refresh CH, Logout), "Update Yahoo! Status" and "Save Settings".
    void setOperatorEdition(bool operatorEdition);
    // Empties the provider list and fills it, sorted, with `names`; nothing is selected.
    void setProviders(const QStringList &names);
    // Selects the entry of that name (letter case ignored); false when there is none.
    bool selectProvider(const QString &name);
    void setRememberLogin(bool remember);
    void showConnectionPage();

    bool rememberLogin() const;
    bool externalPlayer() const;
    int bandwidthIndex() const; // 0 high, 1 standard, 2 low definition; -1 when none
    int providerIndex() const;
    QString selectedProvider() const; // empty when none is selected
    bool startMinimized() const;
    QString remotePin() const;
    bool remoteActive() const; // never while the PIN box is empty
    bool xCloses() const;
    QString recordingFolder() const;
    void setRecordingFolder(const QString &folder);
    bool yahooStatus() const;
    bool keepAspectRatio() const;
    bool osd() const;
    bool disableSoundLogo() const;
    bool oneClick() const;
    bool startWithLastChannel() const;
    bool syncDate() const;
    bool connectionWarningDisabled() const;
    int bufferSeconds() const;
    int renderingMode() const;
    bool time24h() const;

    QPushButton *parentalControlButton() const { return m_parentalControl; }
    QPushButton *saveSettingsButton() const { return m_saveSettings; }

Q_SIGNALS:
    void saveSettingsClicked();
    void languageClicked();
    void refreshClicked();
    void logoutClicked();
    void recommendClicked();
    void parentalControlClicked();
    void passwordAdminClicked();
    // User changes that take effect at once elsewhere.
    void providerChosen(const QString &name);
    void renderingModeChosen(int mode);
    void keepAspectRatioChanged(bool keep);
    void timeFormatChanged(bool twentyFourHours);
    void remoteActiveChanged(bool active);
    void remotePinChanged(const QString &pin); // the PIN box, as typed or loaded
    void recordingFolderChanged(const QString &folder); // as typed, chosen or loaded

private:
    QWidget *buildConnectionPage();
    QWidget *buildVideoPage();
    QWidget *buildGeneralPage();
    void remoteActiveClicked(bool checked);
    void renderingModeActivated(int mode);
    void chooseRecordingFolder();

    QTabWidget *m_pages;
    QWidget *m_connectionPage;
    QWidget *m_videoPage;
    QWidget *m_generalPage;

    // Connection
    QLabel *m_bandwidthLabel;
    QComboBox *m_bandwidth;
    QLabel *m_providerLabel;
    QComboBox *m_provider;
    QPushButton *m_recommend;
    QLabel *m_pinLabel;
    QLineEdit *m_pin;
    QCheckBox *m_remoteActive;
    QPushButton *m_refresh;
    QPushButton *m_logout;

    // Video
    QLabel *m_renderingLabel;
    QComboBox *m_rendering;
    QSpinBox *m_buffer;
    QLabel *m_bufferLabel;
    QCheckBox *m_keepAspect;
    QCheckBox *m_osd;
    QCheckBox *m_oneClick;
    QCheckBox *m_startLast;
    QCheckBox *m_externalPlayer;
    QCheckBox *m_connectionWarning;

    // General
    QCheckBox *m_rememberLogin;
    QCheckBox *m_startMinimized;
    QCheckBox *m_xCloses;
    QCheckBox *m_soundLogo;
    QCheckBox *m_yahooStatus;
    QCheckBox *m_syncDate;
    QCheckBox *m_time24h;
    QLabel *m_folderLabel;
    QLineEdit *m_folder;
    QPushButton *m_chooseFolder;
    QPushButton *m_parentalControl;
    QPushButton *m_passwordAdmin;
    QPushButton *m_language;

    QPushButton *m_saveSettings;

    // "region" as read, kept while the provider list is still empty (it is
    // filled only after sign-in), so that saving before then loses nothing.
    int m_loadedRegion = 0;
};
