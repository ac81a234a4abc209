/*
 * Answers the Go Live text commands. The first four characters pick the command and the rest is
 * its argument, usually a user name. Commands that act for a user first pass signedIn, which asks
 * the Store for the account and its session. They then call PublishingPoints for the live state
 * (permission, push start, keep-alive, end, the live list) and GoLiveStore for broadcasts and
 * their viewers. "push" and "psls" are matched as the whole text and need no session. Any other
 * text gets no answer from here.
 */
#include "GoLiveCommands.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "GoLiveStore.h"
#include "PublishingPoints.h"
#include "Store.h"

namespace devsrv {

namespace {

// Puts CRLF between items and none after the last, so {"a", "b"} gives "a\r\nb" and an empty list
// gives "".
std::string lines(const std::vector<std::string> &items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "\r\n" : "") + items[i];
    return out;
}

} // namespace

GoLiveCommands::GoLiveCommands(
    Store &store, GoLiveStore &goLive, PublishingPoints &points, std::string pushServer)
    : m_store(store), m_goLive(goLive), m_points(points), m_pushServer(std::move(pushServer))
{
}

// An empty name is refused before any lookup. The session must be open, and it must have been
// opened from the same remote address as this request.
bool GoLiveCommands::signedIn(const std::string &user, const RequestInfo &info)
{
    if (user.empty() || !m_store.account(user))
        return false;
    const auto session = m_store.session(user);
    return session && session->open && session->address == info.remoteAddress;
}

std::optional<Answer> GoLiveCommands::handle(const std::string &text, const RequestInfo &info)
{
    Answer a;
    // Texts shorter than four characters become the whole code. For "golvbob" the code is "golv"
    // and rest is "bob".
    a.code = text.substr(0, 4);
    a.logText = text;
    const std::string rest = text.size() > 4 ? text.substr(4) : std::string();

    // These two are compared whole, so "pushx" reaches none of the branches and gets no answer.
    if (text == "push") {
        a.body = m_pushServer;
    } else if (text == "psls") {
        const auto live = m_points.listed(info.now);
        // An empty list gets the fixed text the client compares byte for byte, not an empty body.
        a.body = live.empty() ? kNoLiveTransmissions : lines(live);
    } else if (a.code == "golv") {
        // The sign-in check comes before the rights check, so a stranger gets kDenied and never
        // learns whether the account may broadcast.
        if (!signedIn(rest, info))
            a.body = kDenied;
        else if (!m_goLive.mayBroadcast(rest))
            a.body = kGoLiveNotIncluded;
        else {
            m_points.permit(rest);
            a.body = "ok";
        }
    } else if (a.code == "phst") {
        // Whatever startBroadcast returns becomes the body unchanged.
        a.body = signedIn(rest, info) ? m_points.startBroadcast(rest, info.now) : kDenied;
    } else if (a.code == "psal") {
        // The last "|" is used, so the user part may itself hold "|". For "bob|1" the user is
        // "bob" and the flag is "1". Without a bar the answer is kDenied, and the flag must be
        // exactly "0" or "1".
        const std::size_t bar = rest.rfind('|');
        const std::string user = rest.substr(0, bar);
        const std::string flag = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
        if (bar == std::string::npos || (flag != "0" && flag != "1") || !signedIn(user, info)) {
            a.body = kDenied;
        } else {
            m_points.keepAlive(user, flag == "1", info.now);
            a.body = m_points.viewsText(user);
        }
    } else if (a.code == "plis") {
        if (!signedIn(rest, info)) {
            a.body = kDenied;
        } else {
            // latest also finds an ended broadcast, so its viewers are still listed after "phcl".
            // A user who never broadcast gets an empty body.
            const auto broadcast = m_goLive.latest(rest);
            a.body = broadcast ? lines(m_goLive.viewers(broadcast->id)) : std::string();
        }
    } else if (a.code == "phcl") {
        if (!signedIn(rest, info)) {
            a.body = kDenied;
        } else {
            m_points.endBroadcast(rest, info.now);
            a.body = "ok";
        }
    } else if (a.code == "psco") {
        // The first "|" splits here, so the viewer part cannot hold "|" but the owner part can.
        // For "ann|bob" the viewer is "ann" and the owner is "bob". Only the viewer must be signed
        // in.
        const std::size_t bar = rest.find('|');
        const std::string viewer = rest.substr(0, bar);
        const std::string owner = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
        if (bar == std::string::npos || !signedIn(viewer, info)) {
            a.body = kDenied;
        } else if (!m_points.pushing(owner)) {
            a.body = kNoLiveTransmissions;
        } else {
            const auto broadcast = m_goLive.running(owner);
            // The view is stored only when GoLiveStore has a running broadcast for the owner, yet
            // the answer is "ok" either way once the owner is pushing.
            if (broadcast)
                m_goLive.addView(broadcast->id, viewer, info.now);
            a.body = "ok";
        }
    } else {
        // An unknown code gets no Answer at all rather than an error text.
        return std::nullopt;
    }
    return a;
}

} // namespace devsrv
