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

} // namespace tavo
