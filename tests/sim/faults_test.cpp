// Each fault of the simulated line, as the master's transport meets it.
#include "SimLineFixture.h"

#include "protocol/FrameTypes.h"

namespace tavo::sim {
namespace {

using test::CSimOnLine;

SimFaultConfig Faults(double SimFaultConfig::*rate, double value)
{
    SimFaultConfig f;
    f.*rate = value;
    return f;
}

TEST(SimFaults, LostAnswersTimeOutAfterThreeAttempts)
{
    CSimOnLine sim({{1, 1}});
    sim.line.SetFaults(Faults(&SimFaultConfig::drop, 1.0));
    std::uint32_t status = 0;
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 6);
    EXPECT_EQ(sim.comm.GetTimeoutCount(1), 3);
    EXPECT_EQ(sim.line.Counts().requests, 3u);
    EXPECT_EQ(sim.line.FaultCounts().dropped, 3u);
    sim.line.SetFaults({});
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_EQ(sim.comm.GetTimeoutCount(1), 0) << "an answer clears the count";
}

TEST(SimFaults, BrokenCrcIsRetriedOnlyWhereRepeatingIsHarmless)
{
    CSimOnLine sim({{1, 1}});
    sim.line.SetFaults(Faults(&SimFaultConfig::corrupt, 1.0));
    std::uint32_t status = 0;
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 7);
    EXPECT_EQ(sim.line.Counts().requests, 3u) << "0x40 is asked again";
    EXPECT_EQ(sim.comm.DRV_MoveStop(1, false), 7);
    EXPECT_EQ(sim.line.Counts().requests, 4u) << "0x31 is not";
    EXPECT_NE(sim.Log().find("CRC Failed."), std::string::npos);
}

TEST(SimFaults, StrayBytesAndOtherSlavesAnswersAreSkipped)
{
    struct Case {
        const char* what;
        double SimFaultConfig::*rate;
        const char* logged;
    };
    const Case cases[] = {
        {"stray", &SimFaultConfig::stray, "unknown bytes"},
        {"wrong slave", &SimFaultConfig::wrongSlave, "Different Slave Number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSimOnLine sim({{2, 20}});
        sim.line.SetFaults(Faults(c.rate, 1.0));
        std::int32_t value = 0;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sim.comm.DRV_GetParameter(2, 1, value), 0);
        EXPECT_EQ(sim.line.Counts().requests, 3u) << "no retries needed";
        EXPECT_NE(sim.Log().find(c.logged), std::string::npos);
        sim.Drive(2, [&](CSimDrive& d) { EXPECT_EQ(value, d.Params().Get(1)); });
    }
}

TEST(SimFaults, DelayBeyondTheTimeOutCountsAsTimeOut)
{
    CSimOnLine sim({{1, 1}});
    SimFaultConfig f;
    f.delayMs = 1000; // longer than three attempts of a status read (100 ms each)
    sim.line.SetFaults(f);
    std::uint32_t status = 0;
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 6);
    EXPECT_EQ(sim.comm.GetTimeoutCount(1), 3);
    EXPECT_GE(sim.line.FaultCounts().delayed, 1u);
    EXPECT_NE(sim.Log().find("Recv Timeout [Nothing received]"), std::string::npos);
}

TEST(SimFaults, SeededRatesRepeatExactly)
{
    auto run = [](std::uint32_t seed) {
        CSimOnLine sim({{1, 1}});
        SimFaultConfig f;
        f.drop = 0.3;
        f.corrupt = 0.2;
        f.seed = seed;
        sim.line.SetFaults(f);
        std::vector<std::uint8_t> codes;
        std::uint32_t status = 0;
        for (int i = 0; i < 20; ++i)
            codes.push_back(sim.comm.DRV_GetAxisStatus(1, status));
        auto counts = sim.line.Counts();
        auto faults = sim.line.FaultCounts();
        // Every request was answered or dropped, and the faults made the link ask again.
        EXPECT_EQ(counts.requests, counts.answers + faults.dropped);
        EXPECT_GT(counts.requests, 20u);
        for (auto c : codes)
            EXPECT_TRUE(c == 0 || c == 6 || c == 7) << int(c);
        return std::make_pair(codes, counts.requests);
    };
    auto first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST(SimFaults, HangUpClosesThePort)
{
    CSimOnLine sim({{1, 1}});
    std::uint32_t status = 0;
    ASSERT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    sim.line.HangUp();
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 5);
    EXPECT_FALSE(sim.comm.IsOpen());
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 5);
    EXPECT_NE(sim.Log().find("Port will be closed."), std::string::npos);
}

TEST(SimFaults, HangUpSetUpInAdvance)
{
    SimLineConfig config = CSimOnLine::ManualClock();
    config.hangUpAfter = 2;
    CSimOnLine sim({{1, 1}}, config);
    std::uint32_t status = 0;
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 5);
}

} // namespace
} // namespace tavo::sim
