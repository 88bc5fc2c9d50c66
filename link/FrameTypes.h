#pragma once
#include <cstdint>

namespace tavo {

// Command codes of the drive protocol, shared by the master and the simulator.
namespace frametype {
inline constexpr std::uint8_t GetBoardInfo = 0x01;
inline constexpr std::uint8_t GetMotorInfo = 0x05;
inline constexpr std::uint8_t GetBaseResolution = 0x06;
inline constexpr std::uint8_t GetFirmwareType = 0x07;
inline constexpr std::uint8_t STEPGetCurrent = 0x0B;
inline constexpr std::uint8_t STEPSetCurrent = 0x0C;
inline constexpr std::uint8_t STEPVersion = 0x0D;
inline constexpr std::uint8_t STEPGetMotorDB = 0x0E;
inline constexpr std::uint8_t STEPSetMotorDB = 0x0F;
inline constexpr std::uint8_t SaveAllParameters = 0x10;
inline constexpr std::uint8_t GetROMParameter = 0x11;
inline constexpr std::uint8_t SetParameter = 0x12;
inline constexpr std::uint8_t GetParameter = 0x13;
inline constexpr std::uint8_t SetIOOutput = 0x20;
inline constexpr std::uint8_t SetIOInput = 0x21;
inline constexpr std::uint8_t GetIOInput = 0x22;
inline constexpr std::uint8_t GetIOOutput = 0x23;
inline constexpr std::uint8_t SetIOAssignMap = 0x24;
inline constexpr std::uint8_t GetIOAssignMap = 0x25;
inline constexpr std::uint8_t IOAssignMapReadROM = 0x26;
inline constexpr std::uint8_t ServoEnable = 0x2A;
inline constexpr std::uint8_t ServoAlarmReset = 0x2B;
inline constexpr std::uint8_t StepAlarmReset = 0x2C;
inline constexpr std::uint8_t MoveStop = 0x31;
inline constexpr std::uint8_t EmergencyStop = 0x32;
inline constexpr std::uint8_t MoveOriginSingleAxis = 0x33;
inline constexpr std::uint8_t MoveSingleAxisAbsPos = 0x34;
inline constexpr std::uint8_t MoveSingleAxisIncPos = 0x35;
inline constexpr std::uint8_t MoveToLimit = 0x36;
inline constexpr std::uint8_t MoveVelocity = 0x37;
inline constexpr std::uint8_t GetAxisStatus = 0x40;
inline constexpr std::uint8_t GetFullStatus = 0x43;
inline constexpr std::uint8_t SetCommandPos = 0x50;
inline constexpr std::uint8_t CheckAlive = 0x51;
inline constexpr std::uint8_t SetActualPos = 0x52;
inline constexpr std::uint8_t ClearPosition = 0x56;
inline constexpr std::uint8_t PosTableReadItem = 0x60;
inline constexpr std::uint8_t PosTableWriteItem = 0x61;
inline constexpr std::uint8_t PosTableReadROM = 0x62;
inline constexpr std::uint8_t PosTableWriteROM = 0x63;
inline constexpr std::uint8_t PosTableRunItem = 0x64;
inline constexpr std::uint8_t PosTableIsData = 0x65;
inline constexpr std::uint8_t PosTableRunOneItem = 0x68;
inline constexpr std::uint8_t PosTableStepState = 0x69;
inline constexpr std::uint8_t PosTableIsDataEx = 0x6C;
} // namespace frametype

// Codes that only the transport's list of harmless repeats names: reads that
// no operation of ours sends.
namespace frametype {
inline constexpr std::uint8_t UnsentRead30 = 0x30;
inline constexpr std::uint8_t UnsentRead41 = 0x41;
inline constexpr std::uint8_t UnsentRead42 = 0x42;
inline constexpr std::uint8_t UnsentRead53 = 0x53;
inline constexpr std::uint8_t UnsentRead54 = 0x54;
inline constexpr std::uint8_t UnsentRead55 = 0x55;
inline constexpr std::uint8_t UnsentRead66 = 0x66;
inline constexpr std::uint8_t UnsentRead91 = 0x91;
} // namespace frametype

// What the transport may do with a request that got no usable answer.
enum class RepeatRule : std::uint8_t {
    // Sent again after a time-out or a damaged answer: its repetition does no harm.
    Repeat,
    // Sent once: the drive may have acted on it, so the exchange fails and the
    // caller reports it (or checks the drive's state, as a parameter write does).
    Once,
};

struct XFrameRule {
    std::uint8_t frameType;
    RepeatRule repeat;
    // Every instance of the request gets the same answer (no request data, a
    // constant reply): a late answer to an earlier one is as good as its own.
    bool sameAnswerAlways;
};

// Every frame type the suite sends or names. A type missing here is sent once.
inline constexpr XFrameRule kFrameRules[] = {
    {frametype::GetBoardInfo, RepeatRule::Repeat, true},
    {frametype::GetMotorInfo, RepeatRule::Repeat, true},
    {frametype::GetBaseResolution, RepeatRule::Repeat, true},
    {frametype::GetFirmwareType, RepeatRule::Repeat, true},
    {frametype::STEPGetCurrent, RepeatRule::Repeat, false},
    {frametype::STEPSetCurrent, RepeatRule::Once, false},
    {frametype::STEPVersion, RepeatRule::Repeat, true},
    {frametype::STEPGetMotorDB, RepeatRule::Repeat, false},
    {frametype::STEPSetMotorDB, RepeatRule::Once, false},
    {frametype::SaveAllParameters, RepeatRule::Once, false},
    {frametype::GetROMParameter, RepeatRule::Repeat, false},
    {frametype::SetParameter, RepeatRule::Once, false},
    {frametype::GetParameter, RepeatRule::Repeat, false},
    {frametype::SetIOOutput, RepeatRule::Once, false},
    {frametype::SetIOInput, RepeatRule::Once, false},
    {frametype::GetIOInput, RepeatRule::Repeat, false},
    {frametype::GetIOOutput, RepeatRule::Repeat, false},
    {frametype::SetIOAssignMap, RepeatRule::Once, false},
    {frametype::GetIOAssignMap, RepeatRule::Repeat, false},
    {frametype::IOAssignMapReadROM, RepeatRule::Repeat, false}, // reloading twice is reloading once
    {frametype::ServoEnable, RepeatRule::Once, false},
    {frametype::ServoAlarmReset, RepeatRule::Once, false},
    {frametype::StepAlarmReset, RepeatRule::Once, false},
    {frametype::UnsentRead30, RepeatRule::Repeat, false},
    {frametype::MoveStop, RepeatRule::Once, false},
    {frametype::EmergencyStop, RepeatRule::Once, false},
    {frametype::MoveOriginSingleAxis, RepeatRule::Once, false},
    {frametype::MoveSingleAxisAbsPos, RepeatRule::Once, false},
    {frametype::MoveSingleAxisIncPos, RepeatRule::Once, false},
    {frametype::MoveToLimit, RepeatRule::Once, false},
    {frametype::MoveVelocity, RepeatRule::Once, false},
    {frametype::GetAxisStatus, RepeatRule::Repeat, false},
    {frametype::UnsentRead41, RepeatRule::Repeat, false},
    {frametype::UnsentRead42, RepeatRule::Repeat, false},
    {frametype::GetFullStatus, RepeatRule::Repeat, false},
    {frametype::SetCommandPos, RepeatRule::Once, false},
    {frametype::CheckAlive, RepeatRule::Repeat, true}, // its answer is not read
    {frametype::SetActualPos, RepeatRule::Once, false},
    {frametype::UnsentRead53, RepeatRule::Repeat, false},
    {frametype::UnsentRead54, RepeatRule::Repeat, false},
    {frametype::UnsentRead55, RepeatRule::Repeat, false},
    {frametype::ClearPosition, RepeatRule::Once, false},
    {frametype::PosTableReadItem, RepeatRule::Repeat, false},
    {frametype::PosTableWriteItem, RepeatRule::Once, false},
    {frametype::PosTableReadROM, RepeatRule::Repeat, false}, // reloading twice is reloading once
    {frametype::PosTableWriteROM, RepeatRule::Once, false},
    {frametype::PosTableRunItem, RepeatRule::Once, false},
    {frametype::PosTableIsData, RepeatRule::Repeat, false},
    {frametype::UnsentRead66, RepeatRule::Repeat, false},
    {frametype::PosTableRunOneItem, RepeatRule::Once, false},
    {frametype::PosTableStepState, RepeatRule::Repeat, false},
    {frametype::PosTableIsDataEx, RepeatRule::Repeat, false},
    {frametype::UnsentRead91, RepeatRule::Repeat, false},
};

// The row of `frameType`; a type without a row is sent once.
constexpr XFrameRule FrameRuleOf(std::uint8_t frameType)
{
    for (const XFrameRule& r : kFrameRules)
        if (r.frameType == frameType)
            return r;
    return {frameType, RepeatRule::Once, false};
}

constexpr bool IsRepeatable(std::uint8_t frameType)
{
    return FrameRuleOf(frameType).repeat == RepeatRule::Repeat;
}

} // namespace tavo
