#pragma once
#include "master/CommandRing.h"
#include "models/ScopeRing.h"
#include "platform/Event.h"
#include "protocol/BoardInfo.h"
#include "protocol/CommInterface.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavo {

class CAlarmWatch;
class CBoardInterface;
class CDefaultParam;

// One open port with the drives found on it, indexed by slave number, and the
// status worker that polls them about ten times a second and removes drives
// that stop answering.
class CCommPort : public CCommInterface {
public:
    static constexpr std::uint8_t kMaxDrives = 16;
    static constexpr int kPollPeriodMs = 100;
    // How much nicer than the thread that opened the port the worker runs.
    static constexpr int kWorkerNiceAbove = 2;
    static constexpr std::uint8_t kTimeoutsBeforeRemoval = 6;

    CCommPort();
    ~CCommPort() override;

    // Creates the drive object of the record's model; a slave that already has
    // a drive is left alone. Starts the worker.
    void AddDrive(std::uint8_t slave, const XBoardInfo& info, CDefaultParam& definitions);
    // Takes the drive off the table: nothing more is sent to it and lookups
    // no longer find it. The object itself lives on, failing every command,
    // until ReleaseRemovedDrives (or the port's end), since a window or a
    // command on another thread may still be using it.
    void RemoveDrive(std::uint8_t slave);
    // Destroys the removed drives; only when nothing can use them any more
    // (the main window: once no nested loop is on its stack and the windows
    // of those drives are gone).
    void ReleaseRemovedDrives();
    std::size_t GetRemovedDriveCount() const;
    // The last drive object of that slave taken off the table and not yet
    // destroyed; nullptr when none.
    const CBoardInterface* FindRemovedDrive(std::uint8_t slave) const;

    CBoardInterface* GetDrive(std::uint8_t slave) const;
    CBoardInterface* GetDriveOrFirst(std::uint8_t slave) const;
    std::uint8_t FirstSlave() const;
    std::uint8_t PrevSlave(std::uint8_t slave) const;
    std::uint8_t NextSlave(std::uint8_t slave) const;
    CBoardInterface* FindDriveOfModel(std::uint8_t slave, std::uint8_t modelNo) const;
    std::uint8_t GetDriveCount() const { return m_driveCount.load(); }

    void StartWorker();
    void StopWorker();
    bool IsWorkerRunning() const { return m_workerRunning.load(); }
    bool IsWorkerStopRequested() const override { return m_stopRequested.load(); }
    // Called after each turn of the worker (a poll cycle or a scope sample
    // done, its end) and after a drive is taken off for silence, on the thread
    // that did it: a caller waits for what the worker brings about instead of
    // asking again and again. Keep it short; it must not call into the port.
    void SetTurnObserver(std::function<void()> observer);
    void WakeWorker() override { m_wakeEvent.Set(); }
    void PollDrives();

    // A scope on a drive: while one is attached the worker reads that drive's
    // full status back to back into the ring, the other drives keep their
    // cycle. One ring per drive: false, and nothing changed, while another
    // ring samples it (the first scope keeps its samples).
    bool AttachScope(std::uint8_t slave, std::shared_ptr<CScopeRing> ring);
    // With `only`, the scope is detached only while that ring is the attached one.
    void DetachScope(std::uint8_t slave, const CScopeRing* only = nullptr);
    bool HasScope(std::uint8_t slave) const;
    unsigned GetScopeCount() const { return m_scopeCount.load(); }
    // One sample of every drive with a scope; false when there was none to take.
    bool SampleScopes();
    // Samples sent while a user's exchange was waiting for the line (after
    // the bounded wait for it gave up).
    std::uint64_t GetSamplesAheadOfCommands() const { return m_samplesAheadOfCommands.load(); }

    // With a watch attached, the worker also reads the full status of every
    // drive no window follows, at most once per kUnwatchedReadMs each, after
    // the users' exchanges and the windows' reads, and shows the watch every
    // status read. Null detaches it.
    static constexpr unsigned kUnwatchedReadMs = 500;
    void SetAlarmWatch(CAlarmWatch* watch) { m_alarmWatch.store(watch); }
    CAlarmWatch* GetAlarmWatch() const { return m_alarmWatch.load(); }
    // The last commands sent to each drive of the port and their results.
    const CCommandRing& SentCommands() const { return m_sentCommands; }

    // Scan checks.
    bool GetBoardInfo(std::uint8_t slave, XBoardInfo& info);
    bool CheckFirmwareType(std::uint8_t slave, std::uint8_t expectedType);

    static constexpr std::size_t kInfoTextBufferSize = 256;

protected:
    void CommandDone(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                     std::uint32_t requestLength, std::uint8_t code) override;

private:
    void WorkerMain();
    void RemoveWithNotifications(std::uint8_t slave);
    void YieldToWaitingExchanges();
    void ReadUnwatchedDrives();
    void NotifyTurn();

    mutable std::mutex m_scopeLock;
    std::shared_ptr<CScopeRing> m_scopes[kMaxDrives];
    std::atomic<unsigned> m_scopeCount{0};
    std::atomic<std::uint64_t> m_samplesAheadOfCommands{0};
    std::atomic<CAlarmWatch*> m_alarmWatch{nullptr};
    CCommandRing m_sentCommands;
    std::chrono::steady_clock::time_point m_lastUnwatchedRead[kMaxDrives] = {}; // worker only

    mutable std::mutex m_portLock;
    std::atomic<CBoardInterface*> m_drives[kMaxDrives] = {};
    std::vector<std::unique_ptr<CBoardInterface>> m_removed; // under m_portLock
    std::atomic<std::uint8_t> m_driveCount{0};
    std::thread m_worker;
    std::atomic<bool> m_workerRunning{false};
    std::atomic<bool> m_stopRequested{false};
    std::thread::id m_workerId;
    // Set to stop the worker or to have it poll at once.
    CEvent m_wakeEvent{false, false};
    CEvent m_workerEnded{true, false};
    std::mutex m_observerLock;
    std::function<void()> m_turnObserver; // under m_observerLock
};

} // namespace tavo
