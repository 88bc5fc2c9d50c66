#pragma once
#include "models/ScopeRing.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavo {

// What a capture's file says about where it came from.
struct XScopeCsvHeader {
    std::uint8_t port = 0;
    std::uint8_t slave = 0;
    std::string model;
    std::uint32_t baud = 0;
    // The instant time 0 stands for; the first sample when none is given.
    std::optional<std::int64_t> timeZeroNs;
    // Further comment lines, after the baud rate.
    std::vector<std::string> notes;
};

// The analogue traces, in column order.
enum class ScopeTrace { CommandPos, ActualPos, ActualVel, PosError };
inline constexpr int kScopeTraceCount = 4;
const char* ScopeTraceColumn(ScopeTrace trace);
std::int32_t ScopeTraceValue(const XScopeSample& sample, ScopeTrace trace);

struct XScopeFlagColumn {
    unsigned bit;
    std::string name;
};

// A flag's name as its CSV column names it.
std::string ScopeCsvFlagColumn(const std::string& flagName);

// A capture as CSV: comment lines with drive, model and baud rate, then a
// column line; time in seconds from the header's time zero, positions in pulses,
// velocity in pulses per second, flags as 0/1.
std::string ScopeCsvText(const XScopeCsvHeader& header, std::span<const XScopeSample> samples,
                         std::span<const ScopeTrace> traces, std::span<const XScopeFlagColumn> flags);

} // namespace tavo
