/*
 * Picks the sample indices worth drawing: DecimateMinMax keeps each run's extremes of an analogue
 * trace, and FlagEdges keeps the changes of one status bit.
 */
#include "models/ScopeDecimate.h"

#include <algorithm>

namespace tavo {

std::vector<std::size_t> DecimateMinMax(std::span<const XScopeSample> samples, ScopeTrace trace, int columns)
{
    const std::size_t n = samples.size();
    // Rounded up, so that there are never more runs than columns.
    const auto width = static_cast<std::size_t>(std::max(1, columns));
    // With 1000 samples over 300 columns, a run is 4 samples long, giving 250 runs.
    const std::size_t perColumn = std::max<std::size_t>(1, (n + width - 1) / width);
    std::vector<std::size_t> kept;
    kept.reserve(2 * (n / perColumn) + 2);
    for (std::size_t i = 0; i < n; i += perColumn) {
        const std::size_t end = std::min(n, i + perColumn);
        std::size_t lo = i, hi = i;
        for (std::size_t k = i; k < end; ++k) {
            const std::int32_t v = ScopeTraceValue(samples[k], trace);
            if (v < ScopeTraceValue(samples[lo], trace))
                lo = k;
            if (v > ScopeTraceValue(samples[hi], trace))
                hi = k;
        }
        // Pushing the lower index first keeps time order; a run whose least and greatest are the
        // same sample adds it once.
        kept.push_back(std::min(lo, hi));
        if (lo != hi)
            kept.push_back(std::max(lo, hi));
    }
    return kept;
}

std::vector<std::size_t> FlagEdges(std::span<const XScopeSample> samples, unsigned bit)
{
    std::vector<std::size_t> kept;
    // Starting at -1 makes the first sample always differ, so it is always kept.
    int last = -1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int v = static_cast<int>((samples[i].axisStatus >> bit) & 1u);
        if (v != last || i + 1 == samples.size())
            kept.push_back(i);
        last = v;
    }
    return kept;
}

} // namespace tavo
