/*
 * Holds a recording's run state: start and stop reset it, sample rearms the watchdog, and tick
 * checks both guards through the injected clock.
 */
#include "RecordingGuard.h"

RecordingGuard::RecordingGuard(std::function<int64_t()> nowMs) : m_now(std::move(nowMs))
{
}

void RecordingGuard::start(bool limited)
{
    m_running = true;
    m_armed = false;
    m_ticks = 0;
    m_limited = limited;
    m_deadline = limited ? m_now() + kLimitMs : 0;
}

void RecordingGuard::stop()
{
    m_running = false;
    m_armed = false;
    m_limited = false;
}

void RecordingGuard::sample()
{
    if (!m_running)
        return;
    m_armed = true;
    m_ticks = 0;
}

RecordingGuard::Stop RecordingGuard::tick()
{
    if (!m_running)
        return Stop::None;
    // The limit is checked first, so a tick that meets both conditions reports Limit.
    if (m_limited && m_now() >= m_deadline) {
        stop();
        return Stop::Limit;
    }
    if (m_armed && ++m_ticks > kNoDataTicks) {
        stop();
        return Stop::NoData;
    }
    return Stop::None;
}
