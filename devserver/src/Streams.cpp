/*
 * Puts the stream server behind a build switch. With KTV_HAVE_DEVSTREAM, the methods forward to a
 * devstream::StreamServer that the constructor creates. Without it, they register nothing and
 * start nothing, and the class forms the same mms and http addresses itself. Paths are built by
 * the static helpers ("live/", "rerun/", "vod/") and are what both registration and address lookup
 * use. An outside address set for a path replaces the mms address for that path only; stop runs
 * from the destructor and acts only after a successful start.
 */
#include "Streams.h"

#ifdef KTV_HAVE_DEVSTREAM
#include "stream/StreamServer.h"
#endif

namespace devsrv {

Streams::Streams(std::string host, int port, std::string mediaDir, bool serve)
    : m_host(std::move(host)), m_port(port), m_mediaDir(std::move(mediaDir)), m_serve(serve)
{
#ifdef KTV_HAVE_DEVSTREAM
    // The server is created even when serving is off, so paths can still be registered and
    // addresses formed; start alone decides whether it listens.
    m_server.reset(new devstream::StreamServer(m_host, m_port, m_mediaDir));
#else
    // With no stream library there is nothing to start, so serving() stays false.
    m_serve = false;
#endif
}

// Defined here because the header sees StreamServer only as a declared name; without the library
// no server is ever created, so there is nothing to delete.
void Streams::ServerDeleter::operator()([[maybe_unused]] devstream::StreamServer *server) const
{
#ifdef KTV_HAVE_DEVSTREAM
    delete server;
#endif
}

Streams::~Streams()
{
    // Safe to call when start never ran or failed, since stop only stops a started server.
    stop();
}

std::string Streams::livePath(const std::string &slug)
{
    return "live/" + slug;
}

std::string Streams::rerunPath(const std::string &slug, int part)
{
    // Example: rerunPath("news", 2) gives "rerun/news_2.asf".
    return "rerun/" + slug + "_" + std::to_string(part) + ".asf";
}

std::string Streams::titlePath(const std::string &slug)
{
    return "vod/" + slug + ".asf";
}

void Streams::addLive([[maybe_unused]] const std::string &slug, [[maybe_unused]] const std::string &label)
{
#ifdef KTV_HAVE_DEVSTREAM
    m_server->addLiveChannel(livePath(slug), label);
#endif
}

void Streams::addPushFeed(
    [[maybe_unused]] const std::string &path, [[maybe_unused]] std::shared_ptr<devstream::PushFeed> feed)
{
#ifdef KTV_HAVE_DEVSTREAM
    m_server->addPushFeed(path, std::move(feed));
#endif
}

void Streams::addRerun([[maybe_unused]] const std::string &slug, [[maybe_unused]] int part,
    [[maybe_unused]] const std::string &label, [[maybe_unused]] int seconds)
{
#ifdef KTV_HAVE_DEVSTREAM
    m_server->addFile(rerunPath(slug, part), label, seconds);
#endif
}

void Streams::addTitle([[maybe_unused]] const std::string &slug, [[maybe_unused]] const std::string &label,
    [[maybe_unused]] int seconds)
{
#ifdef KTV_HAVE_DEVSTREAM
    m_server->addFile(titlePath(slug), label, seconds);
#endif
}

bool Streams::addTitleFile(
    [[maybe_unused]] const std::string &slug, [[maybe_unused]] const std::string &file, std::string &error)
{
#ifdef KTV_HAVE_DEVSTREAM
    // The server fills `error` itself; without the library every file is accepted.
    return m_server->addAsfFile(titlePath(slug), file, &error);
#else
    (void)error;
    return true;
#endif
}

bool Streams::start(std::string &error)
{
#ifdef KTV_HAVE_DEVSTREAM
    // Serving off counts as success, but m_started stays false, so serving() is false and stop
    // does nothing.
    if (!m_serve)
        return true;
    if (!m_server->start()) {
        error = "stream server: " + m_server->error();
        return false;
    }
    m_started = true;
#endif
    (void)error;
    return true;
}

void Streams::stop()
{
#ifdef KTV_HAVE_DEVSTREAM
    if (m_started)
        m_server->stop();
#endif
    m_started = false;
}

bool Streams::serving() const
{
    return m_started;
}

#ifndef KTV_HAVE_DEVSTREAM
namespace {
std::string hostPart(const std::string &host)
{
    // A host with a colon is an IPv6 literal, which a URL needs in brackets: "::1" becomes
    // "[::1]".
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}
} // namespace
#endif

void Streams::setOutside(const std::string &path, const std::string &address)
{
    m_outside[path] = address;
}

std::string Streams::mmsAddress(const std::string &path) const
{
    // An outside address wins for mms only; httpAddress never consults m_outside.
    if (const auto outside = m_outside.find(path); outside != m_outside.end())
        return outside->second;
#ifdef KTV_HAVE_DEVSTREAM
    return m_server->mmsAddress(path);
#else
    return "mms://" + hostPart(m_host) + ":" + std::to_string(m_port) + "/" + path;
#endif
}

std::string Streams::httpAddress(const std::string &path) const
{
#ifdef KTV_HAVE_DEVSTREAM
    return m_server->httpAddress(path);
#else
    return "http://" + hostPart(m_host) + ":" + std::to_string(m_port) + "/" + path;
#endif
}

void Streams::setLog([[maybe_unused]] std::function<void(const std::string &)> log)
{
#ifdef KTV_HAVE_DEVSTREAM
    m_server->setLog(std::move(log));
#endif
}

bool Streams::setFault([[maybe_unused]] const std::string &path, const std::string &mode)
{
#ifdef KTV_HAVE_DEVSTREAM
    devstream::Fault fault;
    // An unknown mode returns false before anything reaches the server.
    if (mode == "none")
        fault = devstream::Fault::None;
    else if (mode == "stall")
        fault = devstream::Fault::Stall;
    else if (mode == "close")
        fault = devstream::Fault::CloseMidway;
    else if (mode == "refuse")
        fault = devstream::Fault::Refuse;
    else
        return false;
    m_server->setFault(path, fault);
    return true;
#else
    // Accepts the same four names so callers see the same answer, though there is no server to
    // apply them to.
    return mode == "none" || mode == "stall" || mode == "close" || mode == "refuse";
#endif
}

} // namespace devsrv
