#pragma once
#include "models/ScopeCsv.h"
#include "models/ScopeRing.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tavo {

// When a triggered capture starts: a status flag's edge or a trace crossing a level.
struct XScopeTriggerRule {
    enum class Source { Flag, Trace } source = Source::Flag;
    unsigned flagBit = 0;
    ScopeTrace trace = ScopeTrace::ActualPos;
    std::int32_t level = 0;
    bool rising = true;
};

// Index of the first sample from `from` on (at least 1) where the rule fires
// against the sample before it.
std::optional<std::size_t> FindScopeTrigger(std::span<const XScopeSample> samples, std::size_t from,
                                            const XScopeTriggerRule& rule);

} // namespace tavo
