/*
 * Drives the position-table runner on a simulated clock without the link. Items are written as
 * records, RunItem or RunOneItem starts a run, and Step advances time until the axis status shows
 * the table stopped. The runner's History lists every item run and keeps growing from one run to
 * the next. The cases cover jumps and loops, wait times, single steps, a branch chosen by an
 * input, and stopping.
 */
#include "SimFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavo::sim {
namespace {

using test::CDriveOnClock;
using test::MoveItem;

// Item command codes used in these tables.
constexpr std::uint16_t kAbsNormal = 3, kIncNormal = 7, kClearPos = 9, kStop = 11;

void Write(CDriveOnClock& d, std::uint16_t item, const SimPosItem& it)
{
    d.drive.PosTable().Write(item, it.ToRecord());
}

// Steps the clock until the table stops; false if it never does.
bool RunToEnd(CDriveOnClock& d, double stepMs = 5, int maxSteps = 10000)
{
    for (int i = 0; i < maxSteps; ++i) {
        if (d.drive.AxisStatus() & axis::PtStopped)
            return true;
        d.Step(stepMs);
    }
    return false;
}

TEST(SimTableRunner, JumpsAndLoopsRunInOrder)
{
    CDriveOnClock d(20);
    auto back = MoveItem(kAbsNormal, 0, 0);
    back.loopCount = 2;
    back.loopJump = 2;
    Write(d, 0, MoveItem(kAbsNormal, 1000, 1));
    Write(d, 1, back);
    // Item 2 moves by 500 from position 0, so the run ends at 500.
    Write(d, 2, MoveItem(kIncNormal, 500, 10004)); // the 10000 form names item 4 as well
    Write(d, 3, MoveItem(kAbsNormal, 99999));
    Write(d, 4, MoveItem(kStop, 0));
    ASSERT_EQ(d.drive.RunItem(0), status::Ok);
    EXPECT_EQ(d.drive.AxisStatus() & axis::PtStopped, 0u);
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.drive.Runner().History(), (std::vector<std::uint16_t>{0, 1, 0, 1, 2, 4}));
    EXPECT_EQ(d.drive.Status().commandPos, 500);
    EXPECT_NE(d.drive.OutputWord() & LogicMask(7), 0u) << "END output";

    // The loop counter starts again with a new run.
    d.drive.RunItem(0);
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.drive.Runner().History().size(), 12u);
}

TEST(SimTableRunner, WaitTimeHoldsTheNextItemUnlessContinuous)
{
    for (bool continuous : {false, true}) {
        CDriveOnClock d(20);
        auto first = MoveItem(kAbsNormal, 2000, 1);
        first.waitTime = 300;
        first.continuous = continuous ? 1 : 0;
        Write(d, 0, first);
        Write(d, 1, MoveItem(kClearPos, 0));
        // The first item waits 300 ms after its move unless it is marked continuous.
        ASSERT_EQ(d.drive.RunItem(0), status::Ok);
        // Step until the move is over.
        int guard = 0;
        while ((d.drive.AxisStatus() & axis::Motioning) && guard++ < 1000)
            d.Step(1);
        // 150 ms after the move, a continuous item has already handed over to item 1 and a waiting
        // one has not. 200 ms more carries the waiting item past its 300 ms wait.
        d.Step(150);
        if (continuous) {
            EXPECT_EQ(d.drive.Status().runningItem, 1) << "no wait";
            EXPECT_EQ(d.drive.Status().commandPos, 0);
        } else {
            EXPECT_EQ(d.drive.Status().runningItem, 0) << "still waiting";
            EXPECT_EQ(d.drive.Status().commandPos, 2000);
            d.Step(200);
            EXPECT_EQ(d.drive.Status().runningItem, 1);
            EXPECT_EQ(d.drive.Status().commandPos, 0) << "item 1 cleared the position";
        }
        EXPECT_TRUE(RunToEnd(d));
    }
}

TEST(SimTableRunner, SingleStepsWalkTheChainAndReportItsEnd)
{
    CDriveOnClock d(60);
    Write(d, 0, MoveItem(kAbsNormal, 100, 2));
    // Drives the position-table runner on a simulated clock without the link. Items are written as
    // records, RunItem or RunOneItem starts a run, and Step advances time until the axis status
    // shows the table stopped. The runner's History lists every item run and keeps growing from
    // one run to the next. The cases cover jumps and loops, wait times, single steps, a branch
    // chosen by an input, and stopping.
    Write(d, 2, MoveItem(kAbsNormal, 300));
    // With false, only item 0 runs, and StepState 0 says the chain goes on. With true, the run
    // continues with item 2, which item 0 named, and StepState 1 reports that nothing follows.
    ASSERT_EQ(d.drive.RunOneItem(false, 0), status::Ok);
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.drive.Status().commandPos, 100);
    EXPECT_EQ(d.drive.StepState(), 0) << "item 2 waits";
    ASSERT_EQ(d.drive.RunOneItem(true, 0), status::Ok);
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.drive.Status().commandPos, 300);
    EXPECT_EQ(d.drive.StepState(), 1) << "nothing follows item 2";
    EXPECT_EQ(d.drive.Runner().History(), (std::vector<std::uint16_t>{0, 2}));
}

TEST(SimTableRunner, JptInputChoosesItsTarget)
{
    CDriveOnClock d(20);
    auto branch = MoveItem(kAbsNormal, 100, 1);
    // jpt[1] names item 2. With the input in LogicMask(24) on, the run goes there instead of to
    // item 1.
    branch.jpt[1] = 2;
    Write(d, 0, branch);
    Write(d, 1, MoveItem(kAbsNormal, 111));
    Write(d, 2, MoveItem(kAbsNormal, 222));
    d.drive.SetVirtualInputs(LogicMask(24), 0); // "JPT IN 1"
    d.drive.RunItem(0);
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.drive.Status().commandPos, 222);
}

TEST(SimTableRunner, StopEndsTheTableAndEmptyItemsDoNotStart)
{
    CDriveOnClock d(1);
    d.drive.ServoEnable(true);
    Write(d, 0, MoveItem(kAbsNormal, 100000, 0));
    // Item 1 was never written and 256 lies beyond the table, so both are refused, each with its
    // own code.
    EXPECT_EQ(d.drive.RunItem(1), status::RunFail) << "empty item";
    EXPECT_EQ(d.drive.RunItem(256), status::DataError) << "beyond the table";
    ASSERT_EQ(d.drive.RunItem(0), status::Ok);
    d.Step(50);
    // MoveStop marks the table stopped at once, while the axis goes on decelerating and ends short
    // of the target.
    d.drive.MoveStop();
    EXPECT_NE(d.drive.AxisStatus() & axis::PtStopped, 0u);
    d.Step(500);
    EXPECT_EQ(d.drive.AxisStatus() & axis::Motioning, 0u);
    EXPECT_LT(d.drive.Status().commandPos, 100000);
}

} // namespace
} // namespace tavo::sim
