/*
 * Builds the remote control over a lazily loaded server and keeps it in step with the options
 * page: the PIN and active state are pushed at start and on every change, and each channel list
 * build sends the list's captions. Commands and channel choices that the remote emits arrive in
 * run() and selectChannel(), which call into the switcher, the player, the window or the optional
 * callbacks.
 */
#include "RemoteCommands.h"

#include "tv/PlayerController.h"

#include "LazyRemoteServer.h"
#include "RemoteControl.h"
#include "app/Catalogue.h"
#include "tv/ChannelSwitcher.h"
#include "app/DiagnosticLog.h"
#include "tv/MainWindow.h"
#include "tv/OptionsPage.h"
#include "protocol/SessionController.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QUrl>

namespace {
// The forum's help topic on the remote control.
const QString kRemoteHelp = QStringLiteral("https://forum.kestreltv.example/topic/kestrel-tv-remote");
} // namespace

RemoteCommands::RemoteCommands(Parts parts)
    : m(parts), m_remote(std::make_unique<RemoteControl>(std::make_unique<LazyRemoteServer>(), parts.port))
{
    OptionsPage *options = m.main.optionsPage();
    m_remote->setPin(options->remotePin());
    m_remote->setActive(options->remoteActive());
    connect(
        options, &OptionsPage::remotePinChanged, this, [this](const QString &pin) { m_remote->setPin(pin); });
    connect(options, &OptionsPage::remoteActiveChanged, this, &RemoteCommands::activeChanged);
    connect(&m.session, &SessionController::sessionStarted, this, [this] { m_sessionUp = true; });
    connect(&m.session, &SessionController::sessionEnded, this, [this] { m_sessionUp = false; });
    // Captions are taken in row order from the window's list, so an index chosen on the remote
    // names the same row that selectChannel() later reads.
    connect(&m.session, &SessionController::channelListBuilt, this, [this] {
        QStringList captions;
        const QListWidget *list = m.main.channelList();
        for (int i = 0; i < list->count(); ++i)
            captions.append(list->item(i)->text());
        m_remote->listBuilt(captions);
    });
    // The "PIN" label opens the forum's help on the remote control.
    if (auto *pinLabel = options->findChild<QLabel *>(QStringLiteral("remotePinLabel"))) {
        pinLabel->setCursor(Qt::PointingHandCursor);
        pinLabel->installEventFilter(this);
    }
    connect(m_remote.get(), &RemoteControl::commandChosen, this, &RemoteCommands::run);
    connect(m_remote.get(), &RemoteControl::channelChosen, this, &RemoteCommands::selectChannel);
}

RemoteCommands::~RemoteCommands() = default;

bool RemoteCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Only a button release on the label counts, and it is consumed even when no help page opens.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == u"remotePinLabel") {
        // There is no Portuguese help page.
        if (!Catalogue::current() || Catalogue::current()->language() != u"Portuguese")
            QDesktopServices::openUrl(QUrl(kRemoteHelp));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void RemoteCommands::activeChanged(bool active)
{
    m_remote->setActive(active);
    // The check box's change runs the session's start-up steps again.
    if (m_sessionUp)
        QMetaObject::invokeMethod(&m.session, &SessionController::StartStuff, Qt::QueuedConnection);
}

void RemoteCommands::run(const QString &word)
{
    DiagnosticLog::write(QStringLiteral("remote-command"), word);
    ChannelSwitcher &s = m.switcher;
    PlayerController &p = m.player;
    // Unknown words do nothing. The four optional actions run only when their callback is set, and
    // starting a recording also needs a nonempty choice in the recording picker.
    if (word == u"volu")
        p.VolumeUp();
    else if (word == u"vold")
        p.VolumeDown();
    else if (word == u"chan")
        s.ChannelNext();
    else if (word == u"chap")
        s.ChannelPrevious();
    else if (word == u"mute")
        p.KTVMute();
    else if (word == u"flsc")
        m.main.toggleFullScreen();
    else if (word == u"mini" && minimize)
        minimize();
    else if (word == u"sdpc" && shutdown)
        shutdown();
    else if (word == u"recp" && startRecording && !m.main.recordingPicker()->currentText().isEmpty())
        startRecording();
    else if (word == u"recs" && stopRecording)
        stopRecording();
}

void RemoteCommands::selectChannel(int index)
{
    QListWidget *list = m.main.channelList();
    if (index < 0 || index >= list->count())
        return; // the list was rebuilt shorter since the request
    DiagnosticLog::write(
        QStringLiteral("remote-command"), QStringLiteral("channel ") + list->item(index)->text());
    // As a double click on the entry does.
    list->setCurrentRow(index);
    // The pickers are matched by the entry's caption, then the switcher changes channel as it does
    // for a click.
    m.main.selectInPickers(list->item(index)->text());
    m.switcher.ChangeChannelClick();
}
