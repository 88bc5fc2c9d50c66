// The repeated-move sequence, run on its own thread as the repeat test window
// does, against a simulated drive in real time.
#include "DriveFixture.h"
#include "platform/Event.h"

namespace tavo::test {
namespace {

// What a repeat test window keeps current while the sequence runs.
struct CSequenceSettings {
    std::atomic<std::uint8_t> count{2};
    std::array<std::atomic<std::int32_t>, 3> positions{};
    std::atomic<std::uint32_t> speed{100000};
    std::atomic<std::uint32_t> delayMs{0};
    std::atomic<std::uint32_t> repeat{0};
    std::atomic<bool> inPosition{false};
    std::atomic<std::uint32_t> cycle{0};
    std::atomic<std::uint32_t> startTime{0};

    XSequenceArgs Args()
    {
        return {&count, positions, &speed, &delayMs, &repeat, &inPosition, &cycle, &startTime};
    }
};

class BoardSequenceTest : public DriveFixture {
protected:
    void SetUp() override
    {
        DriveFixture::SetUp();
        sim::SimDriveOptions options;
        options.servoOnAtStart = true;
        board = &Connect(30, options);
        // Short ramps keep each move brief.
        ASSERT_TRUE(board->SetParameter(3, 5));
        ASSERT_TRUE(board->SetParameter(4, 5));
        link.Clear();
    }

    void TearDown() override
    {
        board->StopSequence();
        if (runner.joinable())
            runner.join();
        DriveFixture::TearDown();
    }

    void Start()
    {
        done.Reset();
        runner = std::thread([this] {
            board->RunSequence(settings.Args());
            done.Set();
        });
    }

    bool Finished()
    {
        if (!done.Wait(20000))
            return false;
        runner.join();
        return true;
    }

    sim::CSimDrive::FullStatus DriveStatus()
    {
        sim::CSimDrive::FullStatus s;
        OnDrive([&](sim::CSimDrive& d) { s = d.Status(); });
        return s;
    }

    // The drive stands at `position` with the sequence on its way.
    bool StandsAt(std::int32_t position)
    {
        return WaitForDrive([&](sim::CSimDrive& d) {
            const auto s = d.Status();
            return s.commandPos == position && (s.axis & sim::axis::Motioning) == 0;
        });
    }

    CBoardInterface* board = nullptr;
    CSequenceSettings settings;
    std::thread runner;
    CEvent done{true, false};
};

TEST_F(BoardSequenceTest, ThreeCyclesEndBackAtTheFirstPosition)
{
    settings.count = 3;
    settings.positions[0] = 1000; // the drive stands at 0: it moves there first
    settings.positions[1] = 4000;
    settings.positions[2] = -2000;
    settings.repeat = 3;
    settings.inPosition = true;

    Start();
    EXPECT_TRUE(WaitUntil([&] { return board->IsMultiPosActive(); }) || done.IsSet());
    ASSERT_TRUE(Finished());

    EXPECT_EQ(settings.cycle, 3u);
    EXPECT_NE(settings.startTime, 0u);
    EXPECT_FALSE(board->IsMultiPosActive());
    const auto s = DriveStatus();
    EXPECT_EQ(s.commandPos, 1000);
    EXPECT_EQ(s.axis & sim::axis::Motioning, 0u);
    EXPECT_TRUE(link.Texts().empty()) << "the sequence writes no log lines";
    EXPECT_TRUE(link.Questions().empty());
}

TEST_F(BoardSequenceTest, AStopCutsADwellShort)
{
    settings.positions[0] = 0;
    settings.positions[1] = 3000;
    settings.delayMs = 600000; // far longer than the test may take
    Start();
    ASSERT_TRUE(StandsAt(3000)); // now dwelling after the first move
    ASSERT_TRUE(board->IsMultiPosActive());

    board->StopSequence();

    ASSERT_TRUE(Finished());
    EXPECT_EQ(settings.cycle, 1u);
    EXPECT_FALSE(board->IsMultiPosActive());
    EXPECT_EQ(DriveStatus().commandPos, 3000) << "stopped where it was, not moved back";
}

TEST_F(BoardSequenceTest, AnEStopInputSwitchedOnEndsTheSequence)
{
    settings.positions[0] = 0;
    settings.positions[1] = 2000;
    settings.delayMs = 600000;
    Start();
    ASSERT_TRUE(StandsAt(2000));

    ASSERT_TRUE(board->SetIOInput(0x00200000, 0));

    ASSERT_TRUE(Finished());
    EXPECT_TRUE(board->IsStopRequested());
    ASSERT_TRUE(board->SetIOInput(0, 0x00200000));
}

TEST_F(BoardSequenceTest, ARefusedMoveEndsTheSequenceAfterReportingIt)
{
    ASSERT_TRUE(dynamic_cast<CBoardServoKind&>(*board).ServoEnable(false));
    link.Clear();
    settings.positions[0] = 500;
    settings.positions[1] = 1500;

    Start();
    ASSERT_TRUE(Finished());

    const auto questions = link.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].text.find("DRV_MoveSingleAxisAbsPos"), std::string::npos);
    EXPECT_EQ(settings.cycle, 0u) << "no cycle began";
    EXPECT_FALSE(board->IsMultiPosActive());
    EXPECT_TRUE(link.Texts().empty());
}

TEST_F(BoardSequenceTest, EditsTakeEffectFromTheNextCycle)
{
    settings.positions[0] = 0;
    settings.positions[1] = 2000;
    settings.repeat = 0;
    settings.delayMs = 400; // the edits below land in this dwell of the first cycle
    Start();
    ASSERT_TRUE(StandsAt(2000));
    settings.positions[0] = 700;
    settings.delayMs = 0;
    settings.repeat = 2;
    ASSERT_TRUE(Finished());
    EXPECT_EQ(settings.cycle, 2u);
    EXPECT_EQ(DriveStatus().commandPos, 700);
}

TEST_F(BoardSequenceTest, AStopAtAnyMomentEndsTheSequence)
{
    settings.positions[0] = 0;
    settings.positions[1] = 1500;
    settings.count = 2;
    for (int wait = 0; wait < 12; ++wait) {
        SCOPED_TRACE(wait);
        // As the repeat window does: armed before its thread starts, so that
        // even a stop before the thread gets going counts.
        board->ArmSequence();
        Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(wait * 7)); // a different moment each time
        board->MoveStop(false);
        ASSERT_TRUE(Finished());
        EXPECT_FALSE(board->IsMultiPosActive());
        ASSERT_TRUE(WaitForDrive([](sim::CSimDrive& d) { return (d.Status().axis & sim::axis::Motioning) == 0; }));
    }
}

TEST_F(BoardSequenceTest, NoPositionsEndsAtOnce)
{
    settings.count = 0;
    Start();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(settings.cycle, 0u);
    EXPECT_FALSE(board->IsMultiPosActive());
}

TEST_F(BoardSequenceTest, AFailureAfterAStopIsNotPutToTheUser)
{
    // The drive falls silent during a move: the user is asked once and, while
    // the question is open, stops the test. The failures after that end the
    // sequence without asking again.
    settings.positions[0] = 0;
    settings.positions[1] = 5000000;
    settings.speed = 20000;
    std::mutex m;
    std::condition_variable cv;
    bool asked = false;
    bool stopped = false;
    link.AnswerWith([&](const XCommandErrorBox&, int before) {
        if (before > 0)
            return CommandErrorAnswer::GiveUp; // a second question is the fault
        std::unique_lock lock(m);
        asked = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return stopped; });
        return CommandErrorAnswer::Retry;
    });
    Start();
    ASSERT_TRUE(WaitForDrive([](sim::CSimDrive& d) { return (d.Status().axis & sim::axis::Motioning) != 0; }));
    OnDrive([](sim::CSimDrive& d) { d.SetSilent(true); });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return asked; }));
    }
    board->StopSequence();
    {
        std::lock_guard lock(m);
        stopped = true;
        cv.notify_all();
    }
    ASSERT_TRUE(Finished());
    EXPECT_EQ(link.Questions().size(), 1u);
    EXPECT_FALSE(board->IsMultiPosActive());
    OnDrive([](sim::CSimDrive& d) { d.SetSilent(false); });
}

} // namespace
} // namespace tavo::test
