// The status worker sampling a drive for a scope, against the simulator.
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/BoardServoKind.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

using namespace tavo;
using namespace tavo::sim;
using namespace std::chrono_literals;

namespace {

constexpr unsigned kCom = 23;

class ScopeSampling : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UsePrivatePortsDir();
        ASSERT_TRUE(master.LoadDefinitionTables());
        line = std::make_unique<CSimLine>(SimLineConfig{kCom});
        SimDriveOptions options;
        options.servoOnAtStart = true;
        ASSERT_NE(line->AddDrive(2, 30, options), nullptr);
        ASSERT_NE(line->AddDrive(5, 30, options), nullptr);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
        port = master.FindPort(kCom);
        ASSERT_NE(port, nullptr);
        port->SetTurnObserver(activity.Notifier());
        line->SetRequestObserver(activity.Notifier());
    }
    void TearDown() override { master.Disconnect(kCom); }

    // Looks again after each turn of the status worker and each request the line takes.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
    {
        return activity.WaitUntil(done, limit);
    }

    // Everything the ring holds so far, appended to `into`.
    static void Drain(CScopeRing& ring, std::vector<XScopeSample>& into)
    {
        std::vector<XScopeSample> chunk(256);
        while (std::size_t n = ring.Pop(chunk))
            into.insert(into.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
    }

    test::CSignal activity; // outlives the port and the line that announce to it
    CCommMaster master;
    std::unique_ptr<CSimLine> line;
    CCommPort* port = nullptr;
};

} // namespace

TEST_F(ScopeSampling, RecordsATrapezoidMoveWhileTheOtherDriveKeepsItsCycle)
{
    CBoardInterface* drive = port->GetDrive(2);
    CBoardInterface* other = port->GetDrive(5);
    ASSERT_TRUE(drive && other);
    ASSERT_TRUE(drive->SetParameter(3, 50));
    ASSERT_TRUE(drive->SetParameter(4, 50));
    other->AttachWindow(DriveWindow::Motion);

    auto ring = std::make_shared<CScopeRing>(1u << 16);
    port->AttachScope(2, ring);
    EXPECT_TRUE(port->HasScope(2));
    constexpr std::int32_t kTarget = 30000;
    constexpr std::uint32_t kSpeed = 60000;
    ASSERT_TRUE(drive->MoveSingleAxisAbsPos(kTarget, kSpeed, false));
    // The other drive moves too; its cached position must follow at its usual cycle.
    ASSERT_TRUE(other->MoveSingleAxisAbsPos(-500, 20000, false));

    std::vector<XScopeSample> samples;
    const bool ended = WaitUntil([&] {
        Drain(*ring, samples);
        return samples.size() > 20 && samples.back().actualPos == kTarget &&
               (samples.back().axisStatus & kAxisMotioning) == 0;
    });
    ASSERT_TRUE(ended) << samples.size() << " samples";
    EXPECT_TRUE(WaitUntil([&] { return other->GetActualPos() == -500; })) << "the other drive is still polled";

    std::int32_t topSpeed = 0;
    bool timesRise = true;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        topSpeed = std::max(topSpeed, std::abs(samples[i].actualVel));
        if (i > 0)
            timesRise = timesRise && samples[i].timeNs > samples[i - 1].timeNs;
    }
    EXPECT_TRUE(timesRise);
    EXPECT_EQ(topSpeed, static_cast<std::int32_t>(kSpeed)) << "velocity reaches the move speed";
    EXPECT_EQ(samples.back().commandPos, kTarget);
    EXPECT_EQ(ring->Dropped(), 0u);
    other->DetachWindow(DriveWindow::Motion);

    // Back to the cycle once the last scope goes: the ring gets nothing more.
    port->DetachScope(2);
    EXPECT_EQ(port->GetScopeCount(), 0u);
    const unsigned requests = line->Counts().requests;
    ASSERT_TRUE(WaitUntil([&] { return line->Counts().requests >= requests + 3; }));
    Drain(*ring, samples);
    const std::uint64_t pushed = ring->Pushed();
    ASSERT_TRUE(WaitUntil([&] { return line->Counts().requests >= requests + 6; }));
    EXPECT_EQ(ring->Pushed(), pushed);
}

TEST_F(ScopeSampling, UserCommandsGetTheLineBetweenTwoSamples)
{
    auto ring = std::make_shared<CScopeRing>(1u << 16);
    port->AttachScope(2, ring);
    ASSERT_TRUE(WaitUntil([&] { return ring->Pushed() > 10; }));
    CBoardInterface* drive = port->GetDrive(2);
    std::vector<std::uint64_t> samplesDuring;
    for (int i = 0; i < 40; ++i) {
        const std::uint64_t before = ring->Pushed();
        ASSERT_TRUE(drive->MoveStop(false));
        const std::uint64_t after = ring->Pushed();
        samplesDuring.push_back(after - before);
        // The next command comes once the worker has sampled again.
        ASSERT_TRUE(WaitUntil([&] { return ring->Pushed() > after; }));
    }
    // No sample went ahead of a waiting command: each got the line after at
    // most the sample already on it.
    EXPECT_EQ(port->GetSamplesAheadOfCommands(), 0u);
    // Seen from this thread a late wake-up may add a sample now and then; the
    // usual command sees the one in flight and perhaps one after its return.
    std::sort(samplesDuring.begin(), samplesDuring.end());
    EXPECT_LE(samplesDuring[samplesDuring.size() / 2], 2u);
}

TEST_F(ScopeSampling, AFullRingNeverHoldsTheWorkerUp)
{
    auto ring = std::make_shared<CScopeRing>(4); // nobody reads it
    port->AttachScope(2, ring);
    ASSERT_TRUE(WaitUntil([&] { return ring->Dropped() > 50; }));
    CBoardInterface* other = port->GetDrive(5);
    other->AttachWindow(DriveWindow::Motion);
    ASSERT_TRUE(other->MoveSingleAxisAbsPos(700, 20000, false));
    EXPECT_TRUE(WaitUntil([&] { return other->GetActualPos() == 700; }));
    other->DetachWindow(DriveWindow::Motion);
    const std::uint64_t dropped = ring->Dropped();
    EXPECT_TRUE(WaitUntil([&] { return ring->Dropped() > dropped + 50; })) << "sampling goes on";
}

TEST_F(ScopeSampling, ADriveThatStopsAnsweringTakesItsScopeWithIt)
{
    auto ring = std::make_shared<CScopeRing>();
    port->AttachScope(2, ring);
    ASSERT_TRUE(WaitUntil([&] { return ring->Pushed() > 5; }));
    SimFaultConfig faults;
    faults.drop = 1.0;
    line->SetFaults(faults);
    // The drive leaves the table a moment before its scope does.
    ASSERT_TRUE(WaitUntil([&] { return port->GetDrive(2) == nullptr && !port->HasScope(2); }, 30s))
        << "the scope outlived its drive";
    EXPECT_EQ(port->GetScopeCount(), 0u);
}

TEST_F(ScopeSampling, ASecondRingNeverTakesTheFirstOnesSamples)
{
    auto first = std::make_shared<CScopeRing>();
    auto second = std::make_shared<CScopeRing>();
    ASSERT_TRUE(port->AttachScope(2, first));
    EXPECT_TRUE(port->AttachScope(2, first)) << "attaching the same ring again is no change";
    EXPECT_FALSE(port->AttachScope(2, second));
    EXPECT_EQ(port->GetScopeCount(), 1u);
    const std::uint64_t before = first->Pushed();
    ASSERT_TRUE(WaitUntil([&] { return first->Pushed() > before + 20; }));
    EXPECT_EQ(second->Pushed(), 0u);

    // Detaching someone else's ring leaves the first one sampling.
    port->DetachScope(2, second.get());
    EXPECT_TRUE(port->HasScope(2));
    port->DetachScope(2, first.get());
    EXPECT_FALSE(port->HasScope(2));
    EXPECT_TRUE(port->AttachScope(2, second)) << "free again once the first is gone";
    EXPECT_TRUE(WaitUntil([&] { return second->Pushed() > 5; }));
}
