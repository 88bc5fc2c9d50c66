#pragma once
#include "protocol/DriveNumbers.h"
#include "sim/SimAxis.h"
#include "sim/SimClock.h"
#include "sim/SimIoMap.h"
#include "sim/SimModel.h"
#include "sim/SimParams.h"
#include "sim/SimPosTable.h"
#include "sim/SimTableRunner.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo::sim {

// How one simulated drive differs from a plain drive of its model.
struct SimDriveOptions {
    bool refuseFirmwareType = false;  // answers 0x07 with 0x80
    bool noIsDataEx = false;          // does not know 0x6C
    std::string infoText;             // replaces the model's information text
    std::optional<std::uint8_t> reportedModel; // model number it claims
    std::uint8_t firmwareType = 0;
    bool servoOnAtStart = false;
    SimMachine machine;
};

// Axis status bits the simulated drives drive.
namespace axis {
inline constexpr std::uint32_t ErrorAll = 1u << axisbit::ErrorAll;
inline constexpr std::uint32_t HwPlusLimit = 1u << axisbit::HwPlusLimit;
inline constexpr std::uint32_t HwMinusLimit = 1u << axisbit::HwMinusLimit;
inline constexpr std::uint32_t ErrOverload = 1u << axisbit::ErrOverload;
inline constexpr std::uint32_t EmgStop = 1u << axisbit::EmgStop;
inline constexpr std::uint32_t SlowStop = 1u << axisbit::SlowStop;
inline constexpr std::uint32_t OrgReturning = 1u << axisbit::OrgReturning;
inline constexpr std::uint32_t InPosition = 1u << axisbit::InPosition;
inline constexpr std::uint32_t ServoOn = 1u << axisbit::ServoOn;
inline constexpr std::uint32_t AlarmReset = 1u << axisbit::AlarmReset;
inline constexpr std::uint32_t PtStopped = 1u << axisbit::PTStopped;
inline constexpr std::uint32_t OriginSensor = 1u << axisbit::OriginSensor;
inline constexpr std::uint32_t OrgRetOk = 1u << axisbit::OrgRetOk;
inline constexpr std::uint32_t MotionDir = 1u << axisbit::MotionDir;
inline constexpr std::uint32_t Motioning = 1u << axisbit::Motioning;
inline constexpr std::uint32_t MotionAccel = 1u << axisbit::MotionAccel;
inline constexpr std::uint32_t MotionDecel = 1u << axisbit::MotionDecel;
inline constexpr std::uint32_t MotionConstant = 1u << axisbit::MotionConstant;
} // namespace axis

// Drive status bytes.
namespace status {
inline constexpr std::uint8_t Ok = 0x00;
inline constexpr std::uint8_t FrameTypeError = 0x80;
inline constexpr std::uint8_t DataError = 0x81;
inline constexpr std::uint8_t PacketError = 0x82;
inline constexpr std::uint8_t RunFail = 0x85;
inline constexpr std::uint8_t ResetFail = 0x86;
inline constexpr std::uint8_t ServoOnAlarm = 0x87;
inline constexpr std::uint8_t ServoOnEmergency = 0x88;
inline constexpr std::uint8_t ServoOnExternal = 0x89;
inline constexpr std::uint8_t PacketCrcError = 0xAA;
} // namespace status

// One simulated drive: its model, parameters, I/O map and words, position
// table and axis. Time comes from the clock; Update brings everything up to
// the clock's present before anything is read or done.
class CSimDrive : private CSimTableRunner::Host {
public:
    struct FullStatus {
        std::uint32_t input = 0;
        std::uint32_t output = 0;
        std::uint32_t axis = 0;
        std::int32_t commandPos = 0;
        std::int32_t actualPos = 0;
        std::int32_t posError = 0;
        std::int32_t velocity = 0;
        std::uint16_t runningItem = 0;
    };

    CSimDrive(std::uint8_t slave, const SimModel& model, SimDriveOptions options, const CSimClock& clock);

    void Update();
    // When the motion under way ends or the table's next step is due, in the
    // drive's seconds; none while nothing is planned.
    std::optional<double> NextChange() const;

    std::uint8_t Slave() const { return m_slave; }
    const SimModel& Model() const { return m_model; }
    const SimDriveOptions& Options() const { return m_options; }
    CSimParams& Params() { return m_params; }
    CSimIoMap& IoMap() { return m_ioMap; }
    CSimPosTable& PosTable() { return m_table; }
    const CSimTableRunner& Runner() const { return m_runner; }

    FullStatus Status() const;
    std::uint32_t AxisStatus() const { return Status().axis; }
    // A drive that reports this axis word whatever it does (nullopt: its
    // own), so that a window can be shown every bit.
    void ShowAxisWord(std::optional<std::uint32_t> word) { m_axisWordShown = word; }
    std::uint32_t InputWord() const override;
    std::uint32_t OutputWord() const;
    bool IsServoOn() const { return m_servoOn; }
    // On the drive's clock, in seconds: when the motion under way began (while
    // standing: when the last one ended) and when it will end.
    double MotionStartS() const { return m_axis.StartTime(); }
    double MotionEndS() const { return m_axis.EndTime(); }
    // Where the motion under way goes (while standing: where the drive stands).
    std::int32_t MotionTarget() const { return m_axis.CommandPos(m_axis.EndTime()); }
    void SetOnMotionStart(std::function<void(const CSimAxis::MotionStart&)> hook)
    {
        m_axis.SetOnMotionStart(std::move(hook));
    }

    // Commands; each returns the drive's status byte.
    std::uint8_t SetParameter(std::uint32_t n, std::int32_t v);
    std::uint8_t SetIoMap(std::uint32_t index, std::uint32_t mask, std::uint8_t level);
    // Parameters and the I/O map go to ROM together; the map comes back alone.
    void SaveAllToRom();
    void ReloadIoMapFromRom();
    // Switching the drive off and on, as far as its memory goes: RAM comes
    // back from ROM.
    void PowerCycle();
    // A faulty drive: it answers a write of parameter n with success but keeps
    // the old value.
    void SetParameterStuck(std::uint32_t n, bool stuck);
    void SetVirtualInputs(std::uint32_t on, std::uint32_t off);
    void SetUserOutputs(std::uint32_t on, std::uint32_t off);
    std::uint8_t ServoEnable(bool on);
    std::uint8_t ServoAlarmReset();
    std::uint8_t StepAlarmReset(bool flag);
    std::uint8_t MoveAbs(std::int32_t pos, std::uint32_t vel);
    std::uint8_t MoveInc(std::int32_t dist, std::uint32_t vel);
    std::uint8_t MoveToLimit(std::uint32_t vel, bool plus);
    std::uint8_t MoveVelocity(std::uint32_t vel, bool plus);
    std::uint8_t MoveOrigin();
    std::uint8_t MoveStop();
    std::uint8_t EmergencyStop();
    std::uint8_t SetCommandPos(std::int32_t p);
    std::uint8_t SetActualPos(std::int32_t p);
    std::uint8_t ClearPosition();
    std::uint8_t RunItem(std::uint16_t item);
    std::uint8_t RunOneItem(bool next, std::uint16_t item);
    std::uint8_t StepState() const { return m_runner.StepState(); }

    // STEP drives: motor currents by selector and the motor data block chosen.
    struct StepSettings {
        std::uint16_t currents[2] = {1500, 500}; // run, stop; mA
        std::uint8_t motorDbSelector = 0;
    };
    StepSettings& Step() { return m_step; }

    // The world around the drive, for tests and the demo.
    // A silent drive hears nothing: as if its cable were pulled off the line.
    void SetSilent(bool silent) { m_silent = silent; }
    bool IsSilent() const { return m_silent; }
    void RaiseAlarm(std::uint32_t errorBit = axis::ErrOverload);
    // The cause went away and the alarm was reset (an alarm reset from the line would do the same).
    void ClearAlarm() { m_alarmBits = 0; }
    // Drives an input pin from outside: the logic wired to it becomes active.
    bool AssertInputPin(std::uint8_t pin, bool active);

private:
    // Runner host.
    CSimTableRunner::ItemStart StartItem(const SimPosItem& item, double t) override;
    bool MotionBusy() const override { return m_axis.Busy(); }
    double MotionEnd() const override { return m_axis.EndTime(); }
    const CSimPosTable& Table() const override { return m_table; }

    double Now() const { return m_clock.NowS(); }
    std::uint8_t CanMove() const;
    void StartOrigin(double t);
    bool EStopActive() const;
    void InputsChanged(std::uint32_t before);
    void StopAll(double t, bool hard);
    std::uint32_t DerivedOutputs() const;
    std::uint32_t DerivedOutputMask() const;
    // Keeps the level parameters and the pins carrying their logics equal.
    void LevelParameterChanged(std::uint32_t n);
    void PinLevelChanged(std::uint32_t index);

    std::uint8_t m_slave;
    const SimModel& m_model;
    SimDriveOptions m_options;
    const CSimClock& m_clock;
    CSimParams m_params;
    CSimIoMap m_ioMap;
    CSimPosTable m_table;
    CSimTableRunner m_runner;
    CSimAxis m_axis;

    bool m_servoOn = false;
    bool m_silent = false;
    std::uint32_t m_alarmBits = 0;
    std::optional<std::uint32_t> m_axisWordShown;
    bool m_eStopLatch = false;
    bool m_stepAlarmReset = false;
    std::uint32_t m_virtualInputs = 0;
    std::uint32_t m_assertedPins = 0;
    std::uint32_t m_userOutputs = 0;
    StepSettings m_step;
    std::vector<std::uint32_t> m_stuckParams;
};

} // namespace tavo::sim
