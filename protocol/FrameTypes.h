#pragma once
#include "link/FrameTypes.h" // the command codes
#include "protocol/DriveNumbers.h"

#include <cstdint>

namespace tavo {


// Sizes of the fixed records and bitmaps on the wire.
inline constexpr std::uint32_t kFullStatusSize = 32;
inline constexpr std::uint32_t kPosTableItemSize = 64;
inline constexpr std::uint32_t kMotorDBSize = 64;
inline constexpr std::uint32_t kPosTableIsDataSize = 32;   // items 0 to 255
inline constexpr std::uint32_t kPosTableIsDataExSize = 8;  // 64 items per block
inline constexpr std::uint32_t kPosTableBlockItems = 64;
inline constexpr std::uint32_t kInfoTextMax = 248;         // text bytes of 0x01 / 0x05
inline constexpr std::uint32_t kSTEPVersionMax = 247;

} // namespace tavo
