/*
 * Formats a byte count as plain bytes below 1000, else in 1024-based KB, MB or GB, showing two,
 * one or no decimals so at most three digits appear, cut rather than rounded.
 */
#include "updater/ByteSize.h"

#include <cstdio>

namespace tavo {

std::string FormatByteSize(std::uint64_t bytes)
{
    static constexpr const char* kUnits[] = {"KB", "MB", "GB"};
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    // The unit is the first whose value stays below 1000.
    int unit = 0;
    std::uint64_t scale = 1024;
    // 4,990,000 bytes passes 1000 * 1024 but not 1000 * 1048576, so scale 1048576 and MB;
    // hundredths are 499000000 / 1048576 = 475, giving "4.75 MB". 1000 bytes gives "0.97 KB".
    while (unit < 2 && bytes >= 1000 * scale) {
        scale *= 1024;
        ++unit;
    }
    // Work in hundredths, cut toward zero.
    std::uint64_t hundredths = bytes * 100 / scale;
    // Above UINT64_MAX / 100 the product wraps, so it divides first and drops the fractional
    // hundredths.
    if (bytes > UINT64_MAX / 100)
        hundredths = bytes / scale * 100;
    char buf[64];
    std::uint64_t whole = hundredths / 100;
    if (whole < 10)
        std::snprintf(buf, sizeof buf, "%llu.%02llu %s", static_cast<unsigned long long>(whole),
                      static_cast<unsigned long long>(hundredths % 100), kUnits[unit]);
    else if (whole < 100)
        std::snprintf(buf, sizeof buf, "%llu.%llu %s", static_cast<unsigned long long>(whole),
                      static_cast<unsigned long long>(hundredths % 100 / 10), kUnits[unit]);
    else
        std::snprintf(buf, sizeof buf, "%llu %s", static_cast<unsigned long long>(whole), kUnits[unit]);
    return buf;
}

} // namespace tavo
