/*
 * Runs the Go Live publishing points: one per account, each with a feed registered at the stream
 * server under "golive/" plus the owner. An encoder push goes through setup, which hands out a
 * push-id cookie, then startPush, which checks that cookie and opens a Push. received is then
 * called for each block of data, parsing it into framing chunks that go to the feed and to an ASF
 * recording, and finished ends the push. The client's commands drive the broadcast around it
 * through permit, startBroadcast, keepAlive and endBroadcast. m_points and m_pushes are shared
 * between all of these and are only touched with m_mutex held.
 */
#include "PublishingPoints.h"

#include "Streams.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <stream/AsfRecording.h>
#include <stream/PushFeed.h>
#include <stream/PushFraming.h>

namespace devsrv {

namespace {

using Steady = std::chrono::steady_clock;

// A point stays in the live list this long after its last keep-alive
// (the client sends one every 30 s).
constexpr Clock kKeepAliveSeconds = 90;

PushReply reply(int status, const std::string &body)
{
    // Every reply carries the server's name and forbids caching.
    PushReply r;
    r.status = status;
    r.body = body;
    r.headers = { { "Server", PublishingPoints::kServerName }, { "Cache-Control", "no-cache" } };
    return r;
}

// The value of push-id in a Cookie header, 0 when absent or not a number.
std::uint64_t pushIdFrom(const std::string &cookie)
{
    std::size_t at = 0;
    while ((at = cookie.find("push-id=", at)) != std::string::npos) {
        // A match counts only at the start or after a space or ";", so "xpush-id=5" is skipped.
        if (at == 0 || cookie[at - 1] == ' ' || cookie[at - 1] == ';') {
            std::uint64_t value = 0;
            std::size_t i = at + 8;
            // At most 18 digits are read, so the value stays below 10^18 and fits in 64 bits;
            // "push-id=12ab" gives 12, and "push-id=" with no digits gives 0, which callers treat
            // as absent.
            for (; i < cookie.size() && i < at + 8 + 18 && cookie[i] >= '0' && cookie[i] <= '9'; ++i)
                value = value * 10 + std::uint64_t(cookie[i] - '0');
            return value;
        }
        // Skips past this match to look for a later one.
        at += 8;
    }
    return 0;
}

} // namespace

// Created on first use and kept, so its flags outlive single pushes and carry over between them.
struct PublishingPoints::Point {
    std::string owner;
    std::shared_ptr<devstream::PushFeed> feed = std::make_shared<devstream::PushFeed>();
    bool served = false; // the feed is known to the stream server
    bool permitted = false; // "golv" said "ok" for this broadcast
    bool demoOver = false; // the free demo ran out; no demo push until the broadcast ends
    std::optional<Steady::time_point> demoStarted;
    std::string recordingName;
    bool namePending = false; // recordingName is not yet a finished recording
    bool nameAnswered = false; // "phst" answered recordingName
    std::uint64_t setupId = 0; // the push-id the last PushSetup handed out
    // The id of the Push in m_pushes that is being received now, 0 when none; startPush sets it
    // and finished clears it along with the map entry.
    std::uint64_t activePush = 0;
    // lastKeepAlive and pushStarted together decide how long listed shows the point.
    Clock lastKeepAlive = 0;
    Clock pushStarted = 0;
    bool isPrivate = false;
    // The current or last push, for the admin requests.
    bool demo = false;
    std::int64_t bytes = 0, packets = 0;
    Steady::time_point started {}, ended {};
};

// One push connection: framing splits the incoming bytes into chunks, and header holds the last
// header accepted for the feed.
struct PublishingPoints::Push {
    std::uint64_t id = 0;
    std::string owner;
    std::int64_t broadcastId = 0;
    bool demo = false;
    devstream::PushFraming framing;
    devstream::AsfRecording recording;
    std::vector<std::uint8_t> header;
    bool stop = false;
    std::string why; // why it stopped, for the log
};

PublishingPoints::PublishingPoints(
    Store &store, GoLiveStore &goLive, Streams &streams, std::string recordingsDir, int demoSeconds)
    : m_store(store),
      m_goLive(goLive),
      m_streams(streams),
      m_recordingsDir(std::move(recordingsDir)),
      m_demoSeconds(demoSeconds)
{
    // A directory that can't be made or read is not an error here: the error code is only checked
    // to end the loop.
    std::error_code ec;
    std::filesystem::create_directories(m_recordingsDir, ec);
    // Partial files of a run that was killed are of no use.
    for (auto it = std::filesystem::directory_iterator(m_recordingsDir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".push-") && name.ends_with(".part"))
            std::filesystem::remove(it->path(), ec);
    }
}

PublishingPoints::~PublishingPoints() = default;

std::string PublishingPoints::streamPath(const std::string &owner)
{
    return "golive/" + owner;
}

PublishingPoints::Point &PublishingPoints::point(const std::string &owner)
{
    // operator[] inserts an empty slot for a new owner, which is then filled; every caller holds
    // m_mutex.
    auto &slot = m_points[owner];
    if (!slot) {
        slot = std::make_unique<Point>();
        slot->owner = owner;
    }
    // The feed is registered with the stream server once per point.
    if (!slot->served) {
        m_streams.addPushFeed(streamPath(owner), slot->feed);
        slot->served = true;
    }
    return *slot;
}

PushReply PublishingPoints::setup(const std::string &name, const std::string &cookie, const std::string &body,
    const std::string &from, Clock now)
{
    (void)cookie;
    (void)now;
    // "AutoDestroy: 1" asks for the point to go when the push ends; these
    // points belong to their accounts and serve nothing between pushes anyway.
    (void)body;
    // Checked in order: the account exists, its session is open from the pushing address, no push
    // is active, and the demo is not over unless the broadcast is permitted.
    if (name.empty() || !m_store.account(name))
        return reply(404, "no such publishing point\n");
    const auto session = m_store.session(name);
    if (!session || !session->open || session->address != from)
        return reply(403, "sign in before publishing\n");
    std::lock_guard lock(m_mutex);
    Point &p = point(name);
    if (p.activePush)
        return reply(409, "the publishing point is already receiving a push\n");
    if (p.demoOver && !p.permitted)
        return reply(403, "the free demo is over\n");
    // The engine is shared by all calls and is only used under m_mutex.
    static std::mt19937 rng { std::random_device {}() };
    // The id ranges from 1 to 0x7FFFFFFE and is never 0, so 0 can mean no setup; each setup
    // replaces the previous id, so only the latest cookie can start a push.
    p.setupId = 1 + (rng() % 0x7FFFFFFE);
    PushReply r = reply(204, "");
    r.headers.emplace_back("Set-Cookie", "push-id=" + std::to_string(p.setupId));
    r.headers.emplace_back("Pragma", "no-cache, timeout=60000");
    return r;
}

PublishingPoints::Start PublishingPoints::startPush(
    const std::string &name, const std::string &cookie, const std::string &from, Clock now)
{
    Start start;
    if (m_stopping) {
        start.refusal = reply(503, "the server is stopping\n");
        return start;
    }
    if (name.empty() || !m_store.account(name)) {
        start.refusal = reply(404, "no such publishing point\n");
        return start;
    }
    const auto session = m_store.session(name);
    if (!session || !session->open || session->address != from) {
        start.refusal = reply(403, "sign in before publishing\n");
        return start;
    }
    // The broadcast is opened before any of the point's checks below, so a push refused by them
    // has still called open.
    const Broadcast broadcast = m_goLive.open(name, now);
    std::lock_guard lock(m_mutex);
    Point &p = point(name);
    if (p.activePush) {
        start.refusal = reply(409, "the publishing point is already receiving a push\n");
        return start;
    }
    const std::uint64_t id = pushIdFrom(cookie);
    // A missing or stale cookie is refused; setupId is reset below, so one cookie starts at most
    // one push.
    if (id == 0 || id != p.setupId) {
        start.refusal = reply(400, "no push setup for this push-id\n");
        return start;
    }
    if (p.demoOver && !p.permitted) {
        start.refusal = reply(403, "the free demo is over\n");
        return start;
    }
    auto push = std::make_unique<Push>();
    push->id = m_nextPush++;
    push->owner = name;
    push->broadcastId = broadcast.id;
    // A push is a demo unless "golv" permitted the broadcast; demoStarted is set by the first demo
    // push only and kept until endBroadcast, so the demo time counts across reconnects.
    push->demo = !p.permitted;
    if (push->demo && !p.demoStarted)
        p.demoStarted = Steady::now();
    m_goLive.setDemo(broadcast.id, push->demo);
    // A name still pending is kept, so a push that resumes after a dropped connection records
    // under the name already handed out.
    if (!p.namePending) {
        p.recordingName = m_goLive.newRecordingName(broadcast);
        p.namePending = true;
        p.nameAnswered = false;
    }
    p.setupId = 0;
    p.activePush = push->id;
    p.pushStarted = now;
    p.bytes = p.packets = 0;
    p.demo = push->demo;
    p.started = Steady::now();
    start.push = push->id;
    m_pushes[push->id] = std::move(push);
    return start;
}

// False tells the caller to stop this push; the Push stays in m_pushes until finished is called
// with its id.
bool PublishingPoints::received(std::uint64_t id, const char *data, std::size_t length)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_pushes.find(id);
    if (it == m_pushes.end())
        return false;
    Push &push = *it->second;
    Point &p = point(push.owner);
    if (m_stopping) {
        push.why = "the server stops";
        return false;
    }
    if (push.stop)
        return false;
    // Checked on every block: with a 60-second demo started at T, the first block at T + 60 ends
    // the push, and demoOver then makes setup and startPush refuse until permit or endBroadcast.
    if (push.demo && p.demoStarted
        && Steady::now() - *p.demoStarted >= std::chrono::seconds(m_demoSeconds.load())) {
        p.demoOver = true;
        push.why = "the free demo is over";
        return false;
    }
    // Counted before parsing, so framing and filler bytes count toward the byte total and the bit
    // rate.
    p.bytes += std::int64_t(length);
    push.framing.feed(reinterpret_cast<const std::uint8_t *>(data), length);
    // Drains every complete chunk; a partial one stays in the framing for the next block.
    while (auto chunk = push.framing.next()) {
        switch (chunk->type) {
        case 'H':
        case 'C':
            if (chunk->payload == push.header)
                break; // the same header again: the stream goes on
            // The current recording is finished before the feed restarts; the next name is drawn
            // only while a broadcast is running.
            if (!push.header.empty()) {
                // A changed header starts the stream again, in a recording of its own.
                finishRecording(p, push);
                if (auto b = m_goLive.running(push.owner)) {
                    p.recordingName = m_goLive.newRecordingName(*b);
                    p.namePending = true;
                    p.nameAnswered = false;
                }
            }
            {
                std::string error;
                if (!p.feed->begin(chunk->payload, &error)) {
                    push.why = "unusable header: " + error;
                    return false;
                }
                push.header = chunk->payload;
                // The same ".push-" and ".part" pattern the constructor deletes, named by push id
                // so pushes never share a file.
                const std::string part = (std::filesystem::path(m_recordingsDir)
                    / (".push-" + std::to_string(push.id) + ".part"))
                                             .string();
                // A recording that can't start is only logged; viewers still get the stream.
                if (!push.recording.begin(part, push.header, &error))
                    std::cerr << "kestrel-devserver: Go Live: no recording of " << push.owner << ": " << error
                              << std::endl;
            }
            break;
        case 'D':
            // Data before any header has nothing to be decoded against.
            if (push.header.empty()) {
                push.why = "data before the header";
                return false;
            }
            if (!p.feed->packet(chunk->payload.data(), chunk->payload.size())) {
                push.why = "a data packet larger than the header's packet size";
                return false;
            }
            if (push.recording.active()
                && !push.recording.packet(chunk->payload.data(), chunk->payload.size())) {
                std::cerr << "kestrel-devserver: Go Live: the recording of " << push.owner << " failed"
                          << std::endl;
                // A failed recording is dropped while the packets keep going to the feed.
                push.recording.abandon();
            }
            ++p.packets;
            break;
        case 'E':
            push.why = "ended by the encoder";
            // stop makes any later block of this push be refused at once.
            push.stop = true;
            return false;
        default: // $F filler
            break;
        }
    }
    // Checked after the loop, so the chunks completed before the bad bytes were still delivered.
    if (push.framing.failed()) {
        push.why = "not push framing";
        return false;
    }
    return true;
}

void PublishingPoints::finishRecording(Point &p, Push &push)
{
    // Without an active recording the pending name is kept for the next one.
    if (!push.recording.active())
        return;
    const std::int64_t packets = std::int64_t(push.recording.packets());
    const std::string name = p.recordingName;
    const std::string file = (std::filesystem::path(m_recordingsDir) / (name + ".asf")).string();
    std::string error;
    // On a failed finish namePending stays set, so the name is reused; an empty recording fails
    // without a log line.
    if (!push.recording.finish(file, &error)) {
        if (packets > 0)
            std::cerr << "kestrel-devserver: Go Live: recording " << name << ": " << error << std::endl;
        return;
    }
    p.namePending = false;
    BroadcastRecording r;
    r.name = name;
    r.owner = push.owner;
    r.broadcastId = push.broadcastId;
    r.packets = packets;
    std::error_code ec;
    r.bytes = std::int64_t(std::filesystem::file_size(file, ec));
    r.at = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
               .count();
    m_goLive.addRecording(r);
}

PushReply PublishingPoints::finished(std::uint64_t id)
{
    // An unknown id still answers 204, so a second finished of the same push is harmless.
    std::lock_guard lock(m_mutex);
    const auto it = m_pushes.find(id);
    if (it == m_pushes.end())
        return reply(204, "");
    Push &push = *it->second;
    Point &p = point(push.owner);
    p.feed->end();
    finishRecording(p, push);
    p.activePush = 0;
    p.ended = Steady::now();
    if (p.demoOver) {
        // The free demo's end is the end of its broadcast.
        m_goLive.close(push.broadcastId,
            std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count());
        // After a demo ends its broadcast, the next "phst" gets a name again instead of "prev".
        p.nameAnswered = false;
    }
    m_pushes.erase(it);
    return reply(204, "");
}

void PublishingPoints::permit(const std::string &owner)
{
    std::lock_guard lock(m_mutex);
    point(owner).permitted = true;
}

std::string PublishingPoints::startBroadcast(const std::string &owner, Clock now)
{
    const Broadcast broadcast = m_goLive.open(owner, now);
    std::lock_guard lock(m_mutex);
    Point &p = point(owner);
    // The first "phst" gets the name and marks it answered; a repeat while that name is pending
    // gets "prev"; once its recording is finished, the next one draws a new name.
    if (p.namePending && p.nameAnswered)
        return "prev";
    if (!p.namePending) {
        p.recordingName = m_goLive.newRecordingName(broadcast);
        p.namePending = true;
    }
    p.nameAnswered = true;
    return p.recordingName;
}

void PublishingPoints::keepAlive(const std::string &owner, bool isPrivate, Clock now)
{
    const auto broadcast = m_goLive.running(owner);
    // The private flag goes both to the running broadcast, if there is one, and to the point,
    // where listed reads it.
    if (broadcast)
        m_goLive.setPrivate(broadcast->id, isPrivate);
    std::lock_guard lock(m_mutex);
    Point &p = point(owner);
    p.lastKeepAlive = now;
    p.isPrivate = isPrivate;
}

std::string PublishingPoints::viewsText(const std::string &owner)
{
    const auto broadcast = m_goLive.latest(owner);
    const std::int64_t views = broadcast ? m_goLive.views(broadcast->id) : 0;
    std::lock_guard lock(m_mutex);
    // Viewers now and the latest broadcast's total views, for example "3/17"; with no broadcast
    // yet the total reads 0.
    return std::to_string(point(owner).feed->viewers()) + "/" + std::to_string(views);
}

void PublishingPoints::endBroadcast(const std::string &owner, Clock now)
{
    if (const auto broadcast = m_goLive.running(owner))
        m_goLive.close(broadcast->id, now);
    std::lock_guard lock(m_mutex);
    Point &p = point(owner);
    if (p.activePush) {
        // activePush is non-zero only while its Push is in m_pushes, so at cannot throw; the push
        // ends at its next block, and finished then settles the recording name.
        Push &push = *m_pushes.at(p.activePush);
        push.stop = true;
        push.why = "the broadcast was ended";
    } else
        p.namePending = false; // a name never recorded under ends with its broadcast
    // Permission and the demo's clock end with the broadcast, so the next broadcast starts a fresh
    // demo.
    p.permitted = false;
    p.demoOver = false;
    p.demoStarted.reset();
    p.nameAnswered = false;
    p.isPrivate = false;
}

std::vector<std::string> PublishingPoints::listed(Clock now)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    // Listed while a push is live and public and within 90 seconds of the later of its start and
    // its last keep-alive: a push started at 1000 with no keep-alive is listed until 1090.
    for (const auto &[owner, p] : m_points)
        if (p->activePush && p->feed->live() && !p->isPrivate
            && now - std::max(p->lastKeepAlive, p->pushStarted) <= kKeepAliveSeconds)
            out.push_back(owner);
    return out;
}

bool PublishingPoints::pushing(const std::string &owner)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_points.find(owner);
    return it != m_points.end() && it->second->activePush && it->second->feed->live();
}

std::vector<PointStatus> PublishingPoints::status()
{
    std::vector<PointStatus> out;
    {
        // The points are read under the lock; view totals are asked for after it is released.
        std::lock_guard lock(m_mutex);
        for (const auto &[owner, p] : m_points) {
            PointStatus s;
            s.owner = owner;
            s.pushing = p->activePush != 0;
            s.isPrivate = p->isPrivate;
            s.demo = p->demo;
            s.bytes = p->bytes;
            s.packets = p->packets;
            // A running push is timed up to now, an ended one up to its end, and a point that
            // never pushed reads 0 seconds.
            const auto until = s.pushing ? Steady::now() : p->ended;
            s.seconds = p->started == Steady::time_point {}
                ? 0
                : std::chrono::duration<double>(until - p->started).count();
            // Bits per second: 1,000,000 bytes over 8 seconds gives 1,000,000.
            s.bitRate = s.seconds > 0 ? std::int64_t(double(s.bytes) * 8 / s.seconds) : 0;
            s.viewersNow = p->feed->viewers();
            s.recording = p->namePending ? p->recordingName : std::string();
            out.push_back(std::move(s));
        }
    }
    for (PointStatus &s : out)
        if (const auto b = m_goLive.latest(s.owner))
            s.views = m_goLive.views(b->id);
    return out;
}

void PublishingPoints::setDemoSeconds(int seconds)
{
    // Read on each received block without the lock, so a change applies to pushes already running.
    m_demoSeconds = seconds;
}

int PublishingPoints::demoSeconds() const
{
    return m_demoSeconds;
}

void PublishingPoints::stop()
{
    // From now on startPush answers 503 and received ends every push with "the server stops".
    m_stopping = true;
}

} // namespace devsrv
