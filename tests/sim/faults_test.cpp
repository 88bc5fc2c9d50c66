// Each fault of the simulated line, as the master's transport meets it.
#include "SimLineFixture.h"

#include "protocol/FrameTypes.h"
#include "protocol/ReturnCodes.h"

namespace tavo::sim {
namespace {

using test::CSimOnLine;

// Builds a config where only the one named rate is given a value and every other field keeps its
// default.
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
    // Every answer is dropped. The read gives up after its third attempt, so three requests reach
    // the line and all three are counted as dropped.
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 6);
    EXPECT_EQ(sim.comm.GetTimeoutCount(1), 3);
    EXPECT_EQ(sim.line.Counts().requests, 3u);
    EXPECT_EQ(sim.line.FaultCounts().dropped, 3u);
    sim.line.SetFaults({});
    // One good answer resets the slave's time-out count from 3 to 0.
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_EQ(sim.comm.GetTimeoutCount(1), 0) << "an answer clears the count";
}

TEST(SimFaults, BrokenCrcIsRetriedOnlyWhereRepeatingIsHarmless)
{
    CSimOnLine sim({{1, 1}});
    sim.line.SetFaults(Faults(&SimFaultConfig::corrupt, 1.0));
    std::uint32_t status = 0;
    // The status read is retried on a bad CRC, so its three attempts bring the request count to 3.
    // MoveStop is sent only once, which brings the count to 4.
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
        // Slave 2 is used here, so the wrong-slave fault has a different slave number to put into
        // the answer.
        CSimOnLine sim({{2, 20}});
        sim.line.SetFaults(Faults(c.rate, 1.0));
        std::int32_t value = 0;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sim.comm.DRV_GetParameter(2, 1, value), 0);
        EXPECT_EQ(sim.line.Counts().requests, 3u) << "no retries needed";
        EXPECT_NE(sim.Log().find(c.logged), std::string::npos);
        // The value read must be the drive's own parameter 1, not anything taken from the noise.
        sim.Drive(2, [&](CSimDrive& d) { EXPECT_EQ(value, d.Params().Get(1)); });
    }
}

TEST(SimFaults, DelayBeyondTheTimeOutCountsAsTimeOut)
{
    CSimOnLine sim({{1, 1}});
    SimFaultConfig f;
    // A status read waits 100 ms per attempt, so three attempts give up after about 300 ms. An
    // answer 1000 ms late comes after all of them.
    f.delayMs = 1000; // longer than three attempts of a status read (100 ms each)
    sim.line.SetFaults(f);
    std::uint32_t status = 0;
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 6);
    EXPECT_EQ(sim.comm.GetTimeoutCount(1), 3);
    EXPECT_GE(sim.line.FaultCounts().delayed, 1u);
    EXPECT_NE(sim.Log().find("Recv Timeout [Nothing received]"), std::string::npos);
}

TEST(SimFaults, ALateAnswerIsNeverTakenForTheNextRequest)
{
    // The drive answers 150 ms after a request, past the 100 ms time-out of a
    // parameter read; every parameter holds its own value, so an answer taken
    // for the wrong request shows.
    CSimOnLine sim({{1, 30}});
    const std::uint8_t params[] = {1, 2, 3, 4, 6, 7};
    auto expected = [](std::uint8_t p) { return 100 + p; };
    // The parameters are set directly on the drive before any faults are turned on.
    sim.Drive(1, [&](CSimDrive& d) {
        for (std::uint8_t p : params)
            ASSERT_EQ(d.SetParameter(p, expected(p)), 0);
    });
    struct Case {
        const char* what;
        double delayRate;
        std::uint32_t seed;
        int rounds;
    };
    // Fixed seeds make the partial delay rates pick the same late answers on every run.
    const Case cases[] = {
        {"every answer late", 1.0, 1, 3},
        {"some answers late", 0.4, 5, 12},
        {"a few answers late", 0.15, 9, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimFaultConfig f;
        f.delayMs = 150;
        f.delayRate = c.delayRate;
        f.seed = c.seed;
        sim.line.SetFaults(f);
        unsigned right = 0, failed = 0;
        for (int round = 0; round < c.rounds; ++round) {
            const std::uint8_t p = params[round % std::size(params)];
            std::int32_t value = -1;
            const std::uint8_t code = sim.comm.DRV_GetParameter(1, p, value);
            // A failed round has to be a time-out. It is counted and skipped, so only answered
            // rounds have their value checked.
            if (code != 0) {
                EXPECT_EQ(code, DMC_TIMEOUT_ERROR);
                ++failed;
                continue;
            }
            EXPECT_EQ(value, expected(p)) << "round " << round;
            ++right;
        }
        EXPECT_GE(sim.line.FaultCounts().delayed, 1u);
        // A late answer to an earlier attempt of the same read is that read's answer.
        EXPECT_GT(right, 0u);
        // Each round ends as either a right value or a time-out. No round may end with another
        // parameter's value.
        EXPECT_EQ(right + failed, static_cast<unsigned>(c.rounds));
        // With the faults gone the next request gets its own answer.
        sim.line.SetFaults({});
        std::int32_t value = -1;
        // Once the faults are cleared, the very next read must get parameter 7's own answer, 107,
        // and not a stale one.
        EXPECT_EQ(sim.comm.DRV_GetParameter(1, 7, value), 0);
        EXPECT_EQ(value, expected(7));
    }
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
        // There are 20 reads, but the retries caused by drops and bad CRCs push the request count
        // past 20.
        EXPECT_GT(counts.requests, 20u);
        for (auto c : codes)
            EXPECT_TRUE(c == 0 || c == 6 || c == 7) << int(c);
        return std::make_pair(codes, counts.requests);
    };
    auto first = run(7);
    // The same seed gives the same codes and request count. A different seed gives a different
    // sequence.
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST(SimFaults, HangUpClosesThePort)
{
    CSimOnLine sim({{1, 1}});
    std::uint32_t status = 0;
    ASSERT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    sim.line.HangUp();
    // After the hang-up the call fails with 5 and the master closes its port. The next call fails
    // the same way, since the port stays closed.
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 5);
    EXPECT_FALSE(sim.comm.IsOpen());
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 5);
    EXPECT_NE(sim.Log().find("Port will be closed."), std::string::npos);
}

TEST(SimFaults, HangUpSetUpInAdvance)
{
    SimLineConfig config = CSimOnLine::ManualClock();
    // With hangUpAfter set to 2, the first two reads are answered and the third meets the closed
    // line.
    config.hangUpAfter = 2;
    CSimOnLine sim({{1, 1}}, config);
    std::uint32_t status = 0;
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 5);
}

} // namespace
} // namespace tavo::sim
