/*
 * Decodes four hex-text grid cells into byte, word and dword values, each shown unsigned and
 * signed.
 */
#include "framebench/FrameReadout.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace tavo {

namespace {

std::uint8_t CellByte(const std::string& text)
{
    std::string_view s = text;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s.remove_prefix(2);
    std::uint32_t value = 0;
    // A failed parse leaves value at 0, and the cast keeps only the low byte.
    std::from_chars(s.data(), s.data() + s.size(), value, 16);
    return static_cast<std::uint8_t>(value);
}

std::string Format(const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

CellReadout ReadCells(const std::array<std::string, 4>& cells)
{
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = CellByte(cells[static_cast<std::size_t>(i)]);
    // The first cell is the low byte: cells "0x34" and "0x12" give word 0x1234, 4660.
    const std::uint16_t word = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    const std::uint32_t dword = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                (static_cast<std::uint32_t>(b[2]) << 16) |
                                (static_cast<std::uint32_t>(b[3]) << 24);
    const auto signedByte = static_cast<std::int8_t>(b[0]);

    CellReadout out;
    out.byteText = Format("%lld", b[0]);
    // Printable ASCII only: 0x41 shows as "65(A)", 0xFF as "-1" with no character.
    if (b[0] >= 0x20 && b[0] < 0x7F) {
        char text[32];
        std::snprintf(text, sizeof text, "%d(%c)", signedByte, static_cast<char>(b[0]));
        out.charText = text;
    } else {
        out.charText = Format("%lld", signedByte);
    }
    out.wordText = Format("%lld", word);
    // The signed texts reinterpret the same bits, so word 0xFFFF reads 65535 and -1.
    out.shortText = Format("%lld", static_cast<std::int16_t>(word));
    out.dwordText = Format("%lld", dword);
    out.longText = Format("%lld", static_cast<std::int32_t>(dword));
    return out;
}

} // namespace tavo
