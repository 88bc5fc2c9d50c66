#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavo {

enum class DataParse { Ok, Empty, Failed, TooBig };

struct DataValue {
    DataParse result = DataParse::Empty;
    std::uint32_t bits = 0; // the value in two's complement, ready to cut to its width
};

// A data edit's text for an append of `width` bytes (1, 2 or 4): "0x"/"0X"
// and unsigned hexadecimal, or signed decimal; the whole text must be a number.
// 1 byte takes -128..255, 2 bytes -32768..65535, 4 bytes whatever 32 bits hold.
DataValue ParseDataNumber(std::string_view text, int width);

// Low byte of the decimal number at the start of `text`; nullopt when empty.
std::optional<std::uint8_t> SlaveLowByte(std::string_view text);

// A COM number 1..255 written in decimal digits, or the port number of a
// network line (tcp://HOST:PORT, rfc2217://HOST:PORT); nullopt otherwise.
std::optional<std::uint8_t> ParsePortNumber(std::string_view text);

// Leading decimal digits of `text`, 0 when there are none; large values
// saturate instead of wrapping.
std::uint32_t ParseBaudrate(std::string_view text);

} // namespace tavo
