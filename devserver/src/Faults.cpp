/*
 * Holds one delay rule and one drop rule under a mutex. Tests set the rules, and take() is asked
 * about each answer: it returns the delay and the drop that apply and uses up one count of each
 * rule that matched.
 */
#include "Faults.h"

namespace devsrv {

void Faults::setDelay(int ms, const std::string &code, int count)
{
    std::lock_guard lock(m_mutex);
    // A delay of 0 ms or less leaves the rule inactive, and a count below 1 becomes 0, which keeps
    // the rule until it is cleared. Example: with count 2, two answers are delayed and the third
    // is not.
    m_delay = Rule { ms > 0, code, count > 0 ? count : 0 };
    m_delayMs = ms;
}

void Faults::setDrop(DropMode mode, const std::string &code, int count)
{
    std::lock_guard lock(m_mutex);
    m_drop = Rule { mode != DropMode::None, code, count > 0 ? count : 0 };
    m_dropMode = mode;
}

void Faults::clear()
{
    std::lock_guard lock(m_mutex);
    m_delay = Rule {};
    m_drop = Rule {};
    m_delayMs = 0;
    m_dropMode = DropMode::None;
}

FaultAction Faults::take(const std::string &code)
{
    std::lock_guard lock(m_mutex);
    FaultAction action;
    if (m_delay.matches(code)) {
        action.delayMs = m_delayMs;
        m_delay.use();
    }
    if (m_drop.matches(code)) {
        action.drop = m_dropMode;
        m_drop.use();
    }
    return action;
}

} // namespace devsrv
