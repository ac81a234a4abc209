/*
 * Turns a chosen catalogue title into a request and an action. run sends "vode" (ask) or "voda"
 * (buy), reads the answer with VodRequest::interpret, and then plays the address, asks to confirm
 * a price and repeats the request as a purchase, or reports the refusal through VodSurface. On
 * education networks it also fetches the title information for the strip. The title is kept in
 * m_stripTitle, so rate grades that title and redraws the strip from fresh information. Each
 * channel send is used as soon as it returns, so these steps run one after another inside the
 * caller.
 */
#include "VodController.h"

#include "VodRequest.h"
#include "VodSurface.h"
#include "account/ParentalControl.h"
#include "app/Catalogue.h"
#include "app/Delay.h"
#include "app/DiagnosticLog.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

VodController::VodController(Parts parts) : m(std::move(parts))
{
}

void VodController::request(const QString &title, bool adult)
{
    // A title is always first asked for, never bought straight away.
    run(title, false, adult);
}

void VodController::run(const QString &title, bool buy, bool adult)
{
    const CommandResult result = m.channel.send(m.session.serverBaseAddress,
        VodRequest::build(
            buy, m.session.user, m.session.password, m.session.currentChannel, title, m.surface.bandwidth()));
    VodRequest::Answer answer = VodRequest::interpret(result.ok, result.answer);
    using Kind = VodRequest::Answer::Kind;
    // Suppose "vode" is answered with "@5". The user confirms, and run is called again as "voda".
    // If that answer is "@5" again, it becomes a refusal with the unavailable text instead of a
    // second question.
    if (buy && answer.kind == Kind::Buy) {
        // A purchase answered with a price again would ask forever.
        answer.kind = Kind::Refusal;
        answer.text = VodRequest::kUnavailable;
    }
    switch (answer.kind) {
    case Kind::Play: {
        m.session.currentChannel = title;
        // Only adult titles, and only while parental control is active, ask for the parental
        // check; a refused check ends the request without playing.
        if (adult && m.parental.active() && !m.surface.askParental())
            return;
        if (!VodRequest::isEduNetwork(m.surface.networkName())) {
            m.surface.playContent(answer.address, title);
            m.surface.hideTitleBar();
            return;
        }
        // The information is fetched before playback starts, so the strip is shown at once with
        // values for this title.
        const VodRequest::TitleInfo info = titleInfo(title);
        m.surface.playContent(answer.address, title);
        m.surface.showTitleBar(info);
        return;
    }
    case Kind::Buy: {
        const QString question = answer.price + u' ' + GetLang(VodRequest::kCreditsQuestion);
        if (!m.surface.confirm(question))
            return;
        // The purchase goes through run, so its answer is handled like any other: it plays, or it
        // is refused or reported.
        run(title, true, adult);
        // The injected pause is used when one is given; otherwise Delay waits the 1000 ms before
        // the balance is asked for.
        if (m.pause)
            m.pause(kPurchasePauseMs);
        else
            Delay(kPurchasePauseMs);
        m.surface.refreshCredits();
        return;
    }
    case Kind::InsufficientCredits:
        m.surface.showInfo(VodRequest::kInsufficientMessage);
        return;
    case Kind::AccessDenied:
        m.surface.logout();
        m.surface.showBalloon(VodRequest::kDisconnected, kDisconnectBalloonMs);
        return;
    case Kind::Refusal:
        DiagnosticLog::write(QStringLiteral("vod-refused"), title + QStringLiteral(": ") + answer.text);
        m.surface.showRefusal(answer.text, kRefusalSeconds);
        // Someone watching in their own player may not see the window.
        if (m.surface.externalPlayer())
            m.surface.showBalloon(answer.text, kRefusalBalloonMs);
        return;
    }
}

VodRequest::TitleInfo VodController::titleInfo(const QString &title)
{
    // The strip keeps its title: a grade given later rates this title, whatever plays by then.
    m_stripTitle = title;
    const CommandResult info = m.channel.send(
        m.session.serverBaseAddress, VodRequest::titleInfo(m.session.user, m.session.password, title));
    return VodRequest::readTitleInfo(info.ok, info.answer);
}

void VodController::rate(const QString &grade)
{
    // An empty grade means no item is chosen in the grade box; nothing is sent.
    if (grade.isEmpty()) {
        m.surface.showInfo(QStringLiteral("Please select a grade..."));
        return;
    }
    // Until a title has been played with the strip, there is no title to rate, and the grade is
    // dropped without a message.
    if (m_stripTitle.isEmpty())
        return;
    // The answer says nothing the strip needs; the title information that follows does.
    m.channel.send(m.session.serverBaseAddress,
        VodRequest::rating(m.session.user, m.session.password, m_stripTitle, grade));
    m.surface.showTitleBar(titleInfo(m_stripTitle));
}
