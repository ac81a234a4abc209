#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// Publishes a live ASF stream to a publishing point by HTTP push: a push
// setup (POST, "application/x-wms-pushsetup", with automatic removal of the
// point when the session ends) whose cookie the push start carries (POST,
// "application/x-wms-pushstart"), whose body is the stream's frames.
//
// When the connection drops, the client sets the point up again and resends
// the header before the next packets, a few times with a pause between; when
// that fails too, or the point refuses, `failed` is called once (from the
// sending thread) and nothing more is sent.
class PushClient
{
public:
    struct Options
    {
        int connectTimeoutMs = 10000;
        // A transfer that moves nothing for this long counts as a dropped connection.
        int stallTimeoutMs = 20000;
        int reconnectAttempts = 3;
        int reconnectPauseMs = 1000;
        // Stream bytes kept while the connection is down; past this the broadcast fails.
        size_t maxQueuedBytes = 8 * 1024 * 1024;
    };
    // `error` is English for the user; `detail` the transport's own words.
    using Failure = std::function<void(const QString &error, const QString &detail)>;

    virtual ~PushClient() = default;

    // Sends the push setup and waits for its answer, so that a refusal is
    // known before the broadcast is announced. False with `error` and `detail`.
    virtual bool open(const QString &publishingPoint, const Options &options, Failure failed, QString *error,
                      QString *detail) = 0;
    // Muxer output (the ASF header, then data packets); queued, returns at once.
    virtual void write(const char *data, size_t size) = 0;
    // Ends the stream ("$E"), waits for the sender and closes the connection.
    virtual void close() = 0;
    // Stream bytes the publishing point has taken (frames without their HTTP heads).
    virtual uint64_t bytesSent() const = 0;
    virtual int reconnections() const = 0;
};
