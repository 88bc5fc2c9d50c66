/*
 * Gives microseconds since construction from the steady clock or, when manual, from an atomic
 * counter that only positive AdvanceUs steps raise.
 */
#include "sim/SimClock.h"

namespace tavo::sim {

CSimClock::CSimClock(bool manual) : m_manual(manual), m_start(std::chrono::steady_clock::now()) {}

std::int64_t CSimClock::NowUs() const
{
    if (m_manual)
        return m_manualUs.load();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start)
        .count();
}

void CSimClock::AdvanceUs(std::int64_t us)
{
    if (m_manual && us > 0)
        m_manualUs += us;
}

} // namespace tavo::sim
