#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <shared_mutex>

// Wrong PINs are limited: a four-digit PIN would fall to 10,000 tries in
// seconds, and the remote can shut the computer down. After kMaxFailures
// wrong PINs from one address within kWindowMs the address gets nothing but
// empty answers, even with the right PIN, for kBlockMs. A guesser holding
// many addresses (a LAN, a machine with a whole subnet) is held by a second
// budget over all addresses: after kAllMaxFailures wrong PINs within
// kAllWindowMs every address is refused until that window has passed. Safe
// to call from the server's threads.
class PinLimiter {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kWindowMs = 60'000;
    static constexpr qint64 kBlockMs = 300'000;
    static constexpr int kAllMaxFailures = 30;
    static constexpr qint64 kAllWindowMs = 600'000;

    using Clock = std::function<qint64()>; // milliseconds, never going back

    // What a wrong PIN changed; each is reported once, when it happens.
    enum class Outcome { Counted, AddressBlocked, AllLocked };

    explicit PinLimiter(Clock clock = {});

    // True when requests from `address` get nothing: the address is blocked,
    // or every address is.
    bool blocked(const QString &address);
    Outcome failed(const QString &address);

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
    Record m_all; // the budget over all addresses
};
