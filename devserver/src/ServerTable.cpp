/*
 * Pretends a servers monitor whose figures move with the clock. seedDemo or seedBench fills the
 * machine list under m_mutex. rows and mobileStreams then work out every figure from the time
 * passed in, with no stored counters, so the same moment and the same overrides always give the
 * same table. force and restart store overrides keyed by server name; isDown checks these before
 * the flapping schedule. Seeding clears every override. isDown and rowOf expect the caller to hold
 * m_mutex.
 */
#include "ServerTable.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace devsrv {

namespace {

// Machines get their band by index modulo 3, cycling 1024, 512, 128.
const char *const kBands[] = { "1024", "512", "128" };

// A repeatable number in [0, 1000) for a machine and a moment.
int jitter(std::size_t index, Clock slot)
{
    // Multiply and xor-shift steps mix slot and index, so neighbouring machines and consecutive
    // slots get unrelated values; unsigned overflow simply wraps.
    std::uint64_t x
        = static_cast<std::uint64_t>(slot) * 0x9E3779B97F4A7C15ull + index * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return static_cast<int>(x % 1000);
}

// Formats in the process's local time zone; localtime_r is the POSIX thread-safe form.
std::string localText(Clock t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    localtime_r(&tt, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

// Seconds since local midnight: 14:05:30 gives 50400 + 300 + 30 = 50730.
Clock secondsToday(Clock t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    localtime_r(&tt, &tm);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// "_" separates the answer's fields, so no value may hold one.
std::string fieldSafe(std::string text)
{
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Lower-cases and turns spaces and underscores into hyphens: "Sport Plus" becomes "sport-plus",
// used in the mobile stream addresses.
std::string slugOf(const std::string &name)
{
    std::string out;
    for (char c : name)
        out += c == ' ' || c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

ServerTable::ServerTable(std::string streamHost, std::string statusSuffix, Clock started)
    : m_streamHost(std::move(streamHost)), m_statusSuffix(std::move(statusSuffix)), m_started(started)
{
}

void ServerTable::seedDemo(const std::vector<std::string> &channels)
{
    std::lock_guard lock(m_mutex);
    m_groups = { "Streaming", "Live", "ReRun", "Mobile" };
    m_machines.clear();
    m_overrides.clear();
    auto add = [this](Machine m) {
        // Spreads report times over the 20 s cycle: machines 0, 1, 2, 3 get phases 0, 7, 14, 1.
        m.phase = static_cast<int>((m_machines.size() * 7) % kReportEvery);
        m_machines.push_back(std::move(m));
    };
    // The first group: the machines that stream; ours is the first.
    add({ "Streaming", m_streamHost, "", "1024", 1080, true, true, false, 40 });
    add({ "Streaming", "stream2.velmar.example", "", "512", 1080, true, true, false, 25 });
    // The third streaming machine is inactive, so it shows down, with 0 connections and a total of
    // 0.
    add({ "Streaming", "stream3.velmar.example", "", "128", 1080, false, true, false, 0 });
    // Our stream server plays every live channel; one of them drops out now and then.
    for (std::size_t i = 0; i < channels.size(); ++i)
        add({ "Live", m_streamHost, fieldSafe(channels[i]), kBands[i % 3], 8000 + static_cast<int>(i), true,
            i != 1, i == 2, 5 + static_cast<int>(i * 3) % 17 });
    // Re-runs cover at most the first five channels, with the fourth one's recorder off; mobile
    // covers the first four, the fourth inactive.
    for (std::size_t i = 0; i < channels.size() && i < 5; ++i)
        add({ "ReRun", "rerun1.velmar.example", fieldSafe(channels[i]), kBands[(i + 1) % 3],
            7000 + static_cast<int>(i), true, i != 3, false, 2 + static_cast<int>(i) });
    for (std::size_t i = 0; i < channels.size() && i < 4; ++i)
        add({ "Mobile", "mobile1.velmar.example", fieldSafe(channels[i]), "128", 1935, i != 3, true, false,
            3 + static_cast<int>(i) * 2 });
}

void ServerTable::seedBench(int servers, int groups)
{
    static const char *const kNames[]
        = { "Kestrel News", "Sport Plus", "Music Box", "Cinema 1", "Kids", "Docu", "Weather", "Travel" };
    std::lock_guard lock(m_mutex);
    // At least one group, so the `i % groups` below never divides by zero.
    groups = std::max(1, groups);
    m_groups.clear();
    for (int g = 1; g <= groups; ++g)
        m_groups.push_back("Group " + std::to_string(g));
    m_machines.clear();
    m_overrides.clear();
    for (int i = 0; i < servers; ++i) {
        Machine m;
        m.group = m_groups[static_cast<std::size_t>(i % groups)];
        char host[64];
        std::snprintf(host, sizeof host, "bench%03d.velmar.example", i + 1);
        m.server = host;
        // Every fifth machine (bench005, bench010, ...) serves no one channel.
        m.channel = i % 5 == 4 ? std::string() : kNames[i % 8];
        m.band = kBands[i % 3];
        m.port = 8000 + i;
        // bench023, bench046, ... are inactive; bench017, bench034, ... have no recorder;
        // bench006, bench017, ... flap.
        m.active = i % 23 != 22;
        m.recorder = i % 17 != 16;
        m.flaps = i % 11 == 5;
        // Typical connections between 1 and 60.
        m.base = 1 + (i * 13) % 60;
        m.phase = (i * 7) % static_cast<int>(kReportEvery);
        m_machines.push_back(std::move(m));
    }
}

std::vector<std::string> ServerTable::groups() const
{
    std::lock_guard lock(m_mutex);
    return m_groups;
}

// An override counts only from `since` up to `until`, or from `since` on when `until` is 0, and it
// wins over flapping either way. Otherwise a flapper is down 45 s of every 180 s, shifted by
// index*31 so flappers drop at different times: index 2 at now=1000 gives 1062 % 180 = 162, not
// below 45, so up.
bool ServerTable::isDown(const Machine &m, std::size_t index, Clock now) const
{
    const auto o = m_overrides.find(m.server);
    if (o != m_overrides.end() && now >= o->second.since && (o->second.until == 0 || now < o->second.until))
        return o->second.down;
    return m.flaps && (now + static_cast<Clock>(index) * 31) % kFlapCycle < kFlapDown;
}

ServerRow ServerTable::rowOf(const Machine &m, std::size_t index, Clock now) const
{
    ServerRow r;
    r.group = m.group;
    r.active = m.active;
    r.server = m.server;
    r.channel = m.channel;
    r.port = m.port;
    r.band = m.band;
    // Only rows of the first group show the status suffix instead of "True".
    const bool first = !m_groups.empty() && m.group == m_groups.front();
    const bool down = !m.active || isDown(m, index, now);
    // The last report: machines report every kReportEvery seconds, a machine
    // that is away stopped reporting when it went.
    Clock reported = now - ((now - m.phase) % kReportEvery + kReportEvery) % kReportEvery;
    // Reports land on now rounded down to a multiple of 20 past the phase; the +kReportEvery keeps
    // it non-negative when now < phase. With phase 7 and now 1000: 993 % 20 = 13, so reported =
    // 987. For an active machine that is down, the clock walks back second by second, over at most
    // 360 s, to the last second it was up.
    if (down && m.active) {
        Clock t = now;
        while (t > now - kFlapCycle * 2 && isDown(m, index, t))
            --t;
        reported = t - ((t - m.phase) % kReportEvery + kReportEvery) % kReportEvery;
    }
    // The shown time is never earlier than an hour before the server started.
    r.lastReported = localText(std::max(reported, m_started - 3600));
    // Connections stay constant within one report period because the jitter depends on the slot.
    const Clock slot = (reported - m.phase) / kReportEvery;
    // Varies by about a third around base: base 30 with jitter 800 gives 30 + 30*300/1500 = 36,
    // and with jitter 0 gives 20.
    r.cons = down ? 0 : std::max(0, m.base + (m.base * (jitter(index, slot) - 500)) / 1500);
    r.online = down ? "False" : first ? m_statusSuffix : "True";
    r.rec = m.recorder && !down;
    // Grows through the day: base 40 at 10:00 gives 40 * 601 / 4 = 6010. Down but active machines
    // keep counting.
    r.total = m.active ? static_cast<long long>(m.base) * (secondsToday(reported) / 60 + 1) / 4 : 0;
    return r;
}

std::vector<ServerRow> ServerTable::rows(Clock now) const
{
    // One lock for all rows makes the table a single consistent moment.
    std::lock_guard lock(m_mutex);
    std::vector<ServerRow> out;
    out.reserve(m_machines.size());
    for (std::size_t i = 0; i < m_machines.size(); ++i)
        out.push_back(rowOf(m_machines[i], i, now));
    return out;
}

std::string ServerTable::mobileStreams(Clock now) const
{
    std::lock_guard lock(m_mutex);
    std::string out = "Mobile streams at " + localText(now) + "\r\n";
    int kind = 0;
    for (std::size_t i = 0; i < m_machines.size(); ++i) {
        const Machine &m = m_machines[i];
        if (m.group != "Mobile" || m.channel.empty())
            continue;
        const ServerRow r = rowOf(m, i, now);
        // Listed streams alternate HLS and RTSP, starting with HLS.
        const bool hls = kind++ % 2 == 0;
        // HLS uses the machine's port; RTSP always uses 554.
        const std::string address = hls ? "http://" + m.server + ":" + std::to_string(m.port) + "/live/"
                + slugOf(m.channel) + "/playlist.m3u8"
                                        : "rtsp://" + m.server + ":554/live/" + slugOf(m.channel);
        out += m.channel + " - " + (hls ? "HLS" : "RTSP") + " - "
            + (r.online == "False" ? std::string("offline") : std::to_string(r.cons) + " viewers") + " - "
            + address + "\r\n";
    }
    return out;
}

bool ServerTable::force(const std::string &server, const std::string &state, Clock now, Clock until)
{
    std::lock_guard lock(m_mutex);
    // Unknown names change nothing.
    if (std::none_of(
            m_machines.begin(), m_machines.end(), [&](const Machine &m) { return m.server == server; }))
        return false;
    // Any state other than "auto" or "down" counts as up; a new override replaces the old one.
    if (state == "auto")
        m_overrides.erase(server);
    else
        m_overrides[server] = Override { state == "down", now, until };
    return true;
}

int ServerTable::restart(const std::string &host, Clock now, int seconds)
{
    std::lock_guard lock(m_mutex);
    // Several rows can share a host, such as the stream host in the streaming and live groups.
    // Because the override is keyed by that name, all of them go down together until now+seconds.
    // 0 machines leaves the overrides untouched.
    const int machines = static_cast<int>(std::count_if(
        m_machines.begin(), m_machines.end(), [&](const Machine &m) { return m.server == host; }));
    if (machines > 0)
        m_overrides[host] = Override { true, now, now + seconds };
    return machines;
}

} // namespace devsrv
