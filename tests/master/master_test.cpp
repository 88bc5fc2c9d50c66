/*
 * Exercises the connection master against a simulated serial line. Connecting scans the slave
 * addresses, keeps only drives whose firmware type, version and model pass, and reports each
 * rejected slave in a scan message. The port's status worker then polls the kept drives and
 * removes any that fall silent, answer only with damaged frames, or hang up. CServedLink stands in
 * for the main window and records each notification; a synchronous notification from another
 * thread waits in a queue until the test thread serves it through ServeUntil. The Master fixture
 * gives each test a fresh CCommMaster and a CSimLine built by StartLine, and disconnects the port
 * afterwards so the next test can open the line.
 */
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

using namespace tavo;
using namespace tavo::sim;
using namespace std::chrono_literals;

namespace {

// A main window stand-in whose synchronous calls from other threads wait until
// the test's own thread (the "UI thread") serves them, as a real one would.
class CServedLink : public CMainWindowLink {
public:
    // One recorded notification: its code and its first argument, which these tests compare
    // against a slave number.
    struct Event {
        std::uint32_t code;
        std::uintptr_t first;
    };

    // The constructing thread becomes the UI thread, so the link must be built on the test thread.
    // It registers itself as the process-wide link, and the destructor clears that registration.
    CServedLink() : m_uiThread(std::this_thread::get_id()) { SetMainWindowLink(this); }
    ~CServedLink() override { SetMainWindowLink(nullptr); }

    void SendText(const std::string&) override {}
    // This is the synchronous path. From a worker thread it blocks that worker until the test
    // thread serves the call; from the test thread it records at once.
    void SendNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t) override
    {
        RunOnUiThread([=, this] { Record(code, first); });
    }
    // Posted notifications are recorded directly on the calling thread and never wait for serving.
    void PostNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t) override { Record(code, first); }
    CommandErrorAnswer AskCommandError(const XCommandErrorBox&) override { return CommandErrorAnswer::GiveUp; }
    // Calls run in FIFO order. m_served is raised only after a call has finished, so a waiting
    // sender resumes once its event has been recorded.
    void ServePendingCalls() override
    {
        std::unique_lock lock(m_mutex);
        while (!m_pending.empty()) {
            auto call = std::move(m_pending.front());
            m_pending.pop_front();
            // The lock is dropped while the call runs, because Record takes the same mutex and
            // other threads may queue further calls in the meantime.
            lock.unlock();
            call();
            lock.lock();
            ++m_served;
            m_cv.notify_all();
        }
    }
    std::size_t PendingCount()
    {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }
    std::vector<Event> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool Has(std::uint32_t code)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_events.begin(), m_events.end(), [&](const Event& e) { return e.code == code; });
    }
    // Serves calls until `done` holds or the time is up, looking again each
    // time a call waits, a notification comes, the port's worker ends a turn
    // or the line takes a request. A drive is taken off the table before its
    // notifications are posted: wait for the last of them (the refresh).
    bool ServeUntil(CCommPort& port, CSimLine& line, const std::function<bool()>& done,
                    std::chrono::milliseconds limit = 10s)
    {
        // Both observers feed the link's own signal, so a port turn or a line request wakes the
        // wait and re-checks `done`.
        port.SetTurnObserver(m_signal.Notifier());
        line.SetRequestObserver(m_signal.Notifier());
        // The third argument serves pending calls on each wake-up. Without it, a worker blocked in
        // SendNotification would never return, and `done` could never hold.
        const bool held = m_signal.WaitUntil(done, limit, [this] { ServePendingCalls(); });
        // The observers are cleared before returning, because the port and the line outlive this
        // link's signal, which dies with the link.
        port.SetTurnObserver({});
        line.SetRequestObserver({});
        return held;
    }

private:
    void Record(std::uint32_t code, std::uintptr_t first)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back({code, first});
        }
        // The signal is notified outside the lock, so a waiter woken here can read the events at
        // once.
        m_signal.Notify();
    }
    // The sender takes a ticket from the number of calls served plus those still queued. For
    // example, with m_served = 3 and one call queued, the ticket is 5, and its call is the one
    // that raises m_served to 5.
    void RunOnUiThread(std::function<void()> call)
    {
        if (std::this_thread::get_id() == m_uiThread) {
            call();
            return;
        }
        std::unique_lock lock(m_mutex);
        std::size_t ticket = m_served + m_pending.size() + 1;
        m_pending.push_back(std::move(call));
        lock.unlock();
        // Wakes ServeUntil's wait so the queued call is served; otherwise the test thread could
        // sleep until its time limit.
        m_signal.Notify();
        lock.lock();
        // Woken by ServePendingCalls after each call. The predicate holds once every call queued
        // up to and including this one has run.
        m_cv.wait(lock, [&] { return m_served >= ticket; });
    }

    std::thread::id m_uiThread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Calls waiting for the UI thread, served front first.
    std::deque<std::function<void()>> m_pending;
    // Count of calls run so far. It only grows, and tickets are compared against it.
    std::size_t m_served = 0;
    std::vector<Event> m_events;
    // Shared wake-up for ServeUntil: recorded events, queued calls, port turns and line requests
    // all notify it.
    test::CSignal m_signal;
};

// Serial port number used by both the simulated line and the master.
constexpr unsigned kCom = 21;

class Master : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UsePrivatePortsDir();
        ASSERT_TRUE(master.LoadDefinitionTables());
    }
    // Runs even after a failed assertion. Disconnecting a port that is not held is ignored, so
    // tests that already disconnected are unaffected.
    void TearDown() override { master.Disconnect(kCom); }

    // Each pair is a slave address and a model code. `tune`, when given, adjusts one drive's
    // options before it is added. A new line replaces any earlier one.
    void StartLine(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> drives,
                   std::function<void(std::uint8_t, SimDriveOptions&)> tune = {})
    {
        line = std::make_unique<CSimLine>(SimLineConfig{kCom});
        for (auto [slave, model] : drives) {
            SimDriveOptions options;
            if (tune)
                tune(slave, options);
            ASSERT_NE(line->AddDrive(slave, model, options), nullptr);
        }
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
    }

    CCommMaster master;
    std::unique_ptr<CSimLine> line;
};

} // namespace

TEST_F(Master, ConnectFindsEveryDriveAndWalksTheSlaves)
{
    StartLine({{2, 1}, {5, 20}, {9, 31}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    EXPECT_EQ(master.GetScanMessage(), "");
    CCommPort* port = master.FindPort(kCom);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(master.GetPortAt(0), port);
    EXPECT_EQ(master.GetPortAt(1), nullptr);
    EXPECT_TRUE(master.IsPortOpen(kCom));
    EXPECT_EQ(port->GetDriveCount(), 3);
    EXPECT_EQ(port->GetDrive(2)->GetModelCode(), 1);
    EXPECT_EQ(port->GetDrive(5)->GetModelCode(), 20);
    EXPECT_EQ(port->GetDrive(9)->GetModelCode(), 31);
    EXPECT_TRUE(port->IsWorkerRunning());

    struct Walk {
        const char* what;
        std::uint8_t got;
        std::uint8_t expected;
    };
    // A slave with no drive after it, or an address with no drive at all, comes back unchanged.
    // PrevSlave mirrors NextSlave, so 9 steps back to 5, and 2 and 0 stay as they are.
    const Walk walks[] = {
        {"FirstSlave", port->FirstSlave(), 2},  {"NextSlave(5)", port->NextSlave(5), 9},
        {"NextSlave(9)", port->NextSlave(9), 9}, {"NextSlave(15)", port->NextSlave(15), 15},
        {"PrevSlave(2)", port->PrevSlave(2), 2}, {"PrevSlave(0)", port->PrevSlave(0), 0},
        {"PrevSlave(9)", port->PrevSlave(9), 5}, {"PrevSlave(16)", port->PrevSlave(16), 16},
    };
    for (const auto& w : walks)
        EXPECT_EQ(w.got, w.expected) << w.what;
    // Slave 7 holds no drive, so the first drive, slave 2, is returned.
    EXPECT_EQ(port->GetDriveOrFirst(7), port->GetDrive(2));
    EXPECT_EQ(port->GetDriveOrFirst(9), port->GetDrive(9));
    EXPECT_EQ(port->GetDrive(16), nullptr);
    // The search starts at the given slave and includes it: from 2 it finds model 20 at slave 5,
    // and from 9 it finds slave 9 itself.
    EXPECT_EQ(port->FindDriveOfModel(2, 20), port->GetDrive(5));
    EXPECT_EQ(port->FindDriveOfModel(9, 31), port->GetDrive(9));
    EXPECT_EQ(port->FindDriveOfModel(2, 60), nullptr);
}

TEST_F(Master, ScanChecksFirmwareTypeVersionAndModel)
{
    // Slaves 1, 3, 6 and 8 are set up to fail: a reported model of 2, firmware V8, a trailing
    // "(A)", and firmware type 1. Slave 2's truncated "(v5" still parses as version 5.0.
    StartLine({{0, 1}, {1, 1}, {2, 30}, {3, 40}, {4, 50}, {6, 60}, {7, 35}, {8, 3}},
              [](std::uint8_t slave, SimDriveOptions& o) {
                  switch (slave) {
                  case 0: o.infoText = "Tavo-SERVO Vima-Q (V6.12.5)"; break;
                  case 1: o.reportedModel = 2; break;
                  case 2: o.infoText = "Tavo-SERVO (v5"; break;
                  case 3: o.infoText = "Tavo-STEP (V8.0.0)"; break;
                  case 4: o.infoText = "Tavo-SERVO (A) (V4.1.2)"; break;
                  case 6: o.infoText = "Tavo-STEP (V4.1.2) (A)"; break;
                  case 7: o.refuseFirmwareType = true; break;
                  case 8: o.firmwareType = 1; break;
                  }
              });
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    ASSERT_NE(port, nullptr);
    std::vector<std::uint8_t> found;
    for (std::uint8_t s = 0; s < 16; ++s)
        if (port->GetDrive(s))
            found.push_back(s);
    // Slave 7 is kept even though it refuses the firmware-type query, and slave 6 is dropped
    // without a line in the message.
    EXPECT_EQ(found, (std::vector<std::uint8_t>{0, 2, 4, 7}));
    EXPECT_EQ(port->GetDrive(0)->GetFirmwareVersion().major, 6);
    EXPECT_EQ(port->GetDrive(0)->GetFirmwareVersion().minor, 12);
    EXPECT_EQ(port->GetDrive(2)->GetFirmwareVersion().major, 5);
    EXPECT_EQ(port->GetDrive(2)->GetFirmwareVersion().minor, 0);
    EXPECT_EQ(port->GetDrive(4)->GetFirmwareVersion().minor, 1);
    // Each rejected slave gets one line, with its number padded to two columns. Lines are joined
    // by "\n\r", with nothing after the last one.
    EXPECT_EQ(master.GetScanMessage(), "SlaveNo :  1\tNot supported drive model [2]\n\r"
                                       "SlaveNo :  3\tNot supported firmware version [V8.0.0]\n\r"
                                       "SlaveNo :  8\tNot supported firmware type");
}

TEST_F(Master, OnlyUnsupportedDrivesLeaveThePortClosed)
{
    // Every drive on this line reports model 2, so the scan keeps nothing.
    StartLine({{1, 1}, {4, 1}}, [](std::uint8_t, SimDriveOptions& o) { o.reportedModel = 2; });
    EXPECT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectNoDrive);
    EXPECT_EQ(master.GetScanMessage(),
              "SlaveNo :  1\tNot supported drive model [2]\n\rSlaveNo :  4\tNot supported drive model [2]");
    EXPECT_FALSE(master.IsPortOpen(kCom));
    CRs232CB other;
    // Opening the port independently proves the failed connect let go of the line.
    EXPECT_TRUE(other.OpenPort(kCom, 115200, 8, 0, 0)) << "the line was released";
}

TEST_F(Master, ACancelledScanStopsBeforeTheNextSlaveAndReleasesTheLine)
{
    StartLine({{1, 1}, {9, 1}});
    std::atomic<bool> cancelled{false};
    std::vector<std::uint8_t> probed;
    // The callback sees each slave number before that slave is probed. The flag raised at slave 3
    // stops the scan before slave 4, so slave 9 is never reached.
    const int result = master.Connect(
        kCom, 115200,
        [&](std::uint8_t slave) {
            probed.push_back(slave);
            if (slave == 3)
                cancelled = true;
        },
        &cancelled);
    EXPECT_EQ(result, CCommMaster::ConnectCancelled);
    EXPECT_EQ(probed, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_FALSE(master.IsPortOpen(kCom));
    CRs232CB other;
    EXPECT_TRUE(other.OpenPort(kCom, 115200, 8, 0, 0)) << "the line was released";
}

TEST_F(Master, ConnectResults)
{
    // No simulated line exists yet, so the port cannot be opened.
    EXPECT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectPortFailed) << "no such port";
    StartLine({});
    EXPECT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectNoDrive) << "an empty line";
    // Stopping frees the port number so the next StartLine can create the line again.
    line->Stop();
    StartLine({{3, 10}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    unsigned requests = line->Counts().requests;
    // Held already: nothing is scanned and the scan message is cleared.
    EXPECT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    EXPECT_EQ(master.FindPort(kCom), port);
    EXPECT_EQ(master.GetScanMessage(), "");
    // A slack of five allows for the status worker's own polls while this connect runs.
    EXPECT_LE(line->Counts().requests, requests + 5) << "only the status worker's polls went on the line";
    master.Disconnect(kCom);
    EXPECT_EQ(master.FindPort(kCom), nullptr);
    master.Disconnect(kCom); // not held: ignored
}

TEST_F(Master, SilentDriveIsRemovedAfterTwoFailedPollsWithBothNotificationsInOrder)
{
    CServedLink link;
    StartLine({{4, 20}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    SimFaultConfig silent;
    // Every request on the line is dropped, so no drive answers.
    silent.drop = 1.0;
    line->SetFaults(silent);
    // The refresh is the last notification raised for a removal, so the wait lasts until both
    // events have arrived.
    ASSERT_TRUE(link.ServeUntil(*port, *line, [&] { return port->GetDriveCount() == 0 && link.Has(kNotifyRefresh); }));
    EXPECT_GE(port->GetTimeoutCount(4), CCommPort::kTimeoutsBeforeRemoval);
    EXPECT_FALSE(port->IsOpen()) << "losing the last drive closes the port";
    auto events = link.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].code, kNotifyDriveRemoved);
    EXPECT_EQ(events[0].first, 4u);
    EXPECT_EQ(events[1].code, kNotifyRefresh);
    EXPECT_EQ(events[1].first, 4u);
    // The port stays in the table, closed, until it is disconnected.
    EXPECT_EQ(master.FindPort(kCom), port);
}

TEST_F(Master, OnlyTheDriveThatFellSilentIsRemoved)
{
    CServedLink link;
    StartLine({{1, 1}, {4, 20}, {6, 30}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    line->WithDrive(4, [](CSimDrive& d) { d.SetSilent(true); });
    ASSERT_TRUE(link.ServeUntil(*port, *line, [&] { return link.Has(kNotifyRefresh); }));
    EXPECT_EQ(port->GetDrive(4), nullptr);
    EXPECT_NE(port->GetDrive(1), nullptr);
    EXPECT_NE(port->GetDrive(6), nullptr);
    EXPECT_EQ(port->GetDriveCount(), 2);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_TRUE(port->IsWorkerRunning());
    auto events = link.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, kNotifyDriveRemoved);
    EXPECT_EQ(events[0].first, 4u);
    EXPECT_EQ(events[1].code, kNotifyRefresh);
    EXPECT_EQ(events[1].first, 4u);
}

TEST_F(Master, OneAnsweredPollStartsTheCountAfresh)
{
    StartLine({{4, 20}, {7, 1}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    // With the worker stopped, only this thread's PollDrives calls reach the line, which keeps the
    // time-out counts exact.
    port->StopWorker(); // the test polls by hand
    for (std::uint8_t s : {4, 7})
        port->GetDrive(s)->AttachWindow(DriveWindow::Motion); // every poll reads the full status
    SimFaultConfig silent;
    silent.drop = 1.0;
    const SimFaultConfig healthy;

    line->SetFaults(silent);
    port->PollDrives();
    // A single silent poll leaves slave 4 with three time-outs.
    EXPECT_EQ(port->GetTimeoutCount(4), 3);
    line->SetFaults(healthy);
    port->PollDrives();
    // One answered poll resets the count to zero.
    EXPECT_EQ(port->GetTimeoutCount(4), 0);
    line->SetFaults(silent);
    port->PollDrives();
    EXPECT_NE(port->GetDrive(4), nullptr) << "three time-outs since the last answer are not enough";
    port->PollDrives();
    // The faults cover the whole line, so slave 7 goes too. Losing both drives closes the port.
    EXPECT_EQ(port->GetDrive(4), nullptr);
    EXPECT_EQ(port->GetDrive(7), nullptr);
    EXPECT_FALSE(port->IsOpen());
}

TEST_F(Master, ADriveThatAnswersOnlyWithDamagedFramesIsRemovedAndNamed)
{
    // Damaged answers are as much a lost drive as silence, whether a window
    // reads the full status on every poll or only the keep-alive goes out
    // (every sixth poll).
    struct Case {
        const char* what;
        bool watched;
        int maxPolls;
    };
    // maxPolls is the most polls each case may need before slave 4 is removed.
    const Case cases[] = {{"full status", true, 2}, {"keep-alive", false, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test thread is the UI thread here, so notifications raised inside PollDrives are
        // recorded inline and need no serving.
        CServedLink link;
        StartLine({{4, 20}, {7, 1}});
        ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
        CCommPort* port = master.FindPort(kCom);
        port->StopWorker(); // the test polls by hand
        if (c.watched)
            port->GetDrive(4)->AttachWindow(DriveWindow::IOMonitor);
        SimFaultConfig damaged;
        damaged.corrupt = 1.0;
        line->SetFaults(damaged);
        int polls = 0;
        // Polling stops at three times the allowed count, so a drive that is never removed cannot
        // hang the test, while an overshoot still shows in the check below.
        while (port->GetDrive(4) != nullptr && polls < 3 * c.maxPolls) {
            port->PollDrives();
            ++polls;
        }
        EXPECT_EQ(port->GetDrive(4), nullptr) << "still there after " << polls << " polls";
        EXPECT_LE(polls, c.maxPolls);
        // Slave 7 meets the same faults; its turn may come first.
        std::vector<std::uint32_t> codes;
        for (const auto& e : link.Events())
            if (e.first == 4u)
                codes.push_back(e.code);
        EXPECT_EQ(codes, (std::vector<std::uint32_t>{kNotifyDamagedFrames, kNotifyDriveRemoved, kNotifyRefresh}));
        // Each case releases its port and line so the next case starts fresh. The fixture's
        // TearDown then finds nothing held.
        master.Disconnect(kCom);
        line.reset();
    }
}

TEST_F(Master, ASilentDriveIsNotSaidToAnswerWithDamagedFrames)
{
    CServedLink link;
    StartLine({{4, 20}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    // Unlike the corrupt fault, a silent drive sends nothing back at all.
    line->WithDrive(4, [](CSimDrive& d) { d.SetSilent(true); });
    ASSERT_TRUE(link.ServeUntil(*port, *line, [&] { return port->GetDriveCount() == 0 && link.Has(kNotifyRefresh); }));
    for (const auto& e : link.Events())
        EXPECT_NE(e.code, kNotifyDamagedFrames);
}

TEST_F(Master, HangUpRemovesTheDriveAtOnceAndClosesThePort)
{
    CServedLink link;
    StartLine({{1, 30}, {2, 40}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    line->HangUp();
    ASSERT_TRUE(link.ServeUntil(*port, *line, [&] { return !port->IsOpen() && !port->IsWorkerRunning(); }));
    auto events = link.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].code, kNotifyDriveRemoved);
    // The time-out count is still zero, which shows the removal came from the hang-up and not from
    // counted time-outs.
    EXPECT_EQ(port->GetTimeoutCount(events[0].first), 0) << "removed on code 5, not after time-outs";
    EXPECT_EQ(port->DoCmdCheckAlive(1, 50), DMC_DISCONNECTED);
}

TEST_F(Master, DisconnectDuringAnExchangeWaitsForIt)
{
    StartLine({{6, 50}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    SimFaultConfig slow;
    slow.delayMs = 40; // every poll now spends most of its time inside an exchange
    line->SetFaults(slow);
    // Once the drive holds an answer back, the worker is inside an exchange.
    test::CSignal taken;
    line->SetRequestObserver(taken.Notifier());
    // A delayed answer has been counted, so the worker is inside an exchange when Disconnect is
    // called.
    ASSERT_TRUE(taken.WaitUntil([&] { return line->FaultCounts().delayed > 0; }));
    line->SetRequestObserver({});
    master.Disconnect(kCom);
    EXPECT_EQ(master.FindPort(kCom), nullptr);
    CRs232CB other;
    EXPECT_TRUE(other.OpenPort(kCom, 115200, 8, 0, 0));
}

TEST_F(Master, ALostDriveIsTakenOffTheLineWithoutWaitingForTheWindowAndLivesUntilReleased)
{
    CServedLink link; // never served: a window busy in a box of its own
    StartLine({{2, 1}, {3, 20}});
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    CBoardInterface* lost = port->GetDrive(3);
    ASSERT_NE(lost, nullptr);
    test::CSignal turns;
    // A signal of the test's own is used instead of ServeUntil, which would serve the link's queue
    // and hide whether the removal needed the window.
    port->SetTurnObserver(turns.Notifier());
    line->WithDrive(3, [](CSimDrive& d) { d.SetSilent(true); });
    const bool removed = turns.WaitUntil([&] { return link.Has(kNotifyRefresh); });
    port->SetTurnObserver({});
    ASSERT_TRUE(removed) << "removed although nobody answered the window's side";
    EXPECT_EQ(port->GetDrive(3), nullptr);
    // Nothing is queued, so the removal never waited on the unserved window.
    EXPECT_EQ(link.PendingCount(), 0u);
    auto events = link.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, kNotifyDriveRemoved);
    EXPECT_EQ(events[1].code, kNotifyRefresh);

    // A window still holding the drive may call it: it fails at once, and nothing reaches the line.
    EXPECT_EQ(port->GetRemovedDriveCount(), 1u);
    EXPECT_FALSE(lost->IsReachable());
    const unsigned before = line->Counts().requests;
    // The request count is taken after the worker stops, so any later change could only come from
    // the calls made on the lost drive.
    port->StopWorker(); // only this thread on the line now
    const unsigned polled = line->Counts().requests;
    EXPECT_FALSE(lost->MoveStop(false));
    EXPECT_EQ(port->DoCmdCheckAlive(3, 50), DMC_DISCONNECTED);
    EXPECT_EQ(line->Counts().requests, polled) << "a request went to the lost drive";
    EXPECT_GE(polled, before);
    EXPECT_TRUE(port->GetDrive(2)->IsReachable());

    // The test does not use `lost` after this call.
    port->ReleaseRemovedDrives();
    EXPECT_EQ(port->GetRemovedDriveCount(), 0u);
    master.Disconnect(kCom);
    EXPECT_EQ(master.FindPort(kCom), nullptr);
}

TEST_F(Master, StopDuringALongLoadGivesTheLoadUp)
{
    CServedLink link;
    constexpr std::uint16_t kItems = 512; // the ADC model's table
    StartLine({{3, 3}});
    // Item i holds position 1000 + i, so the last item, 511, holds 1511.
    line->WithDrive(3, [&](CSimDrive& d) {
        for (std::uint16_t i = 0; i < kItems; ++i) {
            SimPosItem item;
            item.command = 0;
            item.position = 1000 + i;
            d.PosTable().Write(i, item.ToRecord());
        }
    });
    ASSERT_EQ(master.Connect(kCom, 115200), CCommMaster::ConnectOk);
    CCommPort* port = master.FindPort(kCom);
    // UTC and a fixed log clock make the serial log's file name and time stamps fixed, so the
    // check below can read a known file.
    test::UseUtc();
    test::CTempDir logDir;
    port->SetLogFolder(logDir.Path());
    port->SerialLog().SetClock([] { return test::kFixedLogTime; });
    CBoardInterface* drive = port->GetDrive(3);
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(drive->GetPosTableCount(), kItems);

    SimFaultConfig slow;
    slow.delayMs = 20; // the whole load would take more than ten seconds
    line->SetFaults(slow);
    drive->RequestLoad(DriveCache::PosTable);
    // Three loaded items show the load is under way before the worker is stopped.
    ASSERT_TRUE(link.ServeUntil(*port, *line, [&] { return drive->GetLoadedCount(DriveCache::PosTable) >= 3; }));
    port->StopWorker();

    EXPECT_FALSE(port->IsWorkerRunning());
    // The log must not record a forced termination, which shows the worker stopped on its own
    // between exchanges.
    EXPECT_EQ(test::ReadWholeFile(logDir.Path() + "Serial_Logfile_13_05_15.txt").find("StopThread : Terminate Thread"),
              std::string::npos)
        << "the worker ended within an exchange or two";
    EXPECT_FALSE(drive->IsLoaded(DriveCache::PosTable)) << "an unfinished load reads as not loaded";
    EXPECT_FALSE(drive->IsLoadRequested(DriveCache::PosTable));
    EXPECT_LT(drive->GetLoadedCount(DriveCache::PosTable), kItems);

    // A later request loads the table afresh.
    line->SetFaults(SimFaultConfig{});
    // The worker stopped above is restarted before the new request.
    port->StartWorker();
    drive->RequestLoad(DriveCache::PosTable);
    ASSERT_TRUE(link.ServeUntil(
        *port, *line,
        [&] { return drive->IsLoaded(DriveCache::PosTable) && !drive->IsLoadRequested(DriveCache::PosTable); }, 60s));
    EXPECT_EQ(drive->GetLoadedCount(DriveCache::PosTable), kItems);
    // 1000 + 512 - 1 = 1511, the value written for the last item.
    EXPECT_EQ(drive->GetPosTableItem(kItems - 1)->position, 1000 + kItems - 1);
}
