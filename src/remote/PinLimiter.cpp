/*
 * Counts wrong PINs per address and over all addresses under one shared mutex. blocked() reads
 * under a shared lock, and failed() updates under an exclusive one, pruning old records once the
 * table passes kPruneAbove.
 */
#include "PinLimiter.h"

#include <QElapsedTimer>

namespace {
// Addresses kept before old records are dropped, so a flood of addresses cannot grow the table for ever.
constexpr qsizetype kPruneAbove = 4096;
} // namespace

PinLimiter::PinLimiter(Clock clock) : m_clock(std::move(clock))
{
    // Without a supplied clock, a timer started here gives milliseconds since construction, so all
    // times are relative to it.
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

bool PinLimiter::blocked(const QString &address)
{
    std::shared_lock lock(m_mutex);
    const qint64 now = m_clock();
    if (now < m_all.blockedUntil)
        return true;
    const auto it = m_records.constFind(address);
    return it != m_records.cend() && now < it->blockedUntil;
}

PinLimiter::Outcome PinLimiter::failed(const QString &address)
{
    std::unique_lock lock(m_mutex);
    const qint64 now = m_clock();
    // A request that passed blocked() just before the lock-out or the block
    // began has nothing left to report.
    if (now < m_all.blockedUntil)
        return Outcome::Counted;
    // Pruning runs before the record is looked up, so erasing cannot leave the reference below
    // dangling.
    if (m_records.size() > kPruneAbove)
        forgetOld(now);
    Record &record = m_records[address];
    if (now < record.blockedUntil)
        return Outcome::Counted;

    if (m_all.failures == 0 || now - m_all.windowStart >= kAllWindowMs) {
        m_all.windowStart = now;
        m_all.failures = 0;
    }
    if (++m_all.failures >= kAllMaxFailures) {
        // The lock-out ends with the window that began at its first counted failure, not a full
        // window from now: 30 failures between 0 s and 50 s refuse everything until 600 s.
        m_all.blockedUntil = m_all.windowStart + kAllWindowMs;
        m_all.failures = 0;
        return Outcome::AllLocked;
    }

    if (record.failures == 0 || now - record.windowStart >= kWindowMs) {
        record.windowStart = now;
        record.failures = 0;
    }
    if (++record.failures < kMaxFailures)
        return Outcome::Counted;
    record.blockedUntil = now + kBlockMs;
    record.failures = 0;
    return Outcome::AddressBlocked;
}

void PinLimiter::forgetOld(qint64 now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        // Only records that are past their block and outside their counting window go; an address
        // blocked at 0 s stays until at least 300 s.
        if (now >= it->blockedUntil && now - it->windowStart >= kWindowMs)
            it = m_records.erase(it);
        else
            ++it;
    }
}
