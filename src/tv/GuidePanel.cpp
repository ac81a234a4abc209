/*
 * Drives the browser panel over the video for the programme guide and the now-on page. Each
 * command flips its own flag, loads an address built by GuidePages into the browser and brings the
 * advertisement panel to the front, or on the second call puts the video back. contentStarted
 * clears both flags, so the next command shows its page again.
 */
#include "GuidePanel.h"

#include "AdvertBrowser.h"
#include "MainWindow.h"
#include "protocol/ServerAddress.h"
#include "GuidePages.h"

#include <QListWidget>

GuidePanel::GuidePanel(Parts parts) : m(std::move(parts))
{
    connect(&m.main, &MainWindow::tvGuideChosen, this, &GuidePanel::viewTvGuide);
}

void GuidePanel::openInPanel(const QString &address)
{
    m_lastAddress = address;
    m.browser.openPage(address);
    if (m.stopAdvertisementTimer)
        m.stopAdvertisementTimer();
    // The browser's panel goes in front only after the page was asked for.
    m.main.setAdvertisementInFront(true);
}

void GuidePanel::viewTvGuide()
{
    // Without a re-run source the default choice is live with no weekday, so guideDate returns the
    // present.
    const RerunChoice rerun = m.rerunChoice ? m.rerunChoice() : RerunChoice{};
    const QString selected = m.main.selectedCaption();
    // A re-run's chosen channel wins over the list's selection; an empty one falls back to it.
    const QString channel = rerun.rerun && !rerun.channel.isEmpty() ? rerun.channel : selected;
    // Without a channel the click does nothing, and the toggle stays as it was.
    if (channel.isEmpty())
        return;
    m_guideShown = !m_guideShown;
    if (!m_guideShown) {
        m.main.setAdvertisementInFront(false);
        return;
    }
    // The injected clock can replace the system time; without it the system time is used.
    const QDateTime now = m.now ? m.now() : QDateTime::currentDateTime();
    const QDateTime date = GuidePages::guideDate(now, rerun.rerun, rerun.weekday, rerun.hour);
    openInPanel(GuidePages::guideAddress(m.serverBaseAddress(), channel, date, m.user()));
}

void GuidePanel::AcumlaKTV()
{
    m_nowOnShown = !m_nowOnShown;
    if (!m_nowOnShown) {
        m.main.setAdvertisementInFront(false);
        return;
    }
    if (m.clearAdvertisementShown)
        m.clearAdvertisementShown();
    QStringList captions;
    const QListWidget *list = m.main.channelList();
    for (int i = 0; i < list->count(); ++i)
        captions.append(list->item(i)->text());
    // The now-on page has a separate address while the Support tab is the current page.
    const bool support = m.main.currentPage() == MainWindow::Support;
    openInPanel(GuidePages::nowOnAddress(ServerAddress::onPort(m.serverBaseAddress(), ServerAddress::kMakerWebPort), support,
                                         m.main.advertPanel()->width(), GuidePages::nowOnChannels(captions)));
}

void GuidePanel::contentStarted()
{
    // Only the flags change; the panel in front is left as it is.
    m_guideShown = false;
    m_nowOnShown = false;
}
