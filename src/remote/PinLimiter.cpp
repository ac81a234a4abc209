#include "PinLimiter.h"

#include <QElapsedTimer>

namespace {
// Addresses kept before old records are dropped, so a flood of addresses cannot grow the table for ever.
constexpr qsizetype kPruneAbove = 4096;
} // namespace

PinLimiter::PinLimiter(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

bool PinLimiter::blocked(const QString &address)
{
    std::shared_lock lock(m_mutex);
    const auto it = m_records.constFind(address);
    return it != m_records.cend() && m_clock() < it->blockedUntil;
}

bool PinLimiter::failed(const QString &address)
{
    std::unique_lock lock(m_mutex);
    const qint64 now = m_clock();
    if (m_records.size() > kPruneAbove)
        forgetOld(now);
    Record &record = m_records[address];
    if (now < record.blockedUntil)
        return true;
    if (record.failures == 0 || now - record.windowStart >= kWindowMs) {
        record.windowStart = now;
        record.failures = 0;
    }
    if (++record.failures < kMaxFailures)
        return false;
    record.blockedUntil = now + kBlockMs;
    record.failures = 0;
    return true;
}

void PinLimiter::forgetOld(qint64 now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (now >= it->blockedUntil && now - it->windowStart >= kWindowMs)
            it = m_records.erase(it);
        else
            ++it;
    }
}
