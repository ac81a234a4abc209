#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A publishing point on 127.0.0.1 as the push client meets one: it answers a
// push setup with 204 and a push-id cookie, then reads the push start's
// frames ('$', type, 16-bit length, payload) and records them. It can refuse
// setups, and cut a push after a number of data frames.
class FakePublishingPoint
{
public:
    struct Frame
    {
        int connection; // which push start carried it, from 0
        char type;
        QByteArray payload;
    };

    FakePublishingPoint();
    ~FakePublishingPoint();

    quint16 port() const { return m_port; }
    QString address() const;

    // Setups from now on get this status (204: accepted).
    void setSetupStatus(int status) { m_setupStatus = status; }
    // The next push start is closed after this many "$D" frames (0: never).
    void dropAfter(int dataFrames) { m_dropAfter = dataFrames; }
    // Stops listening: the point is gone.
    void shutDown();

    QList<QByteArray> requestHeads() const;
    QList<QByteArray> setupBodies() const;
    QList<Frame> frames() const;
    // Waits until `count` frames of `type` arrived; false after `ms`.
    bool waitForFrames(char type, int count, int ms) const;
    int dataBytes() const;

private:
    void run();
    void serve(int socket);

    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_setupStatus{204};
    std::atomic<int> m_dropAfter{0};
    int m_pushes = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    QList<QByteArray> m_heads;
    QList<QByteArray> m_bodies;
    QList<Frame> m_frames;
    std::thread m_thread;
};
