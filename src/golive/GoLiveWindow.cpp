/*
 * Builds the Go Live window's widgets and layouts, relays their clicks and toggles as signals, and
 * answers GoLiveSurface by reading and setting those widgets directly, so the broadcasting logic
 * never touches a widget itself. Three pieces of state outlive a call: m_wanted holds the device
 * positions setChoices asked for until setDevices lists the devices, while m_statusSource and
 * m_viewsAnswer keep the untranslated inputs so ChangeLanguage can redraw the status and views
 * texts in a new language. The constructor leaves the window offline and translated, and
 * setChoices must come before setDevices for the stored positions to be selected.
 */
#include "GoLiveWindow.h"

#include "LiveProfile.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

GoLiveWindow::GoLiveWindow(QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_hardware(new QGroupBox),
      m_videoLabel(new QLabel),
      m_video(new QComboBox),
      m_audioLabel(new QLabel),
      m_audio(new QComboBox),
      m_videoSettings(new QPushButton),
      m_deinterlace(new QCheckBox),
      m_broadcast(new QGroupBox),
      m_resolutionLabel(new QLabel),
      m_resolution(new QComboBox),
      m_saveCopy(new QCheckBox),
      m_private(new QCheckBox),
      m_goLive(new QPushButton),
      m_goLiveFree(new QPushButton),
      m_goOffline(new QPushButton),
      m_share(new QGroupBox),
      m_webPlayer(new QPushButton),
      m_embedCode(new QPushButton),
      m_recordingLink(new QPushButton),
      m_videoMail(new QPushButton),
      m_comments(new QPushButton),
      m_info(new QPushButton),
      m_statistics(new QGroupBox),
      m_views(new QLabel),
      m_updates(new QLabel),
      m_userList(new QPushButton),
      m_status(new QLabel)
{
    // Fixed object names let the window and its key widgets be found with findChild whatever their
    // translated texts are.
    setObjectName(QStringLiteral("goLiveWindow"));
    m_video->setObjectName(QStringLiteral("videoSource"));
    m_audio->setObjectName(QStringLiteral("audioSource"));
    m_resolution->setObjectName(QStringLiteral("resolution"));
    m_goLive->setObjectName(QStringLiteral("goLive"));
    m_goLiveFree->setObjectName(QStringLiteral("goLiveFree"));
    m_goOffline->setObjectName(QStringLiteral("goOffline"));
    m_status->setObjectName(QStringLiteral("goLiveStatus"));
    m_views->setObjectName(QStringLiteral("views"));
    m_videoLabel->setBuddy(m_video);
    m_audioLabel->setBuddy(m_audio);
    m_resolutionLabel->setBuddy(m_resolution);
    // The views text comes from the server.
    m_views->setTextFormat(Qt::PlainText);
    // Plain text, like the views label, so markup-like characters in a status show literally.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFrameShape(QFrame::StyledPanel);

    auto *hardware = new QFormLayout(m_hardware);
    hardware->addRow(m_videoLabel, m_video);
    hardware->addRow(m_audioLabel, m_audio);
    auto *hardwareButtons = new QHBoxLayout;
    hardwareButtons->addWidget(m_videoSettings);
    hardwareButtons->addWidget(m_deinterlace);
    hardware->addRow(hardwareButtons);

    auto *broadcast = new QFormLayout(m_broadcast);
    broadcast->addRow(m_resolutionLabel, m_resolution);
    broadcast->addRow(m_saveCopy);
    broadcast->addRow(m_private);

    auto *go = new QHBoxLayout;
    go->addWidget(m_goLive);
    go->addWidget(m_goLiveFree);
    go->addWidget(m_goOffline);

    auto *share = new QGridLayout(m_share);
    share->addWidget(m_webPlayer, 0, 0);
    share->addWidget(m_embedCode, 0, 1);
    share->addWidget(m_recordingLink, 1, 0);
    share->addWidget(m_videoMail, 1, 1);

    auto *statistics = new QVBoxLayout(m_statistics);
    statistics->addWidget(m_views);
    statistics->addWidget(m_updates);
    statistics->addWidget(m_userList);

    auto *other = new QHBoxLayout;
    other->addWidget(m_comments);
    other->addWidget(m_info);

    auto *left = new QVBoxLayout;
    left->addWidget(m_hardware);
    left->addWidget(m_broadcast);
    left->addLayout(go);
    auto *right = new QVBoxLayout;
    right->addWidget(m_share);
    right->addWidget(m_statistics);
    right->addLayout(other);
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // The two columns share the width equally and take all spare height; the status label sits
    // below them at its natural height.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(m_status);

    // Both Go Live buttons feed one signal; the argument tells the free button (true) from the
    // other (false).
    connect(m_goLive, &QPushButton::clicked, this, [this] { Q_EMIT goLiveClicked(false); });
    connect(m_goLiveFree, &QPushButton::clicked, this, [this] { Q_EMIT goLiveClicked(true); });
    connect(m_goOffline, &QPushButton::clicked, this, &GoLiveWindow::goOfflineClicked);
    connect(m_saveCopy, &QCheckBox::toggled, this, &GoLiveWindow::saveCopyToggled);
    connect(m_videoSettings, &QPushButton::clicked, this, &GoLiveWindow::videoSettingsClicked);
    connect(m_webPlayer, &QPushButton::clicked, this, &GoLiveWindow::webPlayerClicked);
    connect(m_embedCode, &QPushButton::clicked, this, &GoLiveWindow::embedCodeClicked);
    connect(m_recordingLink, &QPushButton::clicked, this, &GoLiveWindow::recordingLinkClicked);
    connect(m_videoMail, &QPushButton::clicked, this, &GoLiveWindow::videoMailClicked);
    connect(m_userList, &QPushButton::clicked, this, &GoLiveWindow::userListClicked);
    connect(m_comments, &QPushButton::clicked, this, &GoLiveWindow::commentsClicked);
    connect(m_info, &QPushButton::clicked, this, &GoLiveWindow::infoClicked);
    // Starts offline: Go Offline disabled, the device, resolution and deinterlace controls
    // enabled.
    setOnline(false);
    // Sets every text and fills the resolution box, which stays empty until this first call.
    ChangeLanguage();
}

void GoLiveWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Go Live BETA")));
    m_hardware->setTitle(GetLang(QStringLiteral("Select hardware")));
    m_videoLabel->setText(GetLang(QStringLiteral("Video source")));
    m_audioLabel->setText(GetLang(QStringLiteral("Audio source")));
    m_videoSettings->setText(GetLang(QStringLiteral("Video Settings")));
    m_deinterlace->setText(GetLang(QStringLiteral("Deinterlace")));
    m_broadcast->setTitle(GetLang(QStringLiteral("Broadcast settings")));
    m_resolutionLabel->setText(GetLang(QStringLiteral("Resolution:")));
    // Refilling the box loses its selection, so the position is kept; on the first call the empty
    // box reports -1 and qMax turns that into 0, the 320x240 profile.
    const int position = m_resolution->currentIndex();
    m_resolution->clear();
    m_resolution->addItems(LiveProfile::captions());
    m_resolution->setCurrentIndex(qMax(0, position));
    m_saveCopy->setText(GetLang(QStringLiteral("Save a copy of the broadcast")));
    m_private->setText(GetLang(QStringLiteral("Private broadcast")));
    m_goLive->setText(GetLang(QStringLiteral("Go Live!")));
    m_goLiveFree->setText(GetLang(QStringLiteral("Go Live! Free")));
    m_goOffline->setText(GetLang(QStringLiteral("Go Offline")));
    m_share->setTitle(GetLang(QStringLiteral("Share")));
    m_webPlayer->setText(GetLang(QStringLiteral("Web Player")));
    m_embedCode->setText(GetLang(QStringLiteral("Embed Code")));
    m_recordingLink->setText(GetLang(QStringLiteral("Recording Link")));
    m_videoMail->setText(GetLang(QStringLiteral("Video Mail")));
    m_comments->setText(GetLang(QStringLiteral("Comments")));
    m_info->setText(GetLang(QStringLiteral("Info")));
    m_statistics->setTitle(GetLang(QStringLiteral("Statistics")));
    m_updates->setText(GetLang(QStringLiteral("*updates every 30 seconds")));
    m_userList->setText(GetLang(QStringLiteral("Get user list")));
    // Redraws the views label with the newly translated prefix and the last server text, which is
    // empty until the first answer, giving just the prefix and ": ".
    setViews(m_viewsAnswer);
    // The status is translated again from its English source; an empty source stays empty rather
    // than going through GetLang.
    m_status->setText(m_statusSource.isEmpty() ? QString() : GetLang(m_statusSource));
}

void GoLiveWindow::setFreeOffered(bool offered)
{
    m_goLiveFree->setVisible(offered);
}

void GoLiveWindow::setChoices(const Choices &choices)
{
    // Kept so that a later setDevices selects the stored video and audio positions; the device
    // boxes themselves are not touched here.
    m_wanted = choices;
    // Any resolution other than 1 selects position 0, the same rule LiveProfile::atPosition
    // applies.
    m_resolution->setCurrentIndex(choices.resolution == 1 ? 1 : 0);
    // Signals are blocked so restoring the stored choice does not emit saveCopyToggled as if the
    // user had ticked the box; the private and deinterlace boxes have no connected signal.
    m_saveCopy->blockSignals(true);
    m_saveCopy->setChecked(choices.saveCopy);
    m_saveCopy->blockSignals(false);
    m_private->setChecked(choices.privateBroadcast);
    m_deinterlace->setChecked(choices.deinterlace);
}

GoLiveWindow::Choices GoLiveWindow::choices() const
{
    Choices c;
    // Positions, not device names: they select the same device again only if setDevices lists the
    // devices in the same order.
    c.video = m_video->currentIndex();
    c.audio = m_audio->currentIndex();
    c.resolution = m_resolution->currentIndex();
    c.saveCopy = m_saveCopy->isChecked();
    c.privateBroadcast = m_private->isChecked();
    c.deinterlace = m_deinterlace->isChecked();
    return c;
}

void GoLiveWindow::setDevices(const QStringList &video, const QStringList &audio)
{
    // A stored position past the list (a device gone) selects the first device.
    const auto fill = [](QComboBox *box, const QStringList &names, int wanted) {
        box->clear();
        box->addItems(names);
        // For example, a wanted position of 2 with two devices, or of -1 with three, selects
        // position 0; an empty list leaves -1, which videoSelection and audioSelection report as
        // none.
        box->setCurrentIndex(wanted >= 0 && wanted < names.size() ? wanted : (names.isEmpty() ? -1 : 0));
    };
    fill(m_video, video, m_wanted.video);
    fill(m_audio, audio, m_wanted.audio);
}

int GoLiveWindow::videoSelection() const
{
    return m_video->currentIndex();
}

int GoLiveWindow::audioSelection() const
{
    return m_audio->currentIndex();
}

int GoLiveWindow::resolution() const
{
    return m_resolution->currentIndex();
}

bool GoLiveWindow::saveCopy() const
{
    return m_saveCopy->isChecked();
}

bool GoLiveWindow::privateBroadcast() const
{
    return m_private->isChecked();
}

bool GoLiveWindow::deinterlace() const
{
    return m_deinterlace->isChecked();
}

void GoLiveWindow::setStatus(const QString &englishText)
{
    // The English text is kept so ChangeLanguage can translate it again.
    m_statusSource = englishText;
    m_status->setText(englishText.isEmpty() ? QString() : GetLang(englishText));
}

void GoLiveWindow::setViews(const QString &answer)
{
    m_viewsAnswer = answer;
    m_views->setText(GetLang(QStringLiteral("Views/All")) + QStringLiteral(": ") + answer);
}

void GoLiveWindow::showInfo(const QString &englishText)
{
    InfoBox(this, englishText);
}

void GoLiveWindow::setOnline(bool online)
{
    // Go Offline is usable only during a broadcast; the Go Live buttons and the copy and private
    // boxes keep their enabled state.
    m_goOffline->setEnabled(online);
    // The devices and the profile are fixed while a broadcast runs.
    m_video->setEnabled(!online);
    m_audio->setEnabled(!online);
    m_resolution->setEnabled(!online);
    m_deinterlace->setEnabled(!online);
}

void GoLiveWindow::openUrl(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

void GoLiveWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A zero-delay timer emits shown from the event loop after the show event has finished, so
    // receivers act on a window that is already visible; each show emits it again.
    QTimer::singleShot(0, this, &GoLiveWindow::shown);
}

void GoLiveWindow::closeEvent(QCloseEvent *event)
{
    // Closed is emitted first, then the base handler lets the close go ahead.
    Q_EMIT closed();
    QWidget::closeEvent(event);
}
