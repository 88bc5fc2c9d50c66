/*
 * Turns the text of the bench's edit fields into numbers: a data value checked against the byte
 * width it will be appended with, a slave byte, a port number and a baud rate. Each function works
 * on its string_view alone and keeps no state.
 */
#include "framebench/FrameInput.h"

#include "platform/NetLine.h"

#include <charconv>
#include <cstdint>

namespace tavo {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

DataValue ParseDataNumber(std::string_view text, int width)
{
    if (text.empty())
        return {DataParse::Empty, 0};

    // Any width other than 1 or 2 gets the 4-byte range. The low bounds are signed and the high
    // bounds unsigned, so "255" and "-1" both fit one byte.
    const std::int64_t lowest = width == 1 ? -128 : width == 2 ? -32768 : INT32_MIN;
    const std::int64_t highest = width == 1 ? 0xFF : width == 2 ? 0xFFFF : UINT32_MAX;

    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    std::from_chars_result r{};
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        std::uint64_t u = 0;
        if (first == last || *first == '-' || *first == '+')
            return {DataParse::Failed, 0};
        r = std::from_chars(first, last, u, 16);
        // A value above INT64_MAX would turn negative in the cast below and be judged by the wrong
        // sign, so it is TooBig here.
        if (r.ec == std::errc() && r.ptr == last && u > static_cast<std::uint64_t>(INT64_MAX))
            return {DataParse::TooBig, 0};
        value = static_cast<std::int64_t>(u);
    } else {
        // from_chars takes no leading '+', so one is stepped over; a lone "+" or "+-5" keeps it
        // and ends as Failed.
        if (*first == '+' && first + 1 != last && *(first + 1) != '-')
            ++first;
        r = std::from_chars(first, last, value, 10);
    }
    if (r.ptr != last || r.ec == std::errc::invalid_argument)
        return {DataParse::Failed, 0};
    if (r.ec == std::errc::result_out_of_range || value < lowest || value > highest)
        return {DataParse::TooBig, 0};
    // Negatives keep their two's complement: "-1" gives 0xFFFFFFFF, and a 2-byte append keeps
    // 0xFFFF of it.
    return {DataParse::Ok, static_cast<std::uint32_t>(value)};
}

std::optional<std::uint8_t> SlaveLowByte(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // Only the low byte is kept, so the digits are summed modulo 256 and no
    // length of number can overflow.
    unsigned low = 0;
    for (char c : text) {
        if (!IsDigit(c))
            break;
        // Reading stops at the first non-digit, so text with no leading digit gives 0, not
        // nullopt. Example: "257" goes 2, 25, 257 % 256 = 1.
        low = (low * 10 + static_cast<unsigned>(c - '0')) % 256;
    }
    return static_cast<std::uint8_t>(low);
}

std::optional<std::uint8_t> ParsePortNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (ParseNetLine(text)) {
        const auto n = NetworkPortNumber(std::string(text));
        return n ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*n)) : std::nullopt;
    }
    unsigned value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so no length of input overflows.
        if (value > 255)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::uint32_t ParseBaudrate(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // The check after each digit keeps value below ten times UINT32_MAX plus 9, which 64 bits
        // hold.
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace tavo
