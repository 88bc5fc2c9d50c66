/*
 * Decides, one answer at a time, which line faults hit it. Every chance is drawn from a Mersenne
 * Twister seeded by the configuration, so a seed replays the same faults. Configure resets the
 * generator and the counts, and DecideFor filters by frame type before Decide draws.
 */
#include "sim/SimFaults.h"

#include "link/Frame.h"

namespace tavo::sim {

void CSimFaults::Configure(const SimFaultConfig& config)
{
    m_config = config;
    m_rng.seed(config.seed);
    m_counts = {};
}

bool CSimFaults::Chance(double rate)
{
    if (rate <= 0)
        return false;
    if (rate >= 1)
        return true;
    // m_rng yields 32-bit values, so dividing by 2^32 maps each draw into [0, 1). For example, a
    // rate of 0.25 is hit when the draw is below 1073741824.
    return static_cast<double>(m_rng()) / 4294967296.0 < rate;
}

SimFaultDecision CSimFaults::DecideFor(std::uint8_t frameType)
{
    if (m_config.onlyFrameType != 0 && frameType != m_config.onlyFrameType)
        return {};
    return Decide();
}

SimFaultDecision CSimFaults::Decide()
{
    SimFaultDecision d;
    // A dropped answer draws nothing further, so its other faults stay false or empty and are not
    // counted.
    if (Chance(m_config.drop)) {
        d.drop = true;
        ++m_counts.dropped;
        return d;
    }
    d.corrupt = Chance(m_config.corrupt);
    if (Chance(m_config.stray)) {
        std::size_t n = 1 + m_rng() % 6;
        for (std::size_t i = 0; i < n; ++i) {
            auto b = static_cast<std::uint8_t>(m_rng());
            // A stray byte equal to kFrameEscape is swapped for 0x55, so the noise never carries
            // that byte.
            d.stray.push_back(b == kFrameEscape ? 0x55 : b);
        }
        ++m_counts.stray;
    }
    d.wrongSlave = Chance(m_config.wrongSlave);
    if (m_config.delayMs > 0 && Chance(m_config.delayRate))
        d.delayMs = m_config.delayMs;
    m_counts.corrupted += d.corrupt;
    m_counts.wrongSlave += d.wrongSlave;
    m_counts.delayed += d.delayMs > 0;
    return d;
}

} // namespace tavo::sim
