#include "sim/SimProfile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavo::sim {
namespace {

using Phase = CSimProfile::Phase;

// Time a trapezoid needs by the textbook: both ramps at the mean of start and
// top speed, the rest at top speed.
double TrapezoidTime(double dist, double vs, double vm, double ta, double td)
{
    double ramps = (vs + vm) / 2.0 * (ta + td);
    return ta + td + (dist - ramps) / vm;
}

TEST(SimProfile, TrapezoidReachesTargetInItsProfileTimeThroughTheThreePhases)
{
    // 20000 pulses, 1000 -> 10000 pps, 100 ms up, 200 ms down.
    auto p = CSimProfile::Trapezoid(5.0, 1000, 21000, 1000, 10000, 0.1, 0.2);
    const double T = TrapezoidTime(20000, 1000, 10000, 0.1, 0.2);
    EXPECT_NEAR(p.EndTime() - 5.0, T, 1e-9);
    EXPECT_EQ(p.At(5.05).phase, Phase::Accel);
    EXPECT_NEAR(p.At(5.05).vel, 1000 + 9000 * 0.5, 1e-6);
    EXPECT_EQ(p.At(5.0 + 0.1 + 0.01).phase, Phase::Constant);
    EXPECT_EQ(p.At(5.0 + T - 0.1).phase, Phase::Decel);
    EXPECT_EQ(p.At(5.0 + T + 1e-6).phase, Phase::Idle);
    EXPECT_DOUBLE_EQ(p.At(5.0 + T + 1).pos, 21000);
    // Position only grows on the way.
    double last = 1000;
    for (double t = 5.0; t < 5.0 + T; t += 0.01) {
        double pos = p.At(t).pos;
        EXPECT_GE(pos, last - 1e-9);
        last = pos;
    }
}

TEST(SimProfile, ShortDistanceMakesATriangleBelowTopSpeed)
{
    // Ramps to 10000 pps would need 550 pulses each way; 400 in total leaves a lower peak.
    auto p = CSimProfile::Trapezoid(0, 0, -400, 1000, 10000, 0.1, 0.1);
    double peak = 0;
    for (double t = 0; t < p.EndTime(); t += 0.0005) {
        EXPECT_NE(p.At(t).phase, Phase::Constant);
        peak = std::max(peak, std::fabs(p.At(t).vel));
    }
    EXPECT_LT(peak, 10000);
    EXPECT_GT(peak, 1000);
    EXPECT_LT(p.At(0.01).vel, 0);
    EXPECT_DOUBLE_EQ(p.TargetPos(), -400);
}

TEST(SimProfile, StopDeceleratesAtTheProfilesRateAndHaltStandsAtOnce)
{
    auto p = CSimProfile::Trapezoid(0, 0, 1000000, 0, 10000, 0.1, 0.5);
    auto stopped = p.StoppedAt(1.0); // at full speed
    EXPECT_NEAR(stopped.EndTime(), 1.5, 1e-9);
    EXPECT_EQ(stopped.At(1.2).phase, Phase::Decel);
    // 10000 pps down to 0 in 0.5 s covers 2500 pulses.
    EXPECT_NEAR(stopped.TargetPos() - p.At(1.0).pos, 2500, 1e-6);
    auto halted = p.HaltedAt(1.0);
    EXPECT_EQ(halted.At(1.0).phase, Phase::Idle);
    EXPECT_DOUBLE_EQ(halted.At(7).pos, p.At(1.0).pos);
}

TEST(SimProfile, ZeroDistanceOrSpeedIsNoMotion)
{
    EXPECT_EQ(CSimProfile::Trapezoid(1, 50, 50, 100, 1000, 0.1, 0.1).EndTime(), 1);
    EXPECT_EQ(CSimProfile::Trapezoid(1, 0, 50, 0, 0, 0.1, 0.1).At(1.5).phase, Phase::Idle);
}

} // namespace
} // namespace tavo::sim
