#pragma once

#include "AsfPushFramer.h"
#include "PushClient.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The push client on one libcurl easy handle: the setup and the push start go
// over the same connection, the start's body comes from a read callback fed
// by write() through a queue, on a sending thread of its own.
class CurlPushClient final : public PushClient
{
public:
    CurlPushClient();
    ~CurlPushClient() override;

    bool open(const QString &publishingPoint, const Options &options, Failure failed, QString *error,
              QString *detail) override;
    void write(const char *data, size_t size) override;
    void close() override;
    uint64_t bytesSent() const override { return m_sent.load(); }
    int reconnections() const override { return m_reconnections.load(); }

private:
    enum class Setup { Done, Refused, Unreachable };
    Setup setup(QString *detail);
    void run();
    size_t read(char *buffer, size_t size);
    static size_t readCallback(char *buffer, size_t size, size_t count, void *self);
    void fail(const char *error, const QString &detail);

    void *m_curl = nullptr;
    QByteArray m_url;
    QByteArray m_cookie;
    Options m_options;
    Failure m_failed;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    AsfPushFramer m_framer;          // under m_mutex
    std::deque<QByteArray> m_queue;  // frames not yet handed to libcurl, under m_mutex
    size_t m_queued = 0;
    bool m_closing = false;
    bool m_broken = false;

    // The sending thread's own.
    QByteArray m_current;            // the frame libcurl is reading
    qsizetype m_currentAt = 0;
    bool m_headerSent = false;
    bool m_endSent = false;
    std::atomic<uint64_t> m_sent{0};
    std::atomic<int> m_reconnections{0};
    std::thread m_thread;
};
