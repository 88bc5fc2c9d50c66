/*
 * Simulates one drive around a CSimAxis. Commands from CSimCommandSet and edges on its inputs both
 * end in the move, stop and alarm methods here, which check CanMove, clear the emergency latch and
 * start a profile on the axis. Time comes from the shared clock on each call, and Update is to run
 * before state is read or changed, so that ended motions are finished and due table-runner events
 * are handled. The status word, input word and output word are all computed on demand from the
 * axis, alarm bits, pins and parameters. Level parameters and I/O map pin levels are kept in step
 * in both directions.
 */
#include "sim/SimDrive.h"

#include "protocol/DriveNumbers.h"

#include <algorithm>
#include <cmath>

namespace tavo::sim {

namespace {
// A servo follows its command a little behind, in proportion to the speed.
constexpr double kServoLagS = 0.0005;
// Origin speed used when both origin speed parameters are zero or negative.
constexpr std::uint32_t kSafeSpeed = 1000;

// Ties a logic function to the parameter that holds its active level.
struct LevelLink {
    std::uint8_t logic;
    std::uint32_t param;
};
} // namespace

CSimDrive::CSimDrive(std::uint8_t slave, const SimModel& model, SimDriveOptions options, const CSimClock& clock)
    : m_slave(slave), m_model(model), m_options(std::move(options)), m_clock(clock), m_axis(m_options.machine)
{
    m_params.LoadDefaults(model.paramFile, model.typeKey);
    m_ioMap.Init(model);
    // Applying each level parameter before SaveToRom makes the map's ROM copy start with the
    // levels the default parameters set.
    for (std::uint32_t n : {param::AlarmOutputLevel, param::ServoOnInputLevel, param::AlarmResetInputLevel,
                            param::LimitInputLevel, param::OriginInputLevel})
        LevelParameterChanged(n);
    m_ioMap.SaveToRom();
    m_table.Init(model.items);
    m_runner.Reset(model.items);
    // Only servo kinds with servoOnAtStart start with the servo on; a step drive never sets
    // m_servoOn.
    m_servoOn = HasServo(model.kind) && m_options.servoOnAtStart;
}

void CSimDrive::Update()
{
    const double now = Now();
    // Keeps going until nothing is due at the same now; a due axis end is always finished before a
    // due runner event is handled, and finishing it may make the next runner event due.
    for (;;) {
        if (m_axis.Busy() && m_axis.EndTime() <= now) {
            // OrgPositionSet is the count that an origin search writes into both counters.
            m_axis.Finish(m_params.Get(param::OrgPositionSet));
            continue;
        }
        auto event = m_runner.NextEventTime(*this);
        if (event && *event <= now) {
            m_runner.HandleEvent(*this);
            continue;
        }
        break;
    }
}

std::optional<double> CSimDrive::NextChange() const
{
    // The earlier of the next runner event and the axis end; empty when neither is pending.
    std::optional<double> next = m_runner.NextEventTime(*this);
    if (m_axis.Busy() && (!next || m_axis.EndTime() < *next))
        next = m_axis.EndTime();
    return next;
}

CSimDrive::FullStatus CSimDrive::Status() const
{
    const double t = Now();
    const bool servoKind = HasServo(m_model.kind);
    auto s = m_axis.At(t);
    bool moving = s.phase != CSimProfile::Phase::Idle;
    FullStatus f;
    // Starts from the latched alarm bits and adds the bits derived from the current state.
    std::uint32_t a = m_alarmBits;
    if (m_axis.AtPlusLimit(t))
        a |= axis::HwPlusLimit;
    if (m_axis.AtMinusLimit(t))
        a |= axis::HwMinusLimit;
    if (EStopActive())
        a |= axis::EmgStop;
    // SlowStop shows only while a Stop is still ramping down.
    if (m_axis.GetKind() == CSimAxis::Kind::Stopping && moving)
        a |= axis::SlowStop;
    if (m_axis.GetKind() == CSimAxis::Kind::Origin)
        a |= axis::OrgReturning;
    if (servoKind && m_servoOn && !moving)
        a |= axis::InPosition;
    if (servoKind && m_servoOn)
        a |= axis::ServoOn;
    if (!servoKind && m_stepAlarmReset)
        a |= axis::AlarmReset;
    if (!m_runner.Running())
        a |= axis::PtStopped;
    if (m_axis.OnOriginSensor(t))
        a |= axis::OriginSensor;
    if (m_axis.OriginDone())
        a |= axis::OrgRetOk;
    if (m_axis.LastDirection() < 0)
        a |= axis::MotionDir;
    if (moving) {
        a |= axis::Motioning;
        if (s.phase == CSimProfile::Phase::Accel)
            a |= axis::MotionAccel;
        else if (s.phase == CSimProfile::Phase::Decel)
            a |= axis::MotionDecel;
        else
            a |= axis::MotionConstant;
    }
    // A set m_axisWordShown replaces the computed axis word entirely, while positions and speed
    // still follow the axis.
    f.axis = m_axisWordShown.value_or(a);
    f.input = InputWord();
    f.output = OutputWord();
    double lag = servoKind ? kServoLagS : 0.0;
    f.commandPos = m_axis.CommandPos(t);
    f.actualPos = m_axis.ActualPos(t, lag);
    // The position error is vel*lag rounded; e.g. 20000 pulses/s on a servo gives 10, and step
    // drives always report 0.
    f.posError = static_cast<std::int32_t>(std::llround(s.vel * lag));
    f.velocity = static_cast<std::int32_t>(std::llround(s.vel));
    f.runningItem = m_runner.CurrentItem();
    return f;
}

std::uint32_t CSimDrive::InputWord() const
{
    const double t = Now();
    std::uint32_t w = m_virtualInputs;
    // Each asserted pin adds the mask of the logic it carries; the sensor logics below are added
    // from the axis directly, not through pins.
    for (std::uint8_t pin = 0; pin < m_ioMap.InputPins(); ++pin)
        if (m_assertedPins & (1u << pin))
            w |= LogicMask(m_ioMap.LogicOf(pin));
    if (m_axis.AtPlusLimit(t))
        w |= LogicMask(inlogic::LimitPlus);
    if (m_axis.AtMinusLimit(t))
        w |= LogicMask(inlogic::LimitMinus);
    if (m_axis.OnOriginSensor(t))
        w |= LogicMask(inlogic::Origin);
    return w;
}

std::uint32_t CSimDrive::DerivedOutputMask() const
{
    std::uint32_t m = LogicMask(outlogic::Alarm) | LogicMask(outlogic::Moving) | LogicMask(outlogic::AccDec) |
                      LogicMask(outlogic::End) | LogicMask(outlogic::OrgSearchOk);
    // Model ServoVimaQAllAbs gets four PtOut bits, every other model three.
    int ptOuts = m_model.code == modelcode::ServoVimaQAllAbs ? 4 : 3;
    for (int k = 0; k < ptOuts; ++k)
        m |= LogicMask(static_cast<std::uint8_t>(outlogic::PtOut0 + k));
    if (HasServo(m_model.kind)) {
        m |= LogicMask(outlogic::InPosition) | LogicMask(outlogic::ServoReady);
        // Relaxis servos get no Brake output.
        if (m_model.kind != DriveKind::Relaxis)
            m |= LogicMask(outlogic::Brake);
    }
    return m;
}

std::uint32_t CSimDrive::DerivedOutputs() const
{
    const double t = Now();
    auto s = m_axis.At(t);
    bool moving = s.phase != CSimProfile::Phase::Idle;
    bool alarm = m_alarmBits != 0;
    std::uint32_t w = 0;
    auto set = [&w](std::uint8_t logic, bool on) {
        if (on)
            w |= LogicMask(logic);
    };
    set(outlogic::Alarm, alarm);
    set(outlogic::AccDec, s.phase == CSimProfile::Phase::Accel || s.phase == CSimProfile::Phase::Decel);
    set(outlogic::End, m_runner.EndReached());
    set(outlogic::OrgSearchOk, m_axis.OriginDone());
    int ptOuts = m_model.code == modelcode::ServoVimaQAllAbs ? 4 : 3;
    for (int k = 0; k < ptOuts; ++k)
        set(static_cast<std::uint8_t>(outlogic::PtOut0 + k), (m_runner.CurrentPtSet() >> k) & 1);
    if (HasServo(m_model.kind)) {
        set(outlogic::Moving, moving);
        set(outlogic::InPosition, m_servoOn && !moving);
        set(outlogic::ServoReady, !alarm);
        set(outlogic::Brake, m_servoOn);
    } else {
        set(outlogic::Moving, !alarm); // the motor is energised
    }
    // Masking keeps the result to the logics this model derives, so Brake is dropped on Relaxis.
    return w & DerivedOutputMask();
}

std::uint32_t CSimDrive::OutputWord() const
{
    // User outputs fill every bit the drive does not derive; derived bits always win, so a user
    // write to the Alarm output has no effect.
    return (m_userOutputs & ~DerivedOutputMask()) | DerivedOutputs();
}

bool CSimDrive::EStopActive() const
{
    // Active while the latch is set or the EStop input is on.
    return m_eStopLatch || (InputWord() & LogicMask(inlogic::EStop));
}

std::uint8_t CSimDrive::CanMove() const
{
    if (HasServo(m_model.kind) && !m_servoOn)
        return status::RunFail;
    // Only the live EStop input blocks a move, not the latch, so a move accepted after
    // EmergencyStop clears the latch.
    if (m_alarmBits != 0 || (InputWord() & LogicMask(inlogic::EStop)))
        return status::RunFail;
    // A busy axis or a running table refuses a new move; MoveVelocity halts an earlier jog before
    // getting here.
    if (m_axis.Busy() || m_runner.Running())
        return status::RunFail;
    return status::Ok;
}

// ---- parameters and the I/O map ------------------------------------------

namespace {
std::vector<LevelLink> InputLinks(DriveKind kind)
{
    // Both limit inputs share LimitInputLevel.
    std::vector<LevelLink> links = {{inlogic::LimitPlus, param::LimitInputLevel},
                                    {inlogic::LimitMinus, param::LimitInputLevel},
                                    {inlogic::Origin, param::OriginInputLevel},
                                    {inlogic::AlarmReset, param::AlarmResetInputLevel}};
    if (HasServo(kind))
        links.push_back({inlogic::ServoOn, param::ServoOnInputLevel});
    return links;
}

std::vector<LevelLink> OutputLinks(DriveKind kind)
{
    std::vector<LevelLink> links = {{outlogic::Alarm, param::AlarmOutputLevel}};
    // The RunStop output level is linked only on drives without a servo.
    if (!HasServo(kind))
        links.push_back({outlogic::RunStop, param::RunStopOutputLevel});
    return links;
}
} // namespace

void CSimDrive::LevelParameterChanged(std::uint32_t n)
{
    if (!m_params.Has(n))
        return;
    // Any nonzero parameter value counts as level 1.
    std::uint8_t level = m_params.Get(n) != 0 ? 1 : 0;
    for (const auto& l : InputLinks(m_model.kind))
        if (l.param == n)
            m_ioMap.SetInputLogicLevel(l.logic, level);
    for (const auto& l : OutputLinks(m_model.kind))
        if (l.param == n)
            m_ioMap.SetOutputLogicLevel(l.logic, level);
}

void CSimDrive::PinLevelChanged(std::uint32_t index)
{
    auto pin = m_ioMap.Get(index);
    std::uint8_t logic = m_ioMap.LogicOf(index);
    // Logic 0 marks a pin that carries no function.
    if (!pin || logic == 0)
        return;
    // Pin indices number the inputs first, then the outputs.
    bool output = index >= m_ioMap.InputPins();
    for (const auto& l : output ? OutputLinks(m_model.kind) : InputLinks(m_model.kind)) {
        // The pin's level goes into the first linked parameter that accepts it, and that parameter
        // is then pushed back to every logic sharing it, so setting one limit pin's level also
        // sets the other limit's.
        if (l.logic == logic && m_params.Set(l.param, pin->level)) {
            LevelParameterChanged(l.param);
            return;
        }
    }
}

std::uint8_t CSimDrive::SetParameter(std::uint32_t n, std::int32_t v)
{
    // A stuck parameter reports the result of the range check but keeps its old value.
    if (std::find(m_stuckParams.begin(), m_stuckParams.end(), n) != m_stuckParams.end())
        return m_params.InRange(n, v) ? status::Ok : status::DataError;
    if (!m_params.Set(n, v))
        return status::DataError;
    LevelParameterChanged(n);
    return status::Ok;
}

std::uint8_t CSimDrive::SetIoMap(std::uint32_t index, std::uint32_t mask, std::uint8_t level)
{
    if (!m_ioMap.Set(index, mask, level))
        return status::DataError;
    PinLevelChanged(index);
    return status::Ok;
}

void CSimDrive::ReloadIoMapFromRom()
{
    m_ioMap.LoadFromRom();
    for (std::uint32_t i = 0; i < m_ioMap.PinCount(); ++i)
        PinLevelChanged(i);
}

void CSimDrive::SaveAllToRom()
{
    m_params.SaveToRom();
    m_ioMap.SaveToRom();
}

void CSimDrive::PowerCycle()
{
    m_params.LoadFromRom();
    m_ioMap.LoadFromRom();
    m_table.LoadFromRom();
}

void CSimDrive::SetParameterStuck(std::uint32_t n, bool stuck)
{
    // Erasing first keeps each number in the list at most once.
    std::erase(m_stuckParams, n);
    if (stuck)
        m_stuckParams.push_back(n);
}

// ---- inputs and outputs ----------------------------------------------------

void CSimDrive::SetVirtualInputs(std::uint32_t on, std::uint32_t off)
{
    // The word before the change is kept so InputsChanged can find edges.
    std::uint32_t before = InputWord();
    // A bit set in both masks ends up off.
    m_virtualInputs = (m_virtualInputs | on) & ~off;
    InputsChanged(before);
}

bool CSimDrive::AssertInputPin(std::uint8_t pin, bool active)
{
    if (pin >= m_ioMap.InputPins())
        return false;
    std::uint32_t before = InputWord();
    if (active)
        m_assertedPins |= 1u << pin;
    else
        m_assertedPins &= ~(1u << pin);
    InputsChanged(before);
    return true;
}

void CSimDrive::SetUserOutputs(std::uint32_t on, std::uint32_t off)
{
    m_userOutputs = (m_userOutputs | on) & ~off;
}

void CSimDrive::InputsChanged(std::uint32_t before)
{
    std::uint32_t after = InputWord();
    // Only edges act, so an input held on does not repeat its action.
    std::uint32_t rising = after & ~before;
    std::uint32_t falling = before & ~after;
    auto rose = [rising](std::uint8_t logic) { return (rising & LogicMask(logic)) != 0; };
    auto fell = [falling](std::uint8_t logic) { return (falling & LogicMask(logic)) != 0; };
    if (rose(inlogic::EStop))
        EmergencyStop();
    if (rose(inlogic::Stop))
        MoveStop();
    if (rose(inlogic::AlarmReset))
        HasServo(m_model.kind) ? ServoAlarmReset() : StepAlarmReset(true);
    // The ServoOn input acts only when IndexOfInputLogic finds it in the map; without it, servo on
    // and off come from ServoEnable.
    if (HasServo(m_model.kind) && m_ioMap.IndexOfInputLogic(inlogic::ServoOn)) {
        if (rose(inlogic::ServoOn) && m_alarmBits == 0 && !EStopActive())
            m_servoOn = true;
        if (fell(inlogic::ServoOn)) {
            StopAll(Now(), true);
            m_servoOn = false;
        }
    }
    if (rose(inlogic::ClearPos))
        ClearPosition();
    if (rose(inlogic::OriginSearch))
        MoveOrigin();
    // The eight bits of the input word starting at bit PtA0 - 1 give the item number to run.
    if (rose(inlogic::PtStart))
        RunItem(static_cast<std::uint16_t>((after >> (inlogic::PtA0 - 1)) & 0xFF));
    if (rose(inlogic::JogPlus) || rose(inlogic::JogMinus))
        MoveVelocity(static_cast<std::uint32_t>(std::max(1, m_params.Get(param::JogSpeed))), rose(inlogic::JogPlus));
    // Releasing a jog input slows down only a velocity move, leaving other motions running.
    if ((fell(inlogic::JogPlus) || fell(inlogic::JogMinus)) && m_axis.GetKind() == CSimAxis::Kind::Velocity)
        MoveStop();
}

// ---- servo and alarms -----------------------------------------------------------

void CSimDrive::StopAll(double t, bool hard)
{
    // Each stop also aborts the table runner; hard stops halt at once, soft stops ramp down
    // through Stop.
    m_runner.Abort();
    if (hard)
        m_axis.Halt(t);
    else
        m_axis.Stop(t);
}

void CSimDrive::RaiseAlarm(std::uint32_t errorBit)
{
    // ErrorAll is always set with the specific bit, and any alarm halts the axis and turns the
    // servo off.
    m_alarmBits |= errorBit | axis::ErrorAll;
    StopAll(Now(), true);
    m_servoOn = false;
}

std::uint8_t CSimDrive::ServoEnable(bool on)
{
    // When ServoOn is mapped to an input, this command is refused for both on and off.
    if (m_ioMap.IndexOfInputLogic(inlogic::ServoOn))
        return status::ServoOnExternal;
    if (!on) {
        StopAll(Now(), true);
        m_servoOn = false;
        return status::Ok;
    }
    if (m_alarmBits != 0)
        return status::ServoOnAlarm;
    if (EStopActive())
        return status::ServoOnEmergency;
    m_servoOn = true;
    return status::Ok;
}

std::uint8_t CSimDrive::ServoAlarmReset()
{
    // Refused while the axis is busy, including while a Stop is still ramping down.
    if (m_axis.Busy())
        return status::ResetFail;
    m_alarmBits = 0;
    m_eStopLatch = false;
    return status::Ok;
}

std::uint8_t CSimDrive::StepAlarmReset(bool flag)
{
    // The flag is stored even when the reset is refused; false only clears the AlarmReset status
    // bit.
    m_stepAlarmReset = flag;
    if (flag) {
        if (m_axis.Busy())
            return status::ResetFail;
        m_alarmBits = 0;
        m_eStopLatch = false;
    }
    return status::Ok;
}

// ---- motion -----------------------------------------------------------------

std::uint8_t CSimDrive::MoveAbs(std::int32_t pos, std::uint32_t vel)
{
    if (vel == 0)
        return status::DataError;
    if (auto r = CanMove())
        return r;
    const double t = Now();
    std::int32_t from = m_axis.CommandPos(t);
    // Refuses only moves further into a limit already reached; moving away from it is allowed.
    if ((pos > from && m_axis.AtPlusLimit(t)) || (pos < from && m_axis.AtMinusLimit(t)))
        return status::RunFail;
    m_eStopLatch = false;
    m_axis.MoveTo(t, CSimAxis::Kind::Move, pos, m_params.Get(param::StartSpeed), vel, m_params.Get(param::AccelTime),
                  m_params.Get(param::DecelTime));
    return status::Ok;
}

std::uint8_t CSimDrive::MoveInc(std::int32_t dist, std::uint32_t vel)
{
    // The sum is taken in 64 bits and clamped; e.g. INT32_MAX - 10 plus 100 gives INT32_MAX.
    std::int64_t target = static_cast<std::int64_t>(m_axis.CommandPos(Now())) + dist;
    target = std::clamp<std::int64_t>(target, INT32_MIN, INT32_MAX);
    return MoveAbs(static_cast<std::int32_t>(target), vel);
}

std::uint8_t CSimDrive::MoveToLimit(std::uint32_t vel, bool plus)
{
    if (vel == 0)
        return status::DataError;
    if (auto r = CanMove())
        return r;
    const double t = Now();
    if (plus ? m_axis.AtPlusLimit(t) : m_axis.AtMinusLimit(t))
        return status::RunFail;
    m_eStopLatch = false;
    m_axis.MoveToSensor(t, CSimAxis::Kind::Limit, plus ? 1 : -1, m_params.Get(param::StartSpeed), vel,
                        m_params.Get(param::AccelTime), m_params.Get(param::DecelTime));
    return status::Ok;
}

std::uint8_t CSimDrive::MoveVelocity(std::uint32_t vel, bool plus)
{
    if (vel == 0)
        return status::DataError;
    const double t = Now();
    auto kind = m_axis.GetKind();
    // Halting the earlier jog first lets CanMove see an idle axis, so one jog can replace another.
    if (kind == CSimAxis::Kind::Velocity || kind == CSimAxis::Kind::Stopping)
        m_axis.Halt(t); // a new jog takes over from the old one
    if (auto r = CanMove())
        return r;
    if (plus ? m_axis.AtPlusLimit(t) : m_axis.AtMinusLimit(t))
        return status::RunFail;
    m_eStopLatch = false;
    // Jogs use the same ramp for acceleration and deceleration.
    std::int32_t ramp = m_params.Get(param::JogAccDecTime);
    m_axis.MoveToSensor(t, CSimAxis::Kind::Velocity, plus ? 1 : -1, m_params.Get(param::StartSpeed), vel, ramp,
                        ramp);
    return status::Ok;
}

std::uint8_t CSimDrive::MoveOrigin()
{
    if (auto r = CanMove())
        return r;
    m_eStopLatch = false;
    StartOrigin(Now());
    return status::Ok;
}

void CSimDrive::StartOrigin(double t)
{
    // Falls back from OrgSearchSpeed to OrgSpeed to kSafeSpeed, taking the first positive value.
    std::int32_t speed = m_params.Get(param::OrgSearchSpeed);
    if (speed <= 0)
        speed = m_params.Get(param::OrgSpeed);
    if (speed <= 0)
        speed = static_cast<std::int32_t>(kSafeSpeed);
    std::int32_t ramp = m_params.Get(param::OrgAccDecTime);
    std::int32_t vStart = m_params.Get(param::StartSpeed);
    // The limit method runs to a limit sensor as an origin motion, so Finish sets the origin where
    // that sensor stands; OrgDir 0 means the plus side.
    if (m_params.Get(param::OrgMethod) == orgmethod::LimitOrigin) {
        m_axis.ClearOriginDone();
        int dir = m_params.Get(param::OrgDir) == 0 ? 1 : -1;
        m_axis.MoveToSensor(t, CSimAxis::Kind::Origin, dir, vStart, speed, ramp, ramp);
    } else {
        m_axis.MoveToOrigin(t, vStart, speed, ramp, ramp);
    }
}

std::uint8_t CSimDrive::MoveStop()
{
    StopAll(Now(), false);
    return status::Ok;
}

std::uint8_t CSimDrive::EmergencyStop()
{
    StopAll(Now(), true);
    // The latch is set after the halt, so EStopActive stays on until an alarm reset or the next
    // accepted move.
    m_eStopLatch = true;
    return status::Ok;
}

std::uint8_t CSimDrive::SetCommandPos(std::int32_t p)
{
    if (m_axis.Busy())
        return status::RunFail;
    m_axis.SetCommandPos(Now(), p);
    return status::Ok;
}

std::uint8_t CSimDrive::SetActualPos(std::int32_t p)
{
    if (m_axis.Busy())
        return status::RunFail;
    m_axis.SetActualPos(Now(), p);
    return status::Ok;
}

std::uint8_t CSimDrive::ClearPosition()
{
    if (m_axis.Busy())
        return status::RunFail;
    // Both counters become 0 at the current position without moving the axis.
    m_axis.SetCommandPos(Now(), 0);
    m_axis.SetActualPos(Now(), 0);
    return status::Ok;
}

// ---- position table -------------------------------------------------------------

std::uint8_t CSimDrive::RunItem(std::uint16_t item)
{
    if (item >= m_table.Count())
        return status::DataError;
    if (auto r = CanMove())
        return r;
    return m_runner.Start(*this, item, Now(), false) ? status::Ok : status::RunFail;
}

std::uint8_t CSimDrive::RunOneItem(bool next, std::uint16_t item)
{
    if (item >= m_table.Count())
        return status::DataError;
    if (auto r = CanMove())
        return r;
    bool started = next ? m_runner.StartNextStep(*this, item, Now()) : m_runner.Start(*this, item, Now(), true);
    return started ? status::Ok : status::RunFail;
}

CSimTableRunner::ItemStart CSimDrive::StartItem(const SimPosItem& item, double t)
{
    using Start = CSimTableRunner::ItemStart;
    // The runner calls this for each item, so it checks only servo and alarm state, not whether
    // the axis is busy.
    if ((HasServo(m_model.kind) && !m_servoOn) || m_alarmBits != 0)
        return Start::Failed;
    // Commands 0 to 3 are absolute and 4 to 7 relative, with mode = command % 4; e.g. command 6 is
    // relative mode 2, starting at lowSpeed up to highSpeed with no acceleration ramp but with the
    // item's decel.
    if (item.command <= 7) {
        bool absolute = item.command < 4;
        int mode = item.command % 4;
        double target = absolute ? item.position : static_cast<double>(m_axis.CommandPos(t)) + item.position;
        double vs = mode == 1 ? item.highSpeed : item.lowSpeed;
        double vm = mode == 0 ? item.lowSpeed : item.highSpeed;
        double acc = mode == 3 ? item.accel : 0;
        double dec = mode >= 2 ? item.decel : 0;
        // A zero or negative top speed cannot move and fails the item.
        if (vm <= 0)
            return Start::Failed;
        m_axis.MoveTo(t, CSimAxis::Kind::Move, target, vs, vm, acc, dec);
        return Start::Moving;
    }
    switch (item.command) {
    case 8:
        StartOrigin(t);
        return Start::Moving;
    case 9:
        // Command 9 zeroes both counters and completes at once, with no motion.
        m_axis.SetCommandPos(t, 0);
        m_axis.SetActualPos(t, 0);
        return Start::Done;
    case 10:
        // Command 10 is for servo drives only and moves to item.position with the item's own
        // speeds and ramps.
        if (!HasServo(m_model.kind) || item.highSpeed == 0)
            return Start::Failed;
        m_axis.MoveTo(t, CSimAxis::Kind::Move, item.position, item.lowSpeed, item.highSpeed, item.accel, item.decel);
        return Start::Moving;
    default:
        return Start::Failed;
    }
}

} // namespace tavo::sim
