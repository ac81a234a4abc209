#include "ChannelSwitcher.h"

#include "app/AppState.h"
#include "app/AtomicFile.h"
#include "app/Delay.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "widgets/InfoBox.h"
#include "MainWindow.h"
#include "app/ModuleLoader.h"
#include "OptionsPage.h"
#include "protocol/SessionController.h"
#include "protocol/SessionState.h"
#include "account/ParentalControl.h"
#include "account/ParentalPrompt.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionAnswers.h"
#include "ChannelRequest.h"
#include "ClockSync.h"
#include "Playback.h"
#include "PlayerController.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QTimer>

namespace {
constexpr int kStartGuardMs = 2000;
constexpr int kStepGuardMs = 3000;
constexpr int kRejectionSeconds = 4;
} // namespace

ChannelSwitcher::ChannelSwitcher(Parts parts) : m(parts)
{
    m_startGuard.setSingleShot(true);
    m_startGuard.setInterval(kStartGuardMs);
    m_startGuard.start(); // no start in the first moments of a run
    m_stepGuard.setSingleShot(true);
    m_stepGuard.setInterval(kStepGuardMs);
}

ChannelSwitcher::~ChannelSwitcher() = default;

void ChannelSwitcher::ChangeChannelClick()
{
    // The catalogue entry opens the catalogue menu; it is no channel the server could start.
    if (const QListWidgetItem *current = m.main.channelList()->currentItem();
        current && ChannelList::isCatalogueEntry(current->text()))
        return;
    if (m_startGuard.isActive())
        return;
    m_startGuard.start();
    QListWidget *list = m.main.channelList();
    const QListWidgetItem *item = list->currentItem();
    if (m.session.loading || !item)
        return;
    const QString caption = item->text();
    m.main.selectInPickers(caption);
    if (m.parental.needsCode(caption) && !m.prompt.askForChannel())
        return;

    const QString band = m.sessionController.GetBand();
    const Command request = ChannelRequest::build(
        m.session.user, m.session.password, m.session.currentChannel, caption, band,
        m.main.optionsPage()->selectedProvider(), ChannelRequest::dayToken(QDate::currentDate()));
    // The list takes no second click while the server answers; disabling it
    // hands the keyboard focus on, so it is given back: arrows and Enter go
    // on driving the list, not the volume slider next to it.
    const bool listHadFocus = list->hasFocus();
    list->setEnabled(false);
    const CommandResult result = m.channel.send(m.session.serverBaseAddress, request);
    list->setEnabled(true);
    if (listHadFocus)
        list->setFocus(Qt::OtherFocusReason);
    if (!result.ok)
        return; // the user may simply try again

    const ChannelRequest::Answer answer =
        ChannelRequest::interpret(result.answer, ChannelRequest::qualityLabel(band));
    using Kind = ChannelRequest::Answer::Kind;
    switch (answer.kind) {
    case Kind::Play: {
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
        notify(QStringLiteral("You have been disconnected because someone else is using your account on "
                              "another computer..."));
        return;
    case Kind::ClockWrong:
        if (m.main.optionsPage()->syncDate()) {
            synchronizeClock(answer.shownText);
            return;
        }
        [[fallthrough]];
    case Kind::Rejection:
    case Kind::UpdateRequired:
        m.session.oneDayPrice = answer.oneDayPrice;
        m.main.showMessage(answer.shownText, kRejectionSeconds);
        // Someone watching in their own player may not see the window.
        if (m.main.optionsPage()->externalPlayer() && trayBalloon)
            trayBalloon(answer.shownText);
        return;
    }
}

void ChannelSwitcher::startSelected(int index)
{
    if (index < 0)
        return;
    m.main.channelList()->setCurrentRow(index);
    ChangeChannelClick();
}

// Stepping does not ask for the neighbours' addresses ahead of time: the
// channel request is the server's access check, its channel becomes the
// "current channel" the next request reports, the server counts it as a
// channel change, and a refusal can sign the account out or offer a paid day.
// Only a start the user asked for sends it.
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

void ChannelSwitcher::PlayContent(const QString &address, const QString &title, bool live, const QString &label)
{
    m.player.PlayContent(address, m.main.optionsPage()->externalPlayer(), title, live, label, false);
}

void ChannelSwitcher::synchronizeClock(const QString &rejection)
{
    // The time service answers on the central server's host.
    const CommandResult time = m.channel.send(m.session.serverBaseAddress, Command(QStringLiteral("tmr")));
    if (!time.ok)
        return;
    QString message = GetLang(rejection);
    const std::optional<QDateTime> now = ClockSync::parse(time.answer);
    QString error = QStringLiteral("the time service's answer is not a time");
    if (now && m.clock && m.clock->setLocalTime(*now, &error))
        message = GetLang(ClockSync::kSynchronized);
    else
        DiagnosticLog::write(QStringLiteral("clock"), QStringLiteral("not set: ") + error);
    PlainMessageBox(&m.main, message);
}

void ChannelSwitcher::oneDayOffer(const QString &messageText)
{
    if (!messageText.contains(u'?')) {
        if (showSubscriptions)
            showSubscriptions();
        return;
    }
    const QString question = GetLang(QStringLiteral("Subscribe to this channel for one day? Credits required:"))
                             + u' ' + m.session.oneDayPrice + QStringLiteral(". ")
                             + GetLang(QStringLiteral("Note that you can also subscribe for a longer period by "
                                                      "choosing Account - Subscriptions..."));
    if (PlainMessageBox(&m.main, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    const QString user = m.session.user;
    const QString password = m.session.password;
    const QListWidgetItem *item = m.main.channelList()->currentItem();
    const QString caption = item ? item->text() : QString();

    const std::optional<CreditsAnswer> before = m.sessionController.requestCredits();
    if (!before) {
        InfoBox(&m.main, QStringLiteral("communication error..."));
        return;
    }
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
        m.session.serverBaseAddress, Command(QStringLiteral("sbac"), u'^')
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
    Delay(1000);
    const std::optional<CreditsAnswer> after = m.sessionController.requestCredits();
    m.sessionController.UpdateCredits(after ? after->balance : QStringLiteral("n/a temporarily"));
    PlainMessageBox(&m.main, bought.answer);
}

void ChannelSwitcher::notify(const QString &englishText)
{
    if (trayBalloon)
        trayBalloon(englishText);
    else
        InfoBox(&m.login, englishText);
}

void ChannelSwitcher::stopPlayback()
{
    m.player.stopPlayback();
}
