// Motion over time, watched through the link the way the status poll sees it,
// on a clock the test moves.
#include "SimLineFixture.h"

#include "protocol/FrameTypes.h"
#include "sim/SimPosTable.h"

namespace tavo::sim {
namespace {

using test::CSimOnLine;
using Full = CCommInterface::XFullStatus;

// Phase flags of the axis status word. kPhases masks them together with the motioning bit, so one
// comparison checks the whole phase at each probe.
constexpr std::uint32_t kAccel = 1u << 29, kDecel = 1u << 30, kConstant = 1u << 31;
constexpr std::uint32_t kPhases = kAxisMotioning | kAccel | kDecel | kConstant;

// A line with the single drive that the pair {1, 1} describes. Its servo is enabled in the
// constructor so motion commands can start at once.
struct CServoLine : CSimOnLine {
    CServoLine() : CSimOnLine({{1, 1}})
    {
        EXPECT_EQ(comm.DRV_ServoEnable(1, 1), 0);
    }
    void Set(std::uint8_t param, std::int32_t value) { EXPECT_EQ(comm.DRV_SetParameter(1, param, value), 0); }
    // One full-status exchange over the link. A failed exchange fails the test but still returns
    // the default-built struct.
    Full Read()
    {
        Full f;
        EXPECT_EQ(comm.DoCmdGetFullStatus(1, f), 0);
        return f;
    }
};

TEST(SimMotion, MoveRunsItsTrapezoidAndEndsInPosition)
{
    CServoLine sim;
    sim.Set(2, 1000); // start speed
    sim.Set(3, 100);  // acceleration time
    sim.Set(4, 200);  // deceleration time
    // Worked through: both ramps cover (1000 + 10000) / 2 × 0.3 = 1650 pulses, and the remaining
    // 18350 at 10000 pps take 1.835 s, so T = 2.135 s.
    const double vs = 1000, v = 10000, ta = 0.1, td = 0.2, dist = 20000;
    // Both ramps at mean speed, the rest at full speed.
    const double T = ta + td + (dist - (vs + v) / 2 * (ta + td)) / v;

    ASSERT_EQ(sim.comm.DRV_MoveSingleAxisIncPos(1, 20000, 10000, false), 0);
    struct Probe {
        double atS;
        std::uint32_t phase;
    };
    // At 0.05 s the axis is inside the 0.1 s ramp up. T/2 ≈ 1.07 s is at top speed. T − 0.1 ≈
    // 2.035 s follows the start of deceleration at T − 0.2 ≈ 1.935 s. The last two probes straddle
    // the end by 2 ms, and after the end no phase bit may remain.
    const Probe probes[] = {
        {0.05, kAxisMotioning | kAccel},
        {T / 2, kAxisMotioning | kConstant},
        {T - 0.1, kAxisMotioning | kDecel},
        {T - 0.002, kAxisMotioning | kDecel},
        {T + 0.002, 0},
    };
    double now = 0;
    std::int32_t lastPos = 0;
    for (const auto& p : probes) {
        // Steps by the gap since the previous probe, so the clock stands at each probe's absolute
        // time since the move was issued.
        sim.AdvanceMs((p.atS - now) * 1000);
        now = p.atS;
        Full f = sim.Read();
        EXPECT_EQ(f.axisStatus & kPhases, p.phase) << "at " << p.atS << " s";
        // The move goes toward plus, so the command position may never fall between probes.
        EXPECT_GE(f.commandPos, lastPos);
        lastPos = f.commandPos;
        // At constant speed the velocity equals the commanded 10000, and the actual position
        // trails the command by 1 to 99 pulses.
        if (p.phase & kConstant) {
            EXPECT_EQ(f.actualVel, 10000);
            EXPECT_GT(f.posError, 0) << "a servo lags a little";
            EXPECT_LT(f.posError, 100);
        }
        if (p.phase) {
            EXPECT_EQ(f.axisStatus & kAxisInPosition, 0u);
        }
    }
    // Reads again without stepping, so in-position, zero velocity and zero error are all expected
    // 2 ms after T.
    Full end = sim.Read();
    EXPECT_NE(end.axisStatus & kAxisInPosition, 0u);
    EXPECT_EQ(end.commandPos, 20000);
    EXPECT_EQ(end.actualPos, 20000);
    EXPECT_EQ(end.actualVel, 0);
    EXPECT_EQ(end.posError, 0);
}

TEST(SimMotion, StopDeceleratesAndEmergencyStopDoesNot)
{
    // Runs the same scenario on a fresh line twice: once with a normal stop and once with an
    // emergency stop.
    for (bool emergency : {false, true}) {
        CServoLine sim;
        sim.Set(3, 100);
        sim.Set(4, 100);
        // After 500 ms the 100 ms ramp is long over, so the stop meets the axis at full speed.
        ASSERT_EQ(sim.comm.DRV_MoveVelocity(1, 10000, 1), 0);
        sim.AdvanceMs(500);
        ASSERT_EQ(emergency ? sim.comm.DRV_EmergencyStop(1, false) : sim.comm.DRV_MoveStop(1, false), 0);
        Full f = sim.Read();
        // An emergency stop clears every phase bit at once and sets status bit 16. A normal stop
        // reports deceleration and bit 17.
        if (emergency) {
            EXPECT_EQ(f.axisStatus & kPhases, 0u);
            EXPECT_NE(f.axisStatus & (1u << 16), 0u);
        } else {
            EXPECT_EQ(f.axisStatus & kPhases, kAxisMotioning | kDecel);
            EXPECT_NE(f.axisStatus & (1u << 17), 0u) << "slow stop";
        }
        // 150 ms exceeds the 100 ms deceleration time, so both kinds of stop must have ended
        // motion by then.
        sim.AdvanceMs(150);
        EXPECT_EQ(sim.Read().axisStatus & kAxisMotioning, 0u);
    }
}

TEST(SimMotion, OriginSearchByEachMethod)
{
    struct Case {
        const char* what;
        std::int32_t method;
        std::uint32_t sensorBit; // axis status bit of the sensor it ends on
        std::uint32_t inputLogic;
    };
    // Each case gives the inputStatus bit to check as input logic number minus one: logic 3 checks
    // bit 2, and logic 1 checks bit 0.
    const Case cases[] = {
        {"origin sensor", 0, 1u << 23, 3},
        {"limit", 2, 1u << 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CServoLine sim;
        sim.Set(18, 20000); // search speed
        sim.Set(19, 50);
        sim.Set(20, c.method);
        sim.Set(21, 0); // toward plus
        sim.Set(23, 100); // position at the origin
        ASSERT_EQ(sim.comm.DRV_MoveOriginSingleAxis(1, false), 0);
        // 20 ms in, the search is running and flagged as an origin return, and bit 25 is still
        // clear.
        sim.AdvanceMs(20);
        Full f = sim.Read();
        EXPECT_NE(f.axisStatus & kAxisOrgReturning, 0u);
        EXPECT_NE(f.axisStatus & kAxisMotioning, 0u);
        EXPECT_EQ(f.axisStatus & (1u << 25), 0u);
        // Steps 50 ms at a time for at most 2000 steps, 100 s of simulated time, so a search that
        // never ends fails the checks below rather than hanging.
        int steps = 0;
        while ((sim.Read().axisStatus & kAxisOrgReturning) && steps++ < 2000)
            sim.AdvanceMs(50);
        f = sim.Read();
        EXPECT_EQ(f.axisStatus & (kAxisOrgReturning | kAxisMotioning), 0u);
        EXPECT_NE(f.axisStatus & (1u << 25), 0u) << "Org Ret OK";
        EXPECT_NE(f.axisStatus & c.sensorBit, 0u);
        EXPECT_NE(f.inputStatus & (1u << (c.inputLogic - 1)), 0u);
        // Both positions end at the value set in parameter 23, 100, not at zero.
        EXPECT_EQ(f.commandPos, 100);
        EXPECT_EQ(f.actualPos, 100);
        EXPECT_EQ(sim.comm.WaitOriginEnd(1), 0);
    }
}

TEST(SimMotion, LimitMoveStopsAtTheSensor)
{
    CServoLine sim;
    // Ten simulated seconds let the limit move run into the minus limit sensor and stop there.
    ASSERT_EQ(sim.comm.DRV_MoveToLimit(1, 500000, 0, false), 0);
    sim.AdvanceMs(10000);
    Full f = sim.Read();
    EXPECT_EQ(f.axisStatus & kAxisMotioning, 0u);
    EXPECT_NE(f.axisStatus & (1u << 2), 0u) << "H/W -Limit";
    EXPECT_NE(f.inputStatus & 2u, 0u) << "Limit - input";
    // With the sensor active, a second limit move and a step further into it both return 0x85,
    // while a step the other way is accepted.
    EXPECT_EQ(sim.comm.DRV_MoveToLimit(1, 500000, 0, false), 0x85) << "already there";
    EXPECT_EQ(sim.comm.DRV_MoveSingleAxisIncPos(1, -10, 1000, false), 0x85);
    EXPECT_EQ(sim.comm.DRV_MoveSingleAxisIncPos(1, 10, 1000, false), 0) << "away from the limit";
}

TEST(SimMotion, PositionTableWithJumpAndLoopRunsInOrder)
{
    CServoLine sim;
    // Builds an item with shared speeds, ramps and wait time; only the command, position and
    // next-item jump vary.
    auto item = [](std::uint16_t command, std::int32_t pos, std::uint16_t jump) {
        SimPosItem it;
        it.command = command;
        it.position = pos;
        it.lowSpeed = 1000;
        it.highSpeed = 10000;
        it.accel = 50;
        it.decel = 50;
        it.waitTime = 20;
        it.jump = jump;
        return it;
    };
    // The expected visits 0, 1, 0, 1, 2 show item 1 jumping back to item 0 once, then leaving
    // through loopJump to item 2.
    auto loop = item(3, 0, 0);
    loop.loopCount = 2;
    loop.loopJump = 2;
    // Item 2 moves by −700 from 0 and names item 4, so item 3 never runs and the end position is
    // −700. Commands 3, 7 and 11 are the codes the table-runner tests call absolute, incremental
    // and stop.
    const std::vector<std::pair<std::uint16_t, SimPosItem>> table = {
        {0, item(3, 3000, 1)}, {1, loop}, {2, item(7, -700, 4)}, {3, item(3, 99999, 0xFFFF)}, {4, item(11, 0, 0xFFFF)},
    };
    for (const auto& [n, it] : table) {
        auto r = it.ToRecord();
        ASSERT_EQ(sim.comm.DRV_PosTableWriteItem(1, n, r.data()), 0);
    }
    ASSERT_EQ(sim.comm.DRV_PosTableRunItem(1, 0), 0);
    std::vector<std::uint16_t> seen;
    Full f = sim.Read();
    // Records an item number only when it changes, stepping 5 ms at a time for at most 25 s of
    // simulated time.
    for (int i = 0; i < 5000 && !(f.axisStatus & kAxisPTStopped); ++i) {
        if (seen.empty() || seen.back() != f.runningItem)
            seen.push_back(f.runningItem);
        sim.AdvanceMs(5);
        f = sim.Read();
    }
    // The last item may first show in the read that also reports the stop, after the loop has
    // ended.
    if (seen.back() != f.runningItem)
        seen.push_back(f.runningItem);
    EXPECT_NE(f.axisStatus & kAxisPTStopped, 0u);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0, 1, 0, 1, 2, 4}));
    EXPECT_EQ(f.commandPos, -700);
}

} // namespace
} // namespace tavo::sim
