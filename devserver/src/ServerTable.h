#pragma once

#include "Store.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devsrv {

// One row of the servers monitor as "stat" answers it at a moment.
struct ServerRow {
    std::string group;
    bool active = true;
    std::string server; // host name or address
    std::string channel; // what it serves; "" for machines that serve no one channel
    std::string lastReported; // "YYYY-MM-DD HH:MM:SS", local time
    int cons = 0; // connections now
    // "True"/"False"; in the first group (the streaming machines) the last two
    // digits of the machine's status port 10xx while it runs, "False" when it is down.
    std::string online;
    int port = 0;
    std::string band; // "1024", "512" or "128"
    bool rec = true; // its recorder runs
    long long total = 0; // connections served today
};

// The service's machines as the demo network pretends them: a fixed list per
// group whose figures move with the clock. Each machine reports every 20
// seconds; connections rise and fall; one machine of the live group drops
// out for 45 s of every 180 s and comes back; machines can be taken down and
// brought up by hand, and the streaming machines of a host restart when asked.
class ServerTable {
public:
    // `streamHost`: where this network's own stream server runs (its machine is
    // the first group's first row); `statusSuffix`: the last two digits of its
    // status port (the service's 10xx).
    ServerTable(std::string streamHost, std::string statusSuffix, Clock started);

    // The demo's table: the streaming machines, then live, re-run and mobile groups.
    void seedDemo(const std::vector<std::string> &channels);
    // `servers` rows spread over `groups` groups, for the monitor's benchmark.
    void seedBench(int servers, int groups);

    std::vector<std::string> groups() const;
    std::vector<ServerRow> rows(Clock now) const;
    // The figures of the mobile streams window: one line per stream.
    std::string mobileStreams(Clock now) const;

    // "down" or "up" until `until` (0: until changed again); "auto" ends the
    // override. False when no machine has that name.
    bool force(const std::string &server, const std::string &state, Clock now, Clock until);
    // The machines at `host` restart: down now, back after `seconds`.
    int restart(const std::string &host, Clock now, int seconds);

private:
    struct Machine {
        std::string group, server, channel, band;
        int port = 0;
        bool active = true;
        bool recorder = true;
        bool flaps = false; // drops out for a while every few minutes
        int base = 0; // typical connections
        int phase = 0;
    };
    struct Override {
        bool down = false;
        Clock since = 0;
        Clock until = 0; // 0: for good
    };

    bool isDown(const Machine &m, std::size_t index, Clock now) const;
    ServerRow rowOf(const Machine &m, std::size_t index, Clock now) const;

    std::string m_streamHost;
    std::string m_statusSuffix;
    Clock m_started;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_groups;
    std::vector<Machine> m_machines;
    std::map<std::string, Override> m_overrides;
};

// Seconds in a flapping machine's cycle, and how long it stays away in each.
constexpr Clock kFlapCycle = 180;
constexpr Clock kFlapDown = 45;
// How often a machine reports.
constexpr Clock kReportEvery = 20;

} // namespace devsrv
