/*
 * Plans axis motions as lists of constant-acceleration segments and samples them at any clock
 * time. Trapezoid builds the plan and At walks the segments, adding up the distances they cover.
 * StoppedAt and HaltedAt build a new profile from a sample of the old one and keep its direction;
 * StoppedAt also keeps the start speed and the deceleration rate.
 */
#include "sim/SimProfile.h"

#include <algorithm>
#include <cmath>

namespace tavo::sim {

namespace {
// Seconds per unit of speed change; 0 for an instant ramp.
double InverseRate(double rampS, double dv)
{
    return (rampS > 0 && dv > 0) ? rampS / dv : 0.0;
}
} // namespace

CSimProfile CSimProfile::Still(double t0, double pos)
{
    CSimProfile p;
    p.m_t0 = t0;
    p.m_p0 = pos;
    p.m_p1 = pos;
    return p;
}

CSimProfile CSimProfile::Trapezoid(double t0, double from, double to, double vStart, double vMax, double accS,
                                   double decS)
{
    CSimProfile p = Still(t0, from);
    double dist = std::fabs(to - from);
    p.m_dir = to >= from ? 1 : -1;
    if (dist <= 0 || vMax <= 0)
        return p;
    double vs = std::min(vStart, vMax);
    // Both ramps span the same speeds, so accS and decS set the rates: with vMax 100, vs 20 and
    // accS 0.4, each unit of speed takes 0.005 s.
    double ia = InverseRate(accS, vMax - vs);
    double id = InverseRate(decS, vMax - vs);
    double vp = vMax;
    if (ia + id > 0) {
        // Peak speed where both ramps together cover the distance.
        double peak = std::sqrt(vs * vs + 2.0 * dist / (ia + id));
        vp = std::min(vMax, peak);
    }
    double ta = (vp - vs) * ia;
    double td = (vp - vs) * id;
    double da = (vs + vp) / 2.0 * ta;
    double dd = (vs + vp) / 2.0 * td;
    // The distance the ramps leave is run at the peak; when the peak came from the triangle
    // formula the rest is about 0 and may round slightly below it.
    double tc = std::max(0.0, (dist - da - dd) / vp);
    p.m_vStart = vs;
    p.m_decRate = id > 0 ? 1.0 / id : 0.0;
    if (ta > 0)
        p.m_segs.push_back({ta, vs, 1.0 / ia});
    if (tc > 0)
        p.m_segs.push_back({tc, vp, 0.0});
    if (td > 0)
        p.m_segs.push_back({td, vp, -1.0 / id});
    p.m_p1 = to;
    return p;
}

CSimProfile CSimProfile::HaltedAt(double t) const
{
    CSimProfile p = Still(t, At(t).pos);
    p.m_dir = m_dir;
    return p;
}

CSimProfile CSimProfile::StoppedAt(double t) const
{
    Sample s = At(t);
    double v = std::fabs(s.vel);
    // A standing axis, one already at or below the start speed, or a profile with no deceleration
    // stops at once instead.
    if (s.phase == Phase::Idle || m_decRate <= 0 || v <= m_vStart)
        return HaltedAt(t);
    CSimProfile p = Still(t, s.pos);
    p.m_dir = m_dir;
    p.m_vStart = m_vStart;
    p.m_decRate = m_decRate;
    double dur = (v - m_vStart) / m_decRate;
    p.m_segs.push_back({dur, v, -m_decRate});
    p.m_p1 = s.pos + m_dir * (v * dur - m_decRate * dur * dur / 2.0);
    return p;
}

CSimProfile::Sample CSimProfile::At(double t) const
{
    Sample s;
    double pos = m_p0;
    double local = t - m_t0;
    if (local < 0)
        local = 0;
    for (const auto& seg : m_segs) {
        if (local < seg.dur) {
            s.pos = pos + m_dir * (seg.v0 * local + seg.a * local * local / 2.0);
            s.vel = m_dir * (seg.v0 + seg.a * local);
            s.phase = seg.a > 0 ? Phase::Accel : seg.a < 0 ? Phase::Decel : Phase::Constant;
            return s;
        }
        pos += m_dir * (seg.v0 * seg.dur + seg.a * seg.dur * seg.dur / 2.0);
        local -= seg.dur;
    }
    s.pos = m_p1;
    return s;
}

double CSimProfile::EndTime() const
{
    double end = m_t0;
    for (const auto& seg : m_segs)
        end += seg.dur;
    return end;
}

} // namespace tavo::sim
