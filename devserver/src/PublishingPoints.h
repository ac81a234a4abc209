#pragma once

#include "GoLiveStore.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devstream {
class AsfRecording;
class PushFeed;
class PushFraming;
} // namespace devstream

namespace devsrv {

class Streams;

// An HTTP answer to an encoder's push request.
struct PushReply {
    int status = 204;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What the publishing points show the admin requests.
struct PointStatus {
    std::string owner;
    bool pushing = false;
    bool isPrivate = false;
    bool demo = false;
    std::int64_t bytes = 0; // body bytes of the pushes of the current broadcast
    std::int64_t packets = 0;
    double seconds = 0; // how long they have been pushing
    std::int64_t bitRate = 0; // bit/s received over that time
    int viewersNow = 0; // connected to the stream now
    std::int64_t views = 0; // registered with "psco" in this broadcast
    std::string recording; // the recording the current push goes to
};

// The Go Live publishing points: one per account, named after it, fed by an
// encoder's HTTP push (a PushSetup POST, then a PushStart POST carrying the
// framed stream), re-served live by the stream server at golive/OWNER and
// kept as a recording. Also the broadcast state the Go Live commands read
// and change. Safe to call from several request threads.
class PublishingPoints {
public:
    // recordingsDir holds the finished recordings (NAME.asf). demoSeconds:
    // how long a push without "golv" permission (the free demo) may run.
    PublishingPoints(
        Store &store, GoLiveStore &goLive, Streams &streams, std::string recordingsDir, int demoSeconds);
    ~PublishingPoints();

    static constexpr const char *kServerName = "Cougar/9.01.01.3814";
    static std::string streamPath(const std::string &owner);

    // The PushSetup request for the point `point` (the path without "/"),
    // from `from`, with its Cookie header value.
    PushReply setup(const std::string &point, const std::string &cookie, const std::string &body,
        const std::string &from, Clock now);

    // A PushStart: checks it and returns a push id to pass to received() and
    // finished(), or the refusal to answer.
    struct Start {
        std::uint64_t push = 0;
        std::optional<PushReply> refusal;
    };
    Start startPush(const std::string &point, const std::string &cookie, const std::string &from, Clock now);
    // Bytes of the PushStart body. False when the push must stop (it ended
    // with $E, its framing or header is bad, the free demo is over, the
    // broadcast was ended, the server stops).
    bool received(std::uint64_t push, const char *data, std::size_t length);
    // The PushStart connection is over (whatever the reason): the point's
    // viewers get the end, the recording is completed. The answer to send.
    PushReply finished(std::uint64_t push);

    // Broadcast state for the commands.
    void permit(const std::string &owner); // "golv" answered "ok"
    // "phst": the recording name to answer, or "prev" when this broadcast's
    // current recording name was answered already.
    std::string startBroadcast(const std::string &owner, Clock now);
    void keepAlive(const std::string &owner, bool isPrivate, Clock now);
    // "Views/All": viewers watching now "/" viewers registered in this broadcast.
    std::string viewsText(const std::string &owner);
    void endBroadcast(const std::string &owner, Clock now);
    // The owners whose points are pushing and listed (not private, kept alive), by name.
    std::vector<std::string> listed(Clock now);
    bool pushing(const std::string &owner);

    std::vector<PointStatus> status();
    void setDemoSeconds(int seconds);
    int demoSeconds() const;
    std::string recordingsDir() const { return m_recordingsDir; }
    // Stops every push (the server is stopping).
    void stop();

private:
    struct Point;
    struct Push;
    Point &point(const std::string &owner); // m_mutex held
    void finishRecording(Point &p, Push &push); // m_mutex held

    Store &m_store;
    GoLiveStore &m_goLive;
    Streams &m_streams;
    std::string m_recordingsDir;
    std::atomic<int> m_demoSeconds;
    std::atomic<bool> m_stopping { false };

    std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<Point>> m_points;
    std::map<std::uint64_t, std::unique_ptr<Push>> m_pushes;
    std::uint64_t m_nextPush = 1;
};

} // namespace devsrv
