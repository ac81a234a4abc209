#pragma once

#include "Store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsrv {

// One Go Live broadcast: from its start (the broadcast-start request or the
// first push) to its end (the broadcast-end request, or the end of a free demo).
struct Broadcast {
    std::int64_t id = 0;
    std::string owner;
    Clock started = 0, ended = 0; // ended 0 while it runs
    bool isPrivate = false;
    bool demo = false; // pushed without the permission "golv" gives: ends after the free demo's time
};

// A finished recording of a push, served as NAME.asf on the recordings port.
struct BroadcastRecording {
    std::string name, owner;
    std::int64_t broadcastId = 0;
    std::int64_t packets = 0, bytes = 0;
    Clock at = 0;
};

// The Go Live side of the state: who may broadcast beyond the free demo,
// the broadcasts, who registered as a viewer of each, and the recordings.
// Shares the Store's database and lock.
class GoLiveStore {
public:
    explicit GoLiveStore(Store &store);

    // True when "golv" lets the account broadcast without the demo's limit.
    bool mayBroadcast(const std::string &account);

    // The running broadcast of `owner`, if any.
    std::optional<Broadcast> running(const std::string &owner);
    // The running broadcast, or a new one started at `now`.
    Broadcast open(const std::string &owner, Clock now);
    void setPrivate(std::int64_t broadcastId, bool isPrivate);
    void setDemo(std::int64_t broadcastId, bool demo);
    void close(std::int64_t broadcastId, Clock now);
    // The latest broadcast of `owner`, running or not.
    std::optional<Broadcast> latest(const std::string &owner);

    void addView(std::int64_t broadcastId, const std::string &viewer, Clock now);
    std::int64_t views(std::int64_t broadcastId);
    // Each viewer once, in the order of their first registration.
    std::vector<std::string> viewers(std::int64_t broadcastId);

    // A new recording name for a push of the broadcast: OWNER_ID_N, made of
    // letters, digits, "-" and "_" only, so it fits an address as it is.
    std::string newRecordingName(const Broadcast &broadcast);
    void addRecording(const BroadcastRecording &recording);
    std::vector<BroadcastRecording> recordings();

private:
    Store &m_store;
};

} // namespace devsrv
