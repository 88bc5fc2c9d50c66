/*
 * Moves one axis by keeping a single motion profile, and reads every position, speed and sensor
 * state by sampling that profile at a given time. Each move replaces the profile with a trapezoid
 * that starts wherever the old profile stands at t. The command counter and the actual counter are
 * each the machine position plus their own offset, so setting a counter shifts only its offset and
 * never moves the axis. Finish is to be called once the profile's end time has passed; it turns
 * the profile into a standstill and, for an origin search, rebases both offsets.
 */
#include "sim/SimAxis.h"

#include <algorithm>
#include <cmath>

namespace tavo::sim {

namespace {
std::int32_t ToCount(double v)
{
    // Rounds halves away from zero, so -2.5 becomes -3.
    return static_cast<std::int32_t>(std::llround(v));
}
} // namespace

void CSimAxis::MoveTo(double t, Kind kind, double target, double vStart, double vMax, double accMs,
                      double decMs)
{
    // Starting from the profile's position at t lets a new move take over mid-motion without a
    // jump.
    double from = m_profile.At(t).pos;
    // ToMachine removes the command offset, so the clamp works in machine positions; e.g. with
    // offset 100, a target of 1000100 becomes machine 1000000, the plus limit.
    double to = std::clamp(ToMachine(target), m_machine.minusLimit, m_machine.plusLimit);
    m_profile = CSimProfile::Trapezoid(t, from, to, vStart, vMax, accMs / 1000.0, decMs / 1000.0);
    m_kind = kind;
    // A move whose start equals its clamped target does not call the hook.
    if (m_onMotionStart && from != to)
        m_onMotionStart({m_profile.StartTime(), m_profile.EndTime(), CommandPos(m_profile.EndTime())});
}

void CSimAxis::MoveToSensor(double t, Kind kind, int dir, double vStart, double vMax, double accMs, double decMs)
{
    double to = dir > 0 ? m_machine.plusLimit : m_machine.minusLimit;
    // Adding the command offset cancels the subtraction in MoveTo, so the target is exactly the
    // sensor's machine position.
    MoveTo(t, kind, to + m_cmdOffset, vStart, vMax, accMs, decMs);
}

void CSimAxis::MoveToOrigin(double t, double vStart, double vMax, double accMs, double decMs)
{
    m_originDone = false;
    MoveTo(t, Kind::Origin, m_machine.originSensor + m_cmdOffset, vStart, vMax, accMs, decMs);
}

void CSimAxis::Stop(double t)
{
    if (!Busy())
        return;
    m_profile = m_profile.StoppedAt(t);
    m_kind = Kind::Stopping;
}

void CSimAxis::Halt(double t)
{
    m_profile = m_profile.HaltedAt(t);
    m_kind = Kind::None;
}

void CSimAxis::Finish(std::int32_t originPos)
{
    double end = m_profile.EndTime();
    m_profile = CSimProfile::Still(end, m_profile.TargetPos());
    if (m_kind == Kind::Origin) {
        // TargetPos is a machine position, so this makes the counters read originPos there; e.g. a
        // sensor at -5000 and originPos 0 give an offset of 5000.
        m_cmdOffset = originPos - m_profile.TargetPos();
        m_actOffset = m_cmdOffset;
        m_originDone = true;
    }
    m_kind = Kind::None;
}

std::int32_t CSimAxis::CommandPos(double t) const
{
    return ToCount(m_profile.At(t).pos + m_cmdOffset);
}

std::int32_t CSimAxis::ActualPos(double t, double lagS) const
{
    auto s = m_profile.At(t);
    // Actual trails command by vel*lagS; e.g. 10000 pulses/s with a 0.0005 s lag reads five counts
    // behind.
    return ToCount(s.pos - s.vel * lagS + m_actOffset);
}

void CSimAxis::SetCommandPos(double t, std::int32_t p)
{
    m_cmdOffset = p - m_profile.At(t).pos;
}

void CSimAxis::SetActualPos(double t, std::int32_t p)
{
    m_actOffset = p - m_profile.At(t).pos;
}

bool CSimAxis::AtPlusLimit(double t) const
{
    return m_profile.At(t).pos >= m_machine.plusLimit;
}

bool CSimAxis::AtMinusLimit(double t) const
{
    return m_profile.At(t).pos <= m_machine.minusLimit;
}

bool CSimAxis::OnOriginSensor(double t) const
{
    // Within half a count either side counts as on the sensor.
    return std::fabs(m_profile.At(t).pos - m_machine.originSensor) < 0.5;
}

} // namespace tavo::sim
