/*
 * Declares the Go Live window, a QWidget that also implements GoLiveSurface, with Choices carrying
 * the saved hardware settings in and out and signals carrying every click to whoever runs the
 * broadcast.
 */
#pragma once

#include "GoLiveSurface.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Go Live BETA" (TForm45): the capture devices, the broadcast settings, the
// Go Live buttons, sharing and statistics. It shows and forwards; the
// broadcast is GoLiveController's.
class GoLiveWindow : public QWidget, public GoLiveSurface
{
    Q_OBJECT
public:
    explicit GoLiveWindow(QWidget *parent = nullptr);

    // Retranslates every text and refills the resolution box, keeping its position; the
    // constructor calls it once.
    void ChangeLanguage();
    // "Go Live! Free" is not offered on some networks.
    void setFreeOffered(bool offered);
    // The "Hardware" settings: device positions (-1: none), resolution, boxes.
    struct Choices
    {
        // -1 selects the first device, if there is one, as any position past the list does.
        int video = -1;
        int audio = -1;
        int resolution = 0;
        bool saveCopy = false;
        bool privateBroadcast = false;
        bool deinterlace = false;
    };
    // Selects the resolution and the three boxes at once; the device positions wait in m_wanted
    // for setDevices, so call this first.
    void setChoices(const Choices &choices);
    // Reads the widgets as they stand, for saving.
    Choices choices() const;

    // GoLiveSurface
    void setDevices(const QStringList &video, const QStringList &audio) override;
    int videoSelection() const override;
    int audioSelection() const override;
    int resolution() const override;
    bool saveCopy() const override;
    bool privateBroadcast() const override;
    bool deinterlace() const override;
    void setStatus(const QString &englishText) override;
    void setViews(const QString &answer) override;
    void showInfo(const QString &englishText) override;
    void setOnline(bool online) override;
    void openUrl(const QString &address) override;

Q_SIGNALS:
    // Emitted from the event loop after each show, not during the show event.
    void shown();
    void closed();
    // True from "Go Live! Free", false from "Go Live!".
    void goLiveClicked(bool free);
    void goOfflineClicked();
    // Only from the box itself; setChoices does not emit it.
    void saveCopyToggled(bool save);
    void videoSettingsClicked();
    void webPlayerClicked();
    void embedCodeClicked();
    void recordingLinkClicked();
    void videoMailClicked();
    void userListClicked();
    void commentsClicked();
    void infoClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Choices m_wanted; // positions to select once the devices are listed
    QGroupBox *m_hardware;
    QLabel *m_videoLabel;
    QComboBox *m_video;
    QLabel *m_audioLabel;
    QComboBox *m_audio;
    QPushButton *m_videoSettings;
    QCheckBox *m_deinterlace;
    QGroupBox *m_broadcast;
    QLabel *m_resolutionLabel;
    QComboBox *m_resolution;
    QCheckBox *m_saveCopy;
    QCheckBox *m_private;
    QPushButton *m_goLive;
    QPushButton *m_goLiveFree;
    QPushButton *m_goOffline;
    QGroupBox *m_share;
    QPushButton *m_webPlayer;
    QPushButton *m_embedCode;
    QPushButton *m_recordingLink;
    QPushButton *m_videoMail;
    QPushButton *m_comments;
    QPushButton *m_info;
    QGroupBox *m_statistics;
    QLabel *m_views;
    QLabel *m_updates;
    QPushButton *m_userList;
    QLabel *m_status;
    // The English text of the last setStatus, for ChangeLanguage.
    QString m_statusSource;
    // The server's text of the last setViews, untranslated.
    QString m_viewsAnswer;
};

using TForm45 = GoLiveWindow;
