/*
 * Truncates steady_clock milliseconds to 32 bits, so the tick wraps about every 49.7 days.
 */
#include "platform/Tick.h"

#include <chrono>

namespace tavo {

std::uint32_t TickMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace tavo
