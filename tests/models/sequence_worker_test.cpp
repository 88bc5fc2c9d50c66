// The thread of a repeat test: it never outlives its worker, and the thread
// that waits for it answers the questions the sequence puts meanwhile.
#include "DriveFixture.h"
#include "models/SequenceWorker.h"

namespace tavo::test {
namespace {

// A main window whose questions from other threads wait until the main
// thread serves them, as the program's link does; a question nobody serves
// gives up after a while and is written down as such.
class CServedLink : public CRecordingLink {
public:
    CommandErrorAnswer AskCommandError(const XCommandErrorBox&) override
    {
        std::unique_lock lock(m_mutex);
        m_asker = std::this_thread::get_id();
        ++m_pending;
        m_cv.notify_all();
        if (!m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_served > 0; })) {
            --m_pending;
            ++m_unserved;
            return CommandErrorAnswer::GiveUp;
        }
        --m_served;
        return CommandErrorAnswer::GiveUp;
    }
    void ServePendingCalls() override
    {
        std::lock_guard lock(m_mutex);
        if (m_pending == 0)
            return;
        --m_pending;
        ++m_served;
        ++m_servedTotal;
        m_cv.notify_all();
    }
    void GiveUpQuestionsOf(std::thread::id asker) override
    {
        std::lock_guard lock(m_mutex);
        m_givenUpFor = asker;
    }
    // The waiting thread offered to give up the asker's questions.
    bool OfferedToGiveUpForTheAsker()
    {
        std::lock_guard lock(m_mutex);
        return m_asker != std::thread::id{} && m_givenUpFor == m_asker;
    }
    bool WaitForQuestion()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_pending > 0; });
    }
    int ServedTotal()
    {
        std::lock_guard lock(m_mutex);
        return m_servedTotal;
    }
    int Unserved()
    {
        std::lock_guard lock(m_mutex);
        return m_unserved;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_pending = 0;
    int m_served = 0;
    int m_servedTotal = 0;
    int m_unserved = 0;
    std::thread::id m_asker;
    std::thread::id m_givenUpFor;
};

class SequenceWorkerTest : public DriveFixture {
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
        worker = std::make_unique<CSequenceWorker>();
        worker->speed = 100000;
    }

    void TearDown() override
    {
        worker.reset();
        SetMainWindowLink(&link);
        DriveFixture::TearDown();
    }

    bool StandsAt(std::int32_t position)
    {
        return WaitForDrive([&](sim::CSimDrive& d) {
            const auto s = d.Status();
            return s.commandPos == position && (s.axis & sim::axis::Motioning) == 0;
        });
    }

    CBoardInterface* board = nullptr;
    std::unique_ptr<CSequenceWorker> worker;
};

TEST_F(SequenceWorkerTest, DestroyingARunningWorkerEndsItsThreadFirst)
{
    ASSERT_EQ(CSequenceWorker::LiveCount(), 0);
    worker->positions[1] = 2500;
    worker->delayMs = 600000; // dwelling far longer than the test may take
    ASSERT_TRUE(worker->Start(*board));
    ASSERT_TRUE(StandsAt(2500));
    EXPECT_TRUE(worker->running);
    EXPECT_EQ(CSequenceWorker::LiveCount(), 1);
    EXPECT_FALSE(worker->Start(*board)) << "one thread per worker";

    worker.reset();

    EXPECT_EQ(CSequenceWorker::LiveCount(), 0);
    EXPECT_FALSE(board->IsMultiPosActive());
    EXPECT_TRUE(link.Questions().empty());
}

TEST_F(SequenceWorkerTest, AnEndedThreadIsReapedAndTheWorkerStartsAgain)
{
    worker->positions[1] = 1500;
    worker->repeatCount = 2;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(worker->Start(*board));
        ASSERT_TRUE(worker->WaitForEnd(20000));
        EXPECT_FALSE(worker->running);
        EXPECT_TRUE(worker->Exists()) << "ended, but not yet waited for";
        EXPECT_TRUE(worker->ReapIfEnded());
        EXPECT_FALSE(worker->Exists());
        EXPECT_EQ(worker->cycle, 2u);
        EXPECT_EQ(CSequenceWorker::LiveCount(), 0);
    }
}

TEST_F(SequenceWorkerTest, WaitingForTheThreadAnswersItsQuestion)
{
    // The servo is off: the first move is refused and the sequence asks the
    // user. The thread that waits for it must serve that question, or
    // neither would ever go on.
    CServedLink served;
    SetMainWindowLink(&served);
    ASSERT_TRUE(dynamic_cast<CBoardServoKind&>(*board).ServoEnable(false));
    worker->positions[0] = 700;
    worker->positions[1] = 1500;
    ASSERT_TRUE(worker->Start(*board));
    ASSERT_TRUE(served.WaitForQuestion());
    EXPECT_FALSE(worker->ReapIfEnded()) << "still waiting for the answer";

    worker.reset();

    EXPECT_EQ(served.ServedTotal(), 1);
    EXPECT_TRUE(served.OfferedToGiveUpForTheAsker());
    EXPECT_EQ(served.Unserved(), 0);
    EXPECT_EQ(CSequenceWorker::LiveCount(), 0);
    EXPECT_FALSE(board->IsMultiPosActive());
}

} // namespace
} // namespace tavo::test
