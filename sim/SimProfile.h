#pragma once
#include <vector>

namespace tavo::sim {

// One planned motion of the axis as a chain of constant-acceleration
// segments, so that position and velocity at any instant are exact and the
// end time is known in advance. Speeds are magnitudes along the direction;
// times are seconds of the simulation clock.
class CSimProfile {
public:
    enum class Phase { Idle, Accel, Constant, Decel };
    struct Sample {
        double pos = 0;
        double vel = 0; // signed
        Phase phase = Phase::Idle;
    };

    CSimProfile() = default;
    // A standing axis at `pos`.
    static CSimProfile Still(double t0, double pos);
    // From rest to `to`: the speed steps to vStart, ramps to vMax in accS,
    // runs, ramps back to vStart in decS and steps to 0. A distance too short
    // for both ramps gives a triangle with a lower peak.
    static CSimProfile Trapezoid(double t0, double from, double to, double vStart, double vMax, double accS,
                                 double decS);

    // The same axis decelerating from its state at t down to the start speed
    // with the profile's own deceleration, then standing.
    CSimProfile StoppedAt(double t) const;
    // Standing at once where it is at t.
    CSimProfile HaltedAt(double t) const;

    Sample At(double t) const;
    double StartTime() const { return m_t0; }
    double EndTime() const;
    double TargetPos() const { return m_p1; }
    int Direction() const { return m_dir; }

private:
    struct Segment {
        double dur;
        double v0;
        double a;
    };
    double m_t0 = 0;
    double m_p0 = 0;
    double m_p1 = 0; // exact resting place at the end
    int m_dir = 1;
    double m_vStart = 0;
    double m_decRate = 0; // 0: stops at once
    std::vector<Segment> m_segs;
};

} // namespace tavo::sim
