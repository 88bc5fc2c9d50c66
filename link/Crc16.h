#pragma once
#include <cstddef>
#include <cstdint>

namespace tavo {

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final
// XOR. Over a body that ends with its own CRC (low byte first) it yields 0.
std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t length, std::uint16_t crc = 0xFFFF);

} // namespace tavo
