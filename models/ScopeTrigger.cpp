/*
 * Scans time-ordered scope samples for the first place where a trigger rule fires, testing each
 * sample against the one before it.
 */
#include "models/ScopeTrigger.h"

namespace tavo {

std::optional<std::size_t> FindScopeTrigger(std::span<const XScopeSample> samples, std::size_t from,
                                            const XScopeTriggerRule& rule)
{
    // The scan starts at index 1 at the least, because each test needs a previous sample; fewer
    // than two samples yield nullopt.
    for (std::size_t i = from < 1 ? 1 : from; i < samples.size(); ++i) {
        const XScopeSample& a = samples[i - 1];
        const XScopeSample& b = samples[i];
        bool fired = false;
        if (rule.source == XScopeTriggerRule::Source::Flag) {
            const bool was = (a.axisStatus >> rule.flagBit) & 1u;
            const bool is = (b.axisStatus >> rule.flagBit) & 1u;
            fired = rule.rising ? (!was && is) : (was && !is);
        } else {
            const std::int64_t va = ScopeTraceValue(a, rule.trace);
            const std::int64_t vb = ScopeTraceValue(b, rule.trace);
            // Rising needs the old value strictly below the level and the new one at or above it:
            // with level 100, 99 then 100 fires, but 100 then 101 does not.
            fired = rule.rising ? (va < rule.level && vb >= rule.level) : (va > rule.level && vb <= rule.level);
        }
        if (fired)
            return i;
    }
    return std::nullopt;
}

} // namespace tavo
