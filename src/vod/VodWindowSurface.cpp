/*
 * Implements the title requests' surface on the running client by forwarding each call to the main
 * window, session, player or parental prompt held by reference in Parts. Questions and messages go
 * through plain-text message boxes, and the tray balloon falls back to an information box while no
 * balloon callback is set.
 */
#include "VodWindowSurface.h"

#include "account/ParentalPrompt.h"
#include "protocol/SessionController.h"
#include "tv/MainWindow.h"
#include "tv/OptionsPage.h"
#include "tv/PlayerController.h"
#include "vod/TitleBar.h"
#include "widgets/InfoBox.h"

VodWindowSurface::VodWindowSurface(Parts parts) : m(std::move(parts))
{
}

QString VodWindowSurface::bandwidth() const
{
    return m.session.GetBand();
}

QString VodWindowSurface::networkName() const
{
    // An unset callback gives an empty name instead of calling an empty std::function.
    return m.networkName ? m.networkName() : QString();
}

bool VodWindowSurface::externalPlayer() const
{
    return m.main.optionsPage()->externalPlayer();
}

bool VodWindowSurface::confirm(const QString &question)
{
    return PlainMessageBox(&m.main, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void VodWindowSurface::showInfo(const QString &englishText)
{
    InfoBox(&m.main, englishText);
}

void VodWindowSurface::showRefusal(const QString &text, int seconds)
{
    // The panel shows text as plain text; a known English refusal is translated there.
    m.main.showMessage(text, seconds);
}

void VodWindowSurface::showBalloon(const QString &englishText, int ms)
{
    if (balloon)
        balloon(englishText, ms);
    else
        InfoBox(&m.main, englishText);
}

void VodWindowSurface::logout()
{
    m.session.Logout();
}

bool VodWindowSurface::askParental()
{
    return m.prompt.askForChannel();
}

void VodWindowSurface::playContent(const QString &address, const QString &title)
{
    // Read once, so the same setting decides both how the player opens the address and whether the
    // window shows its Play controls.
    const bool external = externalPlayer();
    m.player.PlayContent(address, external, title, false, QString(), false);
    // The Play button over the video belongs to a title the window plays itself.
    if (!external)
        m.main.setTitleControlsShown(true);
}

void VodWindowSurface::refreshCredits()
{
    const std::optional<CreditsAnswer> credits = m.session.requestCredits();
    // Without an answer, the text "n/a temporarily" is shown in place of a balance.
    m.session.UpdateCredits(credits ? credits->balance : QStringLiteral("n/a temporarily"));
}

void VodWindowSurface::showTitleBar(const VodRequest::TitleInfo &info)
{
    m.main.titleBar()->showInfo(info);
}

void VodWindowSurface::hideTitleBar()
{
    m.main.titleBar()->hide();
}
