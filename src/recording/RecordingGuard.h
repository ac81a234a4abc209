#pragma once

#include <cstdint>
#include <functional>

// The two guards of a running recording, driven by a one-second tick: the
// no-data watchdog (armed by the first written sample, it fires on the 61st
// tick without a sample) and the five-minute limit of accounts that may not
// record freely. The clock is passed in so tests can move time by hand.
class RecordingGuard {
public:
    enum class Stop { None, NoData, Limit };

    static constexpr int kNoDataTicks = 60;
    static constexpr int64_t kLimitMs = 300000;

    explicit RecordingGuard(std::function<int64_t()> nowMs);

    // A recording starts; `limited` arms the five-minute limit.
    void start(bool limited);
    void stop();
    bool running() const { return m_running; }
    bool watchdogArmed() const { return m_armed; }

    // A sample was written: the watchdog arms and starts counting again.
    void sample();
    // One tick of the one-second timer: what, if anything, ends the recording.
    Stop tick();

private:
    std::function<int64_t()> m_now;
    bool m_running = false;
    bool m_armed = false;
    int m_ticks = 0;
    bool m_limited = false;
    int64_t m_deadline = 0;
};
