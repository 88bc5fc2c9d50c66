// The status update that the port's status worker runs.
#include "DriveFixture.h"

namespace tavo::test {
namespace {

// Move builds a command-3 item with a given position and optional jump target; every other jump
// field holds kNoTarget.
PosTableItem Move(std::int32_t position, std::uint16_t jump = PosTableItem::kNoTarget)
{
    PosTableItem r;
    r.command = 3;
    r.position = position;
    r.lowSpeed = 100;
    r.highSpeed = 20000;
    r.accelTime = 20;
    r.decelTime = 20;
    r.jumpTarget = jump;
    r.jpt0 = r.jpt1 = r.jpt2 = r.loopJumpTarget = r.loopClearItem = PosTableItem::kNoTarget;
    return r;
}

class BoardStatusTest : public DriveFixture {
protected:
    std::uint8_t UpdateOnWorker(CBoardInterface& board)
    {
        // 0xFF marks a code that was never set, in case UpdateStatus did not run on the worker.
        std::uint8_t code = 0xFF;
        OnWorkerThread(board, [&] { code = board.UpdateStatus(); });
        return code;
    }
};

TEST_F(BoardStatusTest, WithNoWindowAttachedOnlyEverySixthUpdateSendsAKeepAlive)
{
    CBoardInterface& board = Connect(30);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const unsigned before = Requests();
        // Each of the first five quiet updates only counts, 1 to 5, and sends nothing; the sixth
        // sends one keep-alive and resets the count to 0.
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(board.UpdateStatus(), 0);
            EXPECT_EQ(board.GetKeepAliveCount(), i);
        }
        EXPECT_EQ(Requests(), before) << "five quiet updates";
        EXPECT_EQ(board.UpdateStatus(), 0);
        EXPECT_EQ(Requests(), before + 1);
        EXPECT_EQ(board.GetKeepAliveCount(), 0);
    }
    EXPECT_EQ(board.GetAxisStatus(), 0u) << "a keep-alive reads no status";

    // A drive that stopped answering shows on the sixth update.
    DropAnswers(1.0);
    // The five counting updates send nothing, so they still return 0 with answers dropped; only
    // the sixth meets the timeout.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(board.UpdateStatus(), 0);
    EXPECT_EQ(board.UpdateStatus(), DMC_TIMEOUT_ERROR);
}

TEST_F(BoardStatusTest, AnAttachedWindowGetsTheFullStatusOnEveryUpdate)
{
    sim::SimDriveOptions options;
    options.servoOnAtStart = true;
    CBoardInterface& board = Connect(30, options);
    // Repeat windows are attached twice and detached twice, since that kind is counted rather than
    // flagged.
    const std::vector<std::function<void(bool)>> attach = {
        [&](bool on) { on ? board.AttachWindow(DriveWindow::IOMonitor) : board.DetachWindow(DriveWindow::IOMonitor); },
        [&](bool on) { on ? board.AttachWindow(DriveWindow::Motion) : board.DetachWindow(DriveWindow::Motion); },
        [&](bool on) { on ? board.AttachWindow(DriveWindow::PosTable) : board.DetachWindow(DriveWindow::PosTable); },
        [&](bool on) {
            for (int i = 0; i < 2; ++i)
                on ? board.AttachWindow(DriveWindow::Repeat) : board.DetachWindow(DriveWindow::Repeat);
        },
    };
    std::int32_t position = 0;
    for (const auto& set : attach) {
        // Each round sets a new position (1000, 2000, ...) so a matching GetActualPos shows that
        // this update's single request read the status.
        position += 1000;
        ASSERT_TRUE(board.SetActualPos(position));
        set(true);
        const unsigned before = Requests();
        EXPECT_EQ(board.UpdateStatus(), 0);
        EXPECT_EQ(Requests(), before + 1);
        EXPECT_EQ(board.GetActualPos(), position);
        set(false);
    }

    board.AttachWindow(DriveWindow::Motion);
    ASSERT_TRUE(board.MoveVelocity(5000, 1));
    ASSERT_EQ(board.UpdateStatus(), 0);
    EXPECT_TRUE(board.IsMotionInProgress());
    OnDrive([&](sim::CSimDrive& d) {
        const auto s = d.Status();
        EXPECT_NE(s.axis & sim::axis::Motioning, 0u);
        // The input and output words come from the same full-status read as the axis bits.
        EXPECT_EQ(board.GetOutputWord(), s.output);
        EXPECT_EQ(board.GetInputWord(), s.input);
    });
    ASSERT_TRUE(board.MoveStop(true));
    ASSERT_EQ(board.UpdateStatus(), 0);
    EXPECT_FALSE(board.IsMotionInProgress());
    OnDrive([&](sim::CSimDrive& d) {
        const auto s = d.Status();
        EXPECT_EQ(board.GetAxisStatus(), s.axis);
        EXPECT_EQ(board.GetCommandPos(), s.commandPos);
        EXPECT_EQ(board.GetActualPos(), s.actualPos);
        EXPECT_EQ(board.GetPosError(), s.posError);
        EXPECT_EQ(board.GetActualVel(), s.velocity);
    });

    DropAnswers(1.0);
    EXPECT_EQ(board.UpdateStatus(), DMC_TIMEOUT_ERROR);
}

TEST_F(BoardStatusTest, AReaderThatIsNoWindowGetsTheStatusWithoutWatchingTheDrive)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.SetActualPos(4321));
    const unsigned before = Requests();
    // One full-status request is answered without any window being attached, and the status worker
    // stays on keep-alives afterwards.
    EXPECT_EQ(board.RequestFullStatus(), 0);
    EXPECT_EQ(Requests(), before + 1);
    EXPECT_EQ(board.GetActualPos(), 4321);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(board.UpdateStatus(), 0);
    EXPECT_EQ(Requests(), before + 1) << "the status worker keeps to keep-alives";

    DropAnswers(1.0);
    EXPECT_EQ(board.RequestFullStatus(), DMC_TIMEOUT_ERROR);
    // A failed request leaves the last position in place.
    EXPECT_EQ(board.GetActualPos(), 4321);
}

TEST_F(BoardStatusTest, RepeatWindowsAreCountedAndAStrayDetachLeavesNoneAttached)
{
    CBoardInterface& board = Connect(30);
    board.AttachWindow(DriveWindow::Repeat);
    board.AttachWindow(DriveWindow::Repeat);
    board.DetachWindow(DriveWindow::Repeat);
    // Two attaches and one detach leave a count of 1.
    EXPECT_EQ(board.GetAttachedWindowCount(DriveWindow::Repeat), 1u);
    unsigned before = Requests();
    EXPECT_EQ(board.UpdateStatus(), 0);
    EXPECT_EQ(Requests(), before + 1) << "one repeat window still shows the drive";

    board.DetachWindow(DriveWindow::Repeat);
    // The extra detach leaves 0 rather than going below zero.
    board.DetachWindow(DriveWindow::Repeat);
    EXPECT_EQ(board.GetAttachedWindowCount(DriveWindow::Repeat), 0u);
    before = Requests();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(board.UpdateStatus(), 0);
    EXPECT_EQ(Requests(), before) << "no window left: quiet updates";
}

TEST_F(BoardStatusTest, ARunningTableAndAPendingSingleStepFollowTheDrive)
{
    sim::SimDriveOptions options;
    options.servoOnAtStart = true;
    CBoardInterface& board = Connect(30, options);
    board.AttachWindow(DriveWindow::PosTable);
    // Item 1 moves to 0 and jumps to item 0; item 4 moves to 6000 and jumps to item 5.
    ASSERT_TRUE(board.PosTableWriteItem(0, Move(3000), false));
    ASSERT_TRUE(board.PosTableWriteItem(1, Move(0, 0), false));
    ASSERT_TRUE(board.PosTableWriteItem(4, Move(6000, 5), false));
    ASSERT_TRUE(board.PosTableWriteItem(5, Move(0), false));

    // A step with nothing after it: the pending step is confirmed finished.
    ASSERT_TRUE(board.PosTableRunOneItem(0, 0));
    EXPECT_TRUE(board.IsSingleStepPending());
    // The worker update is polled until the status shows the table running, because the start is
    // seen only through a status read.
    ASSERT_TRUE(WaitUntil([&] { return UpdateOnWorker(board) == 0 && board.IsTableRunning(); }));
    ASSERT_TRUE(WaitForDrive([](sim::CSimDrive& d) { return !d.Runner().Running(); }));
    ASSERT_EQ(UpdateOnWorker(board), 0);
    EXPECT_FALSE(board.IsTableRunning());
    EXPECT_FALSE(board.IsSingleStepPending());

    // A step that waits for its next one stays pending.
    ASSERT_TRUE(board.PosTableRunOneItem(1, 4));
    ASSERT_TRUE(WaitUntil([&] { return UpdateOnWorker(board) == 0 && board.IsTableRunning(); }));
    // The status read reports item 4 as the current item.
    EXPECT_EQ(board.GetCurrentItem(), 4);
    ASSERT_TRUE(WaitForDrive([](sim::CSimDrive& d) { return !d.Runner().Running(); }));
    ASSERT_EQ(UpdateOnWorker(board), 0);
    EXPECT_FALSE(board.IsTableRunning());
    EXPECT_TRUE(board.IsSingleStepPending());

    // Running the whole table clears it.
    ASSERT_TRUE(board.PosTableRunItem(0));
    // Starting a full table run clears the pending step; MoveStop then ends that run.
    EXPECT_FALSE(board.IsSingleStepPending());
    board.MoveStop(true);
}

TEST_F(BoardStatusTest, LoadRequestsRunOnTheWorkerQuietlyAndAreCleared)
{
    CBoardInterface& board = Connect(30);
    board.RequestLoad(DriveCache::Parameters);
    board.RequestLoad(DriveCache::IOMap);
    board.RequestLoad(DriveCache::PosTable);

    // All three requested loads run inside one worker update.
    EXPECT_EQ(UpdateOnWorker(board), 0);

    EXPECT_FALSE(board.IsLoadRequested(DriveCache::Parameters));
    EXPECT_FALSE(board.IsLoadRequested(DriveCache::IOMap));
    EXPECT_FALSE(board.IsLoadRequested(DriveCache::PosTable));
    EXPECT_TRUE(board.IsLoaded(DriveCache::Parameters));
    EXPECT_TRUE(board.IsLoaded(DriveCache::IOMap));
    EXPECT_TRUE(board.IsLoaded(DriveCache::PosTable));
    EXPECT_TRUE(link.Texts().empty());
    EXPECT_TRUE(link.Questions().empty());
}

TEST_F(BoardStatusTest, AFailedRequestedLoadIsClearedButLeavesTheCacheNotLoaded)
{
    CBoardInterface& board = Connect(30);
    DropAnswers(1.0);
    board.RequestLoad(DriveCache::Parameters);
    // The failed load is not reported to the user, and the request is still cleared.
    UpdateOnWorker(board);
    EXPECT_FALSE(board.IsLoadRequested(DriveCache::Parameters));
    EXPECT_FALSE(board.IsLoaded(DriveCache::Parameters));
    EXPECT_TRUE(link.Questions().empty());
}

TEST_F(BoardStatusTest, LeavingSingleStepModeForgetsThePendingStep)
{
    sim::SimDriveOptions options;
    options.servoOnAtStart = true;
    CBoardInterface& board = Connect(30, options);
    ASSERT_TRUE(board.PosTableWriteItem(4, Move(6000, 5), false));
    ASSERT_TRUE(board.PosTableWriteItem(5, Move(0), false));
    board.SetSingleStepMode(true);
    ASSERT_TRUE(board.PosTableRunOneItem(1, 4));
    ASSERT_TRUE(board.IsSingleStepPending());
    // Setting the mode a second time keeps the pending step; only leaving the mode clears it.
    board.SetSingleStepMode(true);
    EXPECT_TRUE(board.IsSingleStepPending()) << "staying in the mode keeps the step";
    board.SetSingleStepMode(false);
    EXPECT_FALSE(board.IsSingleStepPending());
    EXPECT_FALSE(board.IsSingleStepMode());
    board.MoveStop(true);
}

TEST_F(BoardStatusTest, MotionStateOfPutsTheTableBeforeAJogBeforeAnyOtherMove)
{
    sim::SimDriveOptions options;
    options.servoOnAtStart = true;
    CBoardInterface& board = Connect(30, options);
    board.AttachWindow(DriveWindow::Motion);
    // seen polls worker updates until MotionStateOf reports the given state, or WaitUntil gives
    // up.
    auto seen = [&](MotionState state) {
        return WaitUntil([&] { return UpdateOnWorker(board) == 0 && MotionStateOf(board) == state; });
    };
    EXPECT_EQ(MotionStateOf(board), MotionState::Idle);

    ASSERT_TRUE(board.MoveVelocity(5000, 1));
    // Right after the command, the state reflects what was sent, before any status confirms a jog.
    EXPECT_EQ(MotionStateOf(board), MotionState::VelocitySent) << "sent; no status read since";
    EXPECT_TRUE(seen(MotionState::Jogging));
    ASSERT_TRUE(board.MoveStop(true));
    EXPECT_TRUE(seen(MotionState::Idle));

    // A positional move is reported as Moving, not Jogging.
    ASSERT_TRUE(board.MoveSingleAxisIncPos(100000, 5000, false));
    EXPECT_TRUE(seen(MotionState::Moving));
    ASSERT_TRUE(board.MoveStop(true));
    EXPECT_TRUE(seen(MotionState::Idle));

    // The running table moves the axis too; it is named first.
    ASSERT_TRUE(board.PosTableWriteItem(0, Move(3000), false));
    ASSERT_TRUE(board.PosTableRunItem(0));
    EXPECT_TRUE(seen(MotionState::TableRunning));
    board.MoveStop(true);
    EXPECT_TRUE(seen(MotionState::Idle));
}

TEST_F(BoardStatusTest, ResetStateClearsIndicationsButKeepsCachesAndRepeatSettings)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    XRepeatSettings settings = board.GetRepeatSettings();
    settings.position2 = 777;
    board.SetRepeatSettings(settings);
    board.AttachWindow(DriveWindow::Motion);
    for (int i = 0; i < 3; ++i)
        board.AttachWindow(DriveWindow::Repeat);
    board.SetSingleStepMode(true);
    const std::int32_t speed = board.GetParameter(1);

    board.ResetState();

    // The cache is marked not loaded, but its values stay readable, as the last check shows.
    EXPECT_FALSE(board.IsLoaded(DriveCache::Parameters));
    EXPECT_EQ(board.GetAttachedWindowCount(DriveWindow::Motion), 0u);
    EXPECT_EQ(board.GetAttachedWindowCount(DriveWindow::Repeat), 0u);
    EXPECT_FALSE(board.IsSingleStepMode());
    // Repeat settings survive the reset.
    EXPECT_EQ(board.GetRepeatSettings().position2, 777);
    EXPECT_EQ(board.GetParameter(1), speed);
}

} // namespace
} // namespace tavo::test
