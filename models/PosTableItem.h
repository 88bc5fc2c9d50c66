#pragma once
#include "protocol/FrameTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace tavo {

// One position table item as the drive stores it: 64 bytes, little-endian,
// no padding. The same bytes travel in the item read and write commands.
struct PosTableItem {
    std::int32_t position = 0;
    std::uint32_t lowSpeed = 0;
    std::uint32_t highSpeed = 0;
    std::uint16_t accelTime = 0;
    std::uint16_t decelTime = 0;
    std::uint16_t command = 0;
    std::uint16_t waitTime = 0;
    std::uint16_t continuous = 0;
    std::uint16_t jumpTarget = 0;
    std::uint16_t jpt0 = 0;
    std::uint16_t jpt1 = 0;
    std::uint16_t jpt2 = 0;
    std::uint16_t loopCount = 0;
    std::uint16_t loopJumpTarget = 0;
    std::uint16_t ptSet = 0;
    std::uint16_t loopClearItem = 0;
    std::uint16_t checkInpos = 0;
    std::int32_t triggerPos = 0;
    std::uint16_t triggerTime = 0;
    std::uint16_t pushRatio = 0;
    std::uint32_t pushSpeed = 0;
    std::int32_t pushPosition = 0;
    std::uint16_t pushMode = 0;
    std::array<std::uint8_t, 6> reserved{};

    using Bytes = std::array<std::uint8_t, kPosTableItemSize>;

    static constexpr std::uint16_t kFirstEmptyCommand = 12;
    static constexpr std::uint16_t kEmptyCommand = 0xFFFF;
    static constexpr std::uint16_t kNoTarget = 0xFFFF;
    static constexpr std::uint16_t kJumpTargetOffset = 10000;

    static PosTableItem FromBytes(const std::uint8_t* bytes /* kPosTableItemSize */);
    void ToBytes(std::uint8_t* bytes /* kPosTableItemSize */) const;
    Bytes ToBytes() const;

    // All 64 bytes 0xFF: the record that erases an item.
    static PosTableItem Erased();

    bool IsEmpty() const { return command >= kFirstEmptyCommand; }
    void MarkEmpty() { command = kEmptyCommand; }
};

static_assert(sizeof(PosTableItem) == kPosTableItemSize, "the record is exactly the drive's 64 bytes");

bool operator==(const PosTableItem& a, const PosTableItem& b);

// The item's 23 values as a line of the position table file: command,
// position, speeds, times, jump targets, loop, trigger and push fields.
std::string FormatPosTableLine(const PosTableItem& item);

} // namespace tavo
