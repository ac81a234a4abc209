/*
 * Serves the main window's Go Live page. refresh asks the central server for the live list and
 * passes its lines to showList; watch turns one line into a publishing point and plays it. Only
 * lines naming a broadcaster are acted on.
 */
#include "GoLiveDirectory.h"

#include "GoLiveRequest.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

namespace {
const QString kCommunicationError = QStringLiteral("Communication error...");
} // namespace

GoLiveDirectory::GoLiveDirectory(Parts parts) : m(std::move(parts)) {}

void GoLiveDirectory::refresh()
{
    const CommandResult list = m.channel.send(m.session.serverBaseAddress, GoLiveRequest::liveList());
    if (!list.ok) {
        m.showInfo(kCommunicationError);
        return;
    }
    m.showList(GoLiveRequest::lines(list.answer));
}

void GoLiveDirectory::watch(const QString &line)
{
    if (!GoLiveRequest::isBroadcaster(line))
        return;
    const QString base = m.session.serverBaseAddress;
    // The publishing server is asked for and the viewer registered with "psco" before anything
    // plays. Either failure stops here, and m_address keeps its previous value.
    const CommandResult push = m.channel.send(base, GoLiveRequest::publishingServer());
    if (!push.ok || push.answer.trimmed().isEmpty()) {
        m.showInfo(kCommunicationError);
        return;
    }
    const CommandResult registered = m.channel.send(base, GoLiveRequest::viewerRegistration(m.session.user, line));
    if (!registered.ok) {
        m.showInfo(kCommunicationError);
        return;
    }
    // The raw answer is passed on; pushBase trims it and adds the scheme.
    m_address = GoLiveRequest::publishingPoint(push.answer, base, line);
    m.play(m_address, QStringLiteral("golive") + line);
    // After the player has started: starting a stream selects its title in the pickers.
    if (m.selectGoLiveEntry)
        m.selectGoLiveEntry();
}

void GoLiveDirectory::comment(const QString &line)
{
    if (GoLiveRequest::isBroadcaster(line) && m.openComments)
        m.openComments(QStringLiteral("golive") + line);
}
