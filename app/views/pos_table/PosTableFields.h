#pragma once
#include "models/PosTableItem.h"

#include <QString>

#include <cstdint>

namespace tavo {

// Which fields of an item its command uses, shared by the table and the
// item editor.
struct XCommandFields {
    bool position;
    bool lowSpeed;
    bool highSpeed;
    bool accel;
    bool decel;
    bool continuous;
    bool checkInpos;
    bool push;
};

inline constexpr int kPosCommandCount = 12;
inline constexpr std::uint16_t kMoveOriginCommand = 8;
inline constexpr std::uint16_t kClearPositionCommand = 9;
inline constexpr std::uint16_t kPushCommand = 10;

// The fields of a command below kPosCommandCount; an empty item uses none.
const XCommandFields& CommandFields(std::uint16_t command);
// The command's text as the item editor lists it (translated).
QString CommandText(int command);
// Absolute-position commands, whose position teaching may set.
bool IsTeachable(std::uint16_t command);
// v < count, or the 10000 form of such an item.
bool IsValidJumpTarget(std::uint32_t value, std::uint32_t count);
// SERVO kinds; Relaxis counts as one.
bool IsServoType(std::uint8_t modelCode);
// The PT set's sign mode is "pass": the trigger fields apply.
bool IsPassMode(std::uint8_t modelCode, std::uint16_t ptSet);

// The position table's columns.
enum PosColumn {
    kColNo, kColCommand, kColPosition, kColLowSpeed, kColHighSpeed, kColAccel, kColDecel, kColWait,
    kColContinuous, kColJump, kColJpt0, kColJpt1, kColJpt2, kColLoopCount, kColLoopJump, kColPtSet,
    kColLoopClear, kColCheckInpos, kColTriggerPos, kColTriggerTime, kColPushRatio, kColPushSpeed,
    kColPushPosition, kColPushMode, kPosColumnCount
};

struct XPosColumn {
    const char* header; // source text in context tavo::CViewPosTable
    int width;          // pixels, widened where the font needs more
    const char* widest; // the widest text its cells can show
};
const XPosColumn& PosColumnInfo(int column);

// What a cell of columns 1 to 23 shows for the item: blank where the item is
// empty or its command does not use the field.
QString PosCellText(const PosTableItem& item, int column, std::uint8_t modelCode, std::uint32_t count);

} // namespace tavo
