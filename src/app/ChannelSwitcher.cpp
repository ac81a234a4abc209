/*
 * Drives channel changes and playback for the main window. ChangeChannelClick builds a channel
 * request from the selected caption and the login fields, sends it through CommandChannel and acts
 * on the interpreted answer: play through PlayContent, sign out, set the clock, or show a refusal.
 * PlayContent either writes an ".asx" playlist for the desktop's player, or loads the player
 * module on first use and plays the stream address there. streamBroke reopens a live stream that
 * had shown a frame. Volume, pause and seek go through the session's volume state and the player
 * when it exists, and two single-shot timers throttle starts and steps.
 */
#include "ChannelSwitcher.h"

#include "AppState.h"
#include "AtomicFile.h"
#include "Delay.h"
#include "Catalogue.h"
#include "DiagnosticLog.h"
#include "InfoBox.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "ModuleLoader.h"
#include "OptionsPage.h"
#include "SessionController.h"
#include "SessionState.h"
#include "account/ParentalControl.h"
#include "account/ParentalPrompt.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionAnswers.h"
#include "tv/ChannelRequest.h"
#include "tv/ClockSync.h"
#include "tv/Playback.h"
#include "tv/PlayerView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QTimer>

namespace {
// A start is refused for 2 s after the previous accepted click, and a next or previous step for 3
// s after the previous step.
constexpr int kStartGuardMs = 2000;
constexpr int kStepGuardMs = 3000;
constexpr int kRejectionSeconds = 4;
// How many seconds the top message stays up, for refusals and for stream failures.
constexpr int kFailureSeconds = 10;
constexpr int kMaxReconnects = 5;
constexpr int kReconnectDelayMs = 1000;
} // namespace

ChannelSwitcher::ChannelSwitcher(Parts parts) : m(parts)
{
    m_startGuard.setSingleShot(true);
    m_startGuard.setInterval(kStartGuardMs);
    // Started at construction, so any ChangeChannelClick in the first two seconds of a run is
    // ignored.
    m_startGuard.start(); // no start in the first moments of a run
    m_stepGuard.setSingleShot(true);
    m_stepGuard.setInterval(kStepGuardMs);
}

ChannelSwitcher::~ChannelSwitcher() = default;

void ChannelSwitcher::ChangeChannelClick()
{
    if (m_startGuard.isActive())
        return;
    // Restarted on every click that passes the guard, even one that then goes nowhere (loading, no
    // item, parental refusal), so a double click sends at most one request.
    m_startGuard.start();
    QListWidget *list = m.main.channelList();
    const QListWidgetItem *item = list->currentItem();
    if (m.session.loading || !item)
        return;
    const QString caption = item->text();
    m.main.selectInPickers(caption);
    // While parental control is active, a caption containing "XXX" needs the parental prompt's
    // consent; a refusal ends the click.
    if (caption.contains(QStringLiteral("XXX")) && m.parental.active() && !m.prompt.askForChannel())
        return;

    const QString band = m.sessionController.GetBand();
    const Command request = ChannelRequest::build(
        m.login.userField()->text(), m.login.passwordField()->text(), m.session.currentChannel, caption, band,
        m.main.optionsPage()->selectedProvider(), ChannelRequest::dayToken(QDate::currentDate()));
    // The list is disabled while send() runs, so the selection cannot change under the request.
    list->setEnabled(false);
    const CommandResult result = m.channel.send(m.app.serverBaseAddress, request);
    list->setEnabled(true);
    if (!result.ok)
        return; // the user may simply try again

    const ChannelRequest::Answer answer =
        ChannelRequest::interpret(result.answer, ChannelRequest::qualityLabel(band));
    using Kind = ChannelRequest::Answer::Kind;
    switch (answer.kind) {
    case Kind::Play: {
        // A trailing "*" is dropped from the stored channel name, e.g. "News*" becomes "News", and
        // the session's quality override is cleared before play starts.
        QString name = caption;
        if (name.endsWith(u'*'))
            name.chop(1);
        m.session.qualityOverride.clear();
        m.session.currentChannel = name;
        PlayContent(answer.address, name, true, answer.label);
        return;
    }
    case Kind::AccessDenied:
        // The account is in use elsewhere: this client signs out.
        stopPlayback();
        m.sessionController.Logout();
        InfoBox(&m.login, QStringLiteral("You have been disconnected because someone else is using your account on "
                                         "another computer..."));
        return;
    // With date sync on in the options the clock is set from the time service; otherwise the
    // answer falls through and is shown like a refusal.
    case Kind::ClockWrong:
        if (m.main.optionsPage()->syncDate()) {
            synchronizeClock(answer.shownText);
            return;
        }
        [[fallthrough]];
    case Kind::Rejection:
    case Kind::UpdateRequired:
        // The price is kept so that a later click on the message, handled by oneDayOffer, can
        // quote it.
        m.session.oneDayPrice = answer.oneDayPrice;
        m.main.showMessage(answer.shownText, kRejectionSeconds);
        return;
    }
}

void ChannelSwitcher::startSelected(int index)
{
    // A negative index starts nothing.
    if (index < 0)
        return;
    m.main.channelList()->setCurrentRow(index);
    // The row is selected before ChangeChannelClick, so a step within 2 s of the last start moves
    // the selection but starts no channel.
    ChangeChannelClick();
}

void ChannelSwitcher::ChannelNext()
{
    if (m_stepGuard.isActive())
        return;
    m_stepGuard.start();
    const QListWidget *list = m.main.channelList();
    startSelected(ChannelRequest::nextIndex(list->currentRow(), m.session.channels.captions(), m.parental.active()));
}

void ChannelSwitcher::ChannelPrevious()
{
    if (m_stepGuard.isActive())
        return;
    m_stepGuard.start();
    const QListWidget *list = m.main.channelList();
    startSelected(
        ChannelRequest::previousIndex(list->currentRow(), m.session.channels.captions(), m.parental.active()));
}

PlayerView *ChannelSwitcher::ensurePlayer()
{
    // Created once from "ktvmedia.so" in the module folder through its "ktvCreatePlayerView"
    // factory and then reused; a failure is logged and returns null, and the next PlayContent
    // tries again.
    if (m_player)
        return m_player.get();
    QString error;
    m_player = createFromModule<PlayerView, QWidget *>(moduleFolder() + QStringLiteral("ktvmedia.so"),
                                                       "ktvCreatePlayerView", &error, m.main.videoPanel());
    if (!m_player) {
        DiagnosticLog::write(QStringLiteral("play"), QStringLiteral("no player: ") + error);
        return nullptr;
    }
    m.main.setVideoWidget(m_player->widget());
    // The first frame marks the stream as showing pictures, resets the reconnect count and logs
    // the time since the zap timer started.
    m_player->onFirstFrame = [this] {
        m_frameSeen = true;
        m_reconnects = 0;
        DiagnosticLog::write(QStringLiteral("first-frame"),
                             QStringLiteral("%1 after %2 ms").arg(m_playing).arg(m_zap.elapsed()));
    };
    m_player->onFailed = [this](const QString &why) { streamBroke(why); };
    // An ended stream counts as broken only when live; a non-live title that ends shows no
    // message.
    m_player->onEnded = [this] {
        if (m_live)
            streamBroke(QStringLiteral("the live stream ended"));
    };
    return m_player.get();
}

void ChannelSwitcher::streamBroke(const QString &why)
{
    DiagnosticLog::write(QStringLiteral("play-failed"), m_playing + QStringLiteral(": ") + why);
    // A live stream that played and broke is opened again, as its address asks
    // ("WMReconnect=-1"); one that never played is reported.
    if (m_live && m_frameSeen && m_reconnects < kMaxReconnects && m_player) {
        ++m_reconnects;
        m_frameSeen = false;
        DiagnosticLog::write(QStringLiteral("reconnect"), QStringLiteral("%1 (%2)").arg(m_url).arg(m_reconnects));
        // The URL captured at the break is compared when the timer fires: if PlayContent has since
        // set another m_url, or the player is gone, nothing reopens.
        QTimer::singleShot(kReconnectDelayMs, this, [this, url = m_url] {
            if (m_player && url == m_url) {
                m_zap.start();
                m_player->play(m_url, m_cacheSeconds);
            }
        });
        return;
    }
    if (m_player)
        m_player->stop();
    m.main.showMessage(QStringLiteral("communication error..."), kFailureSeconds);
}

void ChannelSwitcher::PlayContent(const QString &address, const QString &title, bool live, const QString &label)
{
    Q_EMIT contentStarted(title, live);
    // The external path returns before m_busy and the player fields, and it builds the address
    // with live false and zero rendering mode and buffer.
    if (m.main.optionsPage()->externalPlayer()) {
        // The desktop's player for ".asx" files plays it.
        const QString file = m.app.dataFolder + QStringLiteral("external.asx");
        const QString url = Playback::streamAddress(address, title, false, 0, 0);
        if (AtomicFile::write(file, Playback::asxPlaylist(title, url, Playback::kHomePage, Playback::kCopyright)))
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        DiagnosticLog::write(QStringLiteral("play"), QStringLiteral("external ") + url);
        return;
    }
    // m_busy spans the whole start, including the requests below; a call made while it is set is
    // dropped.
    if (m_busy)
        return; // a start is under way
    m_busy = true;
    m_zap.start();
    m_playing = address;
    DiagnosticLog::write(QStringLiteral("play"), address + QStringLiteral(" (") + title + u')');
    // The video is brought in front of the advertisement before the stream opens.
    m.main.setAdvertisementInFront(false);
    if (PlayerView *player = ensurePlayer()) {
        player->setVolume(m.session.volume.playerPercent());
        // The option's seconds go to Playback::GetBuffer as text, and the result is used as
        // milliseconds; the player takes seconds, e.g. 3000 gives 3.0.
        const int bufferMs = Playback::GetBuffer(QString::number(m.main.optionsPage()->bufferSeconds()));
        const QString url =
            Playback::streamAddress(address, title, live, m.main.optionsPage()->renderingMode(), bufferMs);
        DiagnosticLog::write(QStringLiteral("play"), url);
        // streamBroke and isPlaying read these fields; each start resets them, so a new stream
        // begins with no frame seen, no reconnects, not paused and not stopped.
        m_url = url;
        m_live = live;
        m_cacheSeconds = bufferMs / 1000.0;
        m_frameSeen = false;
        m_reconnects = 0;
        m_paused = false;
        m_stopped = false;
        player->play(url, m_cacheSeconds);
        // The label picks the wait message; any other non-empty label shows none.
        if (label == u"HD")
            m.main.showMessage(QStringLiteral("watching in high definition (please wait)"), 8);
        else if (label == u"SD")
            m.main.showMessage(QStringLiteral("watching in standard definition (please wait)"), 8);
        else if (label == u"LD")
            m.main.showMessage(QStringLiteral("watching in low definition (please wait)"), 8);
        else if (label.isEmpty())
            m.main.showMessage(QStringLiteral("please wait a few moments..."), 8);
        // The comment count of the title; "-1" when it cannot be had.
        const CommandResult comments = m.channel.send(
            m.app.serverBaseAddress,
            Command(QStringLiteral("cmtc")).credentials(m.login.userField()->text(), m.login.passwordField()->text())
                .arg(title));
        // A failed request or an answer of "-1" shows the title with no count.
        const QString count = comments.ok ? comments.answer.trimmed() : QStringLiteral("-1");
        m.main.setNowWatching(title, count == u"-1" ? QString() : count);
    }
    m_busy = false;
}

void ChannelSwitcher::synchronizeClock(const QString &rejection)
{
    // The time service answers on the central server's host.
    const CommandResult time = m.channel.send(m.app.serverBaseAddress, Command(QStringLiteral("tmr")));
    // When the time request fails, nothing is shown, not even the rejection.
    if (!time.ok)
        return;
    QString message = GetLang(rejection);
    const std::optional<QDateTime> now = ClockSync::parse(time.answer);
    QString error = QStringLiteral("the time service's answer is not a time");
    // The clock is set only when the answer parses, Parts holds a SystemClock and setLocalTime
    // succeeds; otherwise the error is logged and the translated rejection is shown.
    if (now && m.clock && m.clock->setLocalTime(*now, &error))
        message = GetLang(ClockSync::kSynchronized);
    else
        DiagnosticLog::write(QStringLiteral("clock"), QStringLiteral("not set: ") + error);
    QMessageBox::information(&m.main, QApplication::applicationName(), message);
}

void ChannelSwitcher::oneDayOffer(const QString &messageText)
{
    // A message without "?" opens the subscriptions window instead, when that callback is set.
    if (!messageText.contains(u'?')) {
        if (showSubscriptions)
            showSubscriptions();
        return;
    }
    // The question quotes the oneDayPrice stored at the last refusal.
    const QString question = GetLang(QStringLiteral("Subscribe to this channel for one day? Credits required:"))
                             + u' ' + m.session.oneDayPrice + QStringLiteral(". ")
                             + GetLang(QStringLiteral("Note that you can also subscribe for a longer period by "
                                                      "choosing Account - Subscriptions..."));
    if (QMessageBox::information(&m.main, QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    const QString user = m.login.userField()->text();
    const QString password = m.login.passwordField()->text();
    // Each credits check also refreshes the channel list and its thumbnails when the answer
    // carries one; it yields nothing when the request fails.
    auto credits = [&]() -> std::optional<CreditsAnswer> {
        const CommandResult r =
            m.channel.send(m.app.serverBaseAddress, Command(QStringLiteral("crds")).credentials(user, password));
        if (!r.ok)
            return std::nullopt;
        const CreditsAnswer answer = CreditsAnswer::parse(r.answer);
        if (answer.hasChannelList) {
            m.session.channels.UpdateChannels(answer.channelList);
            m.main.showChannels(m.session.channels, m.app.dataFolder + QStringLiteral("thumbs/"));
        }
        return answer;
    };
    const QListWidgetItem *item = m.main.channelList()->currentItem();
    const QString caption = item ? item->text() : QString();

    const std::optional<CreditsAnswer> before = credits();
    if (!before) {
        InfoBox(&m.main, QStringLiteral("communication error..."));
        return;
    }
    // Price and balance must both parse as integers; e.g. price "5" with balance "3" stops at the
    // insufficient-credits box, while balance "7" goes on to buy.
    bool priceOk = false, balanceOk = false;
    const int price = m.session.oneDayPrice.toInt(&priceOk);
    const int balance = before->balance.toInt(&balanceOk);
    if (!priceOk || !balanceOk) {
        InfoBox(&m.main, QStringLiteral("Please try again later..."));
        return;
    }
    if (balance < price) {
        InfoBox(&m.main, QStringLiteral("You don't have sufficient credits..."));
        return;
    }
    // The caption exactly as shown, its "*" included; spaces stay spaces here.
    const CommandResult bought = m.channel.send(
        m.app.serverBaseAddress, Command(QStringLiteral("sbac"), u'^')
                                     .arg(user)
                                     .secret(password)
                                     .arg(QStringLiteral("4"))
                                     .arg(QStringLiteral("1"))
                                     .arg(caption)
                                     .arg(QString()));
    if (!bought.ok) {
        InfoBox(&m.main, QStringLiteral("communication error..."));
        return;
    }
    // The balance is read again one second after the purchase; if that read fails, the credits
    // display shows "n/a temporarily". The server's purchase answer is shown as it came.
    Delay(1000);
    const std::optional<CreditsAnswer> after = credits();
    m.sessionController.UpdateCredits(after ? after->balance : QStringLiteral("n/a temporarily"));
    QMessageBox::information(&m.main, QApplication::applicationName(), bought.answer);
}

void ChannelSwitcher::applyVolume()
{
    m.main.setVolumePosition(m.session.volume.position());
    m.main.setMuted(m.session.volume.muted());
    DiagnosticLog::write(QStringLiteral("volume"), QStringLiteral("%1%2").arg(m.session.volume.playerPercent())
                                                       .arg(m.session.volume.muted() ? QStringLiteral(" muted") : QString()));
    if (m_player)
        m_player->setVolume(m.session.volume.playerPercent());
}

void ChannelSwitcher::setVolumePosition(int position)
{
    // An unchanged position is ignored only while unmuted; while muted it still goes to
    // setPosition.
    if (position == m.session.volume.position() && !m.session.volume.muted())
        return;
    m.session.volume.setPosition(position);
    applyVolume();
}

void ChannelSwitcher::VolumeUp()
{
    m.session.volume.VolumeUp();
    applyVolume();
}

void ChannelSwitcher::VolumeDown()
{
    m.session.volume.VolumeDown();
    applyVolume();
}

void ChannelSwitcher::togglePause()
{
    if (!m_player)
        return;
    // The flag toggles here and is cleared by every PlayContent start.
    m_paused = !m_paused;
    m_player->setPaused(m_paused);
    DiagnosticLog::write(QStringLiteral("pause"), m_paused ? QStringLiteral("on") : QStringLiteral("off"));
}

void ChannelSwitcher::seek(double seconds)
{
    if (m_player)
        m_player->seekRelative(seconds);
    DiagnosticLog::write(QStringLiteral("seek"), QString::number(seconds));
}

void ChannelSwitcher::KTVMute()
{
    m.session.volume.KTVMute();
    applyVolume();
}

void ChannelSwitcher::stopPlayback()
{
    // Set even when there is no player, so isPlaying stays false until the next PlayContent clears
    // it.
    m_stopped = true;
    if (m_player)
        m_player->stop();
}
