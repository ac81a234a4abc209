#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <shared_mutex>

// Wrong PINs from one address are limited: a four-digit PIN would fall to
// 10,000 tries in seconds, and the remote can shut the computer down. After
// kMaxFailures wrong PINs within kWindowMs the address gets nothing but empty
// answers, even with the right PIN, for kBlockMs. Safe to call from the
// server's threads.
class PinLimiter {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kWindowMs = 60'000;
    static constexpr qint64 kBlockMs = 300'000;

    using Clock = std::function<qint64()>; // milliseconds, never going back

    explicit PinLimiter(Clock clock = {});

    bool blocked(const QString &address);
    // Returns true when this failure blocks the address.
    bool failed(const QString &address);

private:
    struct Record {
        qint64 windowStart = 0;
        int failures = 0;
        qint64 blockedUntil = 0;
    };
    void forgetOld(qint64 now);

    Clock m_clock;
    std::shared_mutex m_mutex; // shared by blocked(), which every request asks
    QHash<QString, Record> m_records;
};
