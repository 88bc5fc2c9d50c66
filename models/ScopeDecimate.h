#pragma once
#include "models/ScopeCsv.h"
#include "models/ScopeRing.h"

#include <cstddef>
#include <span>
#include <vector>

namespace tavo {

// The samples worth drawing of a trace over `columns` pixel columns: the
// samples are cut into at most `columns` runs of equal length, and of each
// run the least and the greatest are kept, in time order, so that no peak is
// lost however many samples share a column. Indices into `samples`.
std::vector<std::size_t> DecimateMinMax(std::span<const XScopeSample> samples, ScopeTrace trace, int columns);

// The samples where status bit `bit` differs from the sample before, and the
// first and last: a digital trace drawn as steps through them is exact.
std::vector<std::size_t> FlagEdges(std::span<const XScopeSample> samples, unsigned bit);

} // namespace tavo
