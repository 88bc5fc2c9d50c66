#pragma once
#include <cstdint>

namespace tavo {

// Monotonic millisecond tick; wraps like a 32-bit multimedia timer, so compare
// ticks only by unsigned difference.
std::uint32_t TickMs();

} // namespace tavo
