/*
 * Extracts a firmware version of the form "(Vmajor.minor.build)" from a drive's information text.
 */
#include "protocol/BoardInfo.h"

#include <cctype>

namespace tavo {

namespace {

bool IsDigitAt(const std::string& s, std::size_t i)
{
    return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

std::int32_t ReadNumber(const std::string& s, std::size_t& i)
{
    std::int64_t v = 0;
    while (IsDigitAt(s, i)) {
        // Once v reaches 0x7FFFFFFF it stops growing, but the remaining digits are still consumed.
        // The int64 holds at most about ten times the limit, and the result is clamped to
        // 0x7FFFFFFF.
        if (v < 0x7FFFFFFF)
            v = v * 10 + (s[i] - '0');
        ++i;
    }
    return static_cast<std::int32_t>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
}

} // namespace

bool ParseFirmwareVersion(const std::string& text, std::int32_t& major, std::int32_t& minor,
                          std::int32_t& build)
{
    major = minor = build = 0;
    // Only the last '(' is considered: "A (x) (V2.10.3)" gives 2, 10, 3, while "(V3.x" gives 3, 0,
    // 0 and still returns true.
    auto open = text.rfind('(');
    if (open == std::string::npos || open + 1 >= text.size() ||
        std::toupper(static_cast<unsigned char>(text[open + 1])) != 'V')
        return false;
    std::size_t i = open + 2;
    if (!IsDigitAt(text, i))
        return false;
    major = ReadNumber(text, i);
    // A dot that is not followed by a digit ends parsing, leaving the remaining parts at 0.
    if (i < text.size() && text[i] == '.' && IsDigitAt(text, i + 1)) {
        ++i;
        minor = ReadNumber(text, i);
        if (i < text.size() && text[i] == '.' && IsDigitAt(text, i + 1)) {
            ++i;
            build = ReadNumber(text, i);
        }
    }
    return true;
}

} // namespace tavo
