#pragma once
#include <cstdint>

namespace tavo {

// The numbers a drive and the program agree on beyond the frame types: model
// codes, parameter roles, I/O logics and axis status bits. Every user names
// them from here, so that one number has one spelling.

// Model codes of the board information record.
namespace modelcode {
inline constexpr std::uint8_t ServoVimaQ = 1;
inline constexpr std::uint8_t ServoVimaQADC = 3;
inline constexpr std::uint8_t Relaxis = 10;
inline constexpr std::uint8_t StepVimaQ = 20;
inline constexpr std::uint8_t ServoVimaQAll = 30;
inline constexpr std::uint8_t ServoVimaQAll60i = 31;
inline constexpr std::uint8_t ServoVimaQAllAbs = 35;
inline constexpr std::uint8_t StepVimaQAll = 40;
inline constexpr std::uint8_t ServoVimaQMini = 50;
inline constexpr std::uint8_t StepVimaQMini = 60;
} // namespace modelcode

// Parameter numbers with a role the program relies on; a few roles depend on
// the kind of drive.
namespace param {
inline constexpr std::uint32_t Resolution = 0; // STEP, SERVO; encoder multiply on Relaxis
inline constexpr std::uint32_t MoveSpeed = 1;  // also the high-speed limit
inline constexpr std::uint32_t StartSpeed = 2; // also the low-speed limit
inline constexpr std::uint32_t AccelTime = 3;
inline constexpr std::uint32_t DecelTime = 4;
inline constexpr std::uint32_t MaxSpeedRatio = 5; // percent
inline constexpr std::uint32_t JogSpeed = 6;
inline constexpr std::uint32_t JogAccDecTime = 8;
inline constexpr std::uint32_t AlarmOutputLevel = 9;    // level of output logic "Alarm"
inline constexpr std::uint32_t ServoOnInputLevel = 10;  // SERVO, Relaxis: input logic "Servo On"
inline constexpr std::uint32_t RunStopOutputLevel = 10; // STEP: output logic "Run/Stop"
inline constexpr std::uint32_t AlarmResetInputLevel = 11;
inline constexpr std::uint32_t SwPlusLimit = 12;
inline constexpr std::uint32_t SwMinusLimit = 13;
inline constexpr std::uint32_t StopMethod = 14;
inline constexpr std::uint32_t HwLimitStopMode = 15;
inline constexpr std::uint32_t LimitInputLevel = 16; // both "Limit +" and "Limit -"
inline constexpr std::uint32_t OrgSpeed = 17;
inline constexpr std::uint32_t OrgSearchSpeed = 18;
inline constexpr std::uint32_t OrgAccDecTime = 19;
inline constexpr std::uint32_t OrgMethod = 20;
inline constexpr std::uint32_t OrgDir = 21;
inline constexpr std::uint32_t OrgOffset = 22;
inline constexpr std::uint32_t OrgPositionSet = 23;
inline constexpr std::uint32_t OriginInputLevel = 24; // input logic "Origin"
inline constexpr std::uint32_t InPositionValue = 26;  // SERVO
inline constexpr std::uint32_t StepMotorDir = 26;     // STEP
inline constexpr std::uint32_t PulseType = 26;        // Relaxis
inline constexpr std::uint32_t PosTrackingLimit = 27; // SERVO
inline constexpr std::uint32_t EncoderDir = 27;       // Relaxis
inline constexpr std::uint32_t MotorDir = 28;         // SERVO, Relaxis
} // namespace param

// Values of parameter OrgMethod.
namespace orgmethod {
inline constexpr std::int32_t Origin = 0;
inline constexpr std::int32_t ZOrigin = 1;
inline constexpr std::int32_t LimitOrigin = 2;
} // namespace orgmethod

// Input logics; 0 is "not wired", bit logic - 1 of the input word.
namespace inlogic {
inline constexpr std::uint8_t LimitPlus = 1;
inline constexpr std::uint8_t LimitMinus = 2;
inline constexpr std::uint8_t Origin = 3;
inline constexpr std::uint8_t ClearPos = 4;
inline constexpr std::uint8_t PtA0 = 5; // PT A0 to PT A7 follow
inline constexpr std::uint8_t PtStart = 13;
inline constexpr std::uint8_t Stop = 14;
inline constexpr std::uint8_t JogPlus = 15;
inline constexpr std::uint8_t JogMinus = 16;
inline constexpr std::uint8_t AlarmReset = 17;
inline constexpr std::uint8_t ServoOn = 18;
inline constexpr std::uint8_t Pause = 19;
inline constexpr std::uint8_t OriginSearch = 20;
inline constexpr std::uint8_t Teaching = 21;
inline constexpr std::uint8_t EStop = 22;
inline constexpr std::uint8_t JptIn0 = 23; // JPT IN 0 to JPT IN 2 follow
inline constexpr std::uint8_t JptStart = 26;
inline constexpr std::uint8_t UserIn0 = 27;
} // namespace inlogic

// Output logics; bit logic - 1 of the output word.
namespace outlogic {
inline constexpr std::uint8_t CompareOut = 1;
inline constexpr std::uint8_t InPosition = 2;
inline constexpr std::uint8_t Alarm = 3;
inline constexpr std::uint8_t Moving = 4; // "Run/Stop" on STEP drives
inline constexpr std::uint8_t RunStop = 4;
inline constexpr std::uint8_t AccDec = 5;
inline constexpr std::uint8_t Ack = 6;
inline constexpr std::uint8_t End = 7;
inline constexpr std::uint8_t AlarmBlink = 8;
inline constexpr std::uint8_t OrgSearchOk = 9;
inline constexpr std::uint8_t ServoReady = 10;
inline constexpr std::uint8_t Brake = 12;
inline constexpr std::uint8_t PtOut0 = 13; // PT OUT 0 to PT OUT 2 (3 on ALL Abs) follow
inline constexpr std::uint8_t UserOut0 = 16;
} // namespace outlogic

// The bit of a logic in the input or output word.
constexpr std::uint32_t LogicBit(std::uint8_t logic)
{
    return logic == 0 ? 0 : 1u << (logic - 1);
}

// Axis status bits (the SERVO meaning; STEP and Relaxis drives give some of
// the low error bits other names).
namespace axisbit {
inline constexpr unsigned ErrorAll = 0;
inline constexpr unsigned HwPlusLimit = 1;
inline constexpr unsigned HwMinusLimit = 2;
inline constexpr unsigned SwPlusLimit = 3;
inline constexpr unsigned SwMinusLimit = 4;
inline constexpr unsigned ErrOverload = 11;
inline constexpr unsigned EmgStop = 16;
inline constexpr unsigned SlowStop = 17;
inline constexpr unsigned OrgReturning = 18;
inline constexpr unsigned InPosition = 19;
inline constexpr unsigned ServoOn = 20;
inline constexpr unsigned AlarmReset = 21; // also STEP's alarm-reset state
inline constexpr unsigned PTStopped = 22;
inline constexpr unsigned OriginSensor = 23;
inline constexpr unsigned ZPulse = 24;
inline constexpr unsigned OrgRetOk = 25;
inline constexpr unsigned MotionDir = 26;
inline constexpr unsigned Motioning = 27;
inline constexpr unsigned MotionPause = 28;
inline constexpr unsigned MotionAccel = 29;
inline constexpr unsigned MotionDecel = 30;
inline constexpr unsigned MotionConstant = 31;
} // namespace axisbit

inline constexpr std::uint32_t kAxisOrgReturning = 1u << axisbit::OrgReturning;
inline constexpr std::uint32_t kAxisInPosition = 1u << axisbit::InPosition;
inline constexpr std::uint32_t kAxisServoOn = 1u << axisbit::ServoOn;
inline constexpr std::uint32_t kAxisAlarmReset = 1u << axisbit::AlarmReset;
inline constexpr std::uint32_t kAxisPTStopped = 1u << axisbit::PTStopped;
inline constexpr std::uint32_t kAxisMotioning = 1u << axisbit::Motioning;
// A motion runs while any of these is set.
inline constexpr std::uint32_t kAxisMotionBits =
    kAxisMotioning | (1u << axisbit::MotionAccel) | (1u << axisbit::MotionDecel) | (1u << axisbit::MotionConstant);

} // namespace tavo
