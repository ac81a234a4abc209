/*
 * Implements PhoneSurface on the real windows. Box reads and writes go straight to PhonePage, and
 * dialogs open over the main window. Logout and balance updates go through SessionController, and
 * tones play through an optional player that the surface owns. Parts is moved in whole, so page,
 * main window, session and status window must outlive the surface.
 */
#include "PhoneWindowSurface.h"

#include "PhonePage.h"
#include "app/Catalogue.h"
#include "app/StatusWindow.h"
#include "protocol/SessionController.h"
#include "tv/MainWindow.h"
#include "tv/WelcomeSound.h"
#include "widgets/InfoBox.h"

#include <QMessageBox>

PhoneWindowSurface::PhoneWindowSurface(Parts parts) : m(std::move(parts))
{
}

PhoneWindowSurface::~PhoneWindowSurface() = default;

QString PhoneWindowSurface::number() const
{
    return m.page.number();
}

void PhoneWindowSurface::setNumber(const QString &number)
{
    m.page.setNumber(number);
}

void PhoneWindowSurface::setStatus(const QString &text)
{
    m.page.setStatus(text);
}

QString PhoneWindowSurface::status() const
{
    return m.page.status();
}

void PhoneWindowSurface::setDestination(const QString &text)
{
    m.page.setDestination(text);
}

void PhoneWindowSurface::setRate(const QString &text)
{
    m.page.setRate(text);
}

void PhoneWindowSurface::setClock(const QString &text)
{
    m.page.setClock(text);
}

void PhoneWindowSurface::setDevices(
    const QStringList &microphones, int microphone, const QStringList &speakers, int speaker)
{
    m.page.setDevices(microphones, microphone, speakers, speaker);
}

int PhoneWindowSurface::microphoneIndex() const
{
    return m.page.microphoneIndex();
}

int PhoneWindowSurface::speakerIndex() const
{
    return m.page.speakerIndex();
}

void PhoneWindowSurface::setVolumePositions(int speaker, int microphone)
{
    m.page.setVolumePositions(speaker, microphone);
}

void PhoneWindowSurface::showInfo(const QString &englishText)
{
    InfoBox(&m.main, englishText);
}

void PhoneWindowSurface::showWarning(const QString &title, const QString &englishText)
{
    // Only the text goes through GetLang; the title is shown as given. Plain-text format keeps any
    // markup-like characters from being rendered. exec blocks until the box is closed.
    QMessageBox box(QMessageBox::Warning, title, GetLang(englishText), QMessageBox::Ok, &m.main);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void PhoneWindowSurface::showPlain(const QString &text)
{
    PlainMessageBox(&m.main, text, QMessageBox::Ok, QMessageBox::NoIcon);
}

void PhoneWindowSurface::showCommunicationError()
{
    // The main window stays: hiding it would leave the user with no window at all.
    m.status.showFor(QStringLiteral("communication error..."), kCommunicationErrorMs);
}

void PhoneWindowSurface::accountInUse()
{
    // The session is logged out before the user is told, so the message never appears over a
    // still-active account.
    m.session.Logout();
    const QString text = QStringLiteral(
        "You have been disconnected because someone else is using your account on another computer...");
    // The balloon callback is optional; without it the same text appears in an info box over the
    // main window.
    if (m.balloon)
        m.balloon(text, kBalloonMs);
    else
        InfoBox(&m.main, text);
}

void PhoneWindowSurface::updateCredits(const QString &balance)
{
    m.session.UpdateCredits(balance);
}

void PhoneWindowSurface::playTone(const QString &file)
{
    // Without a player, tones are silently skipped. The file name is appended to dataFolder with
    // no separator added, so dataFolder must end in one.
    if (m.tones)
        m.tones->play(m.dataFolder + file);
}

void PhoneWindowSurface::stopTone()
{
    if (m.tones)
        m.tones->stop();
}
