#include "master/CommPort.h"

#include "master/AlarmWatch.h"
#include "models/BoardFactory.h"
#include "models/BoardInterface.h"
#include "protocol/MainWindowLink.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavo {

CCommPort::CCommPort() = default;

CCommPort::~CCommPort()
{
    StopWorker();
    std::lock_guard lock(m_portLock);
    for (auto& slot : m_drives)
        delete slot.exchange(nullptr);
    m_removed.clear();
    m_driveCount = 0;
}

void CCommPort::AddDrive(std::uint8_t slave, const XBoardInfo& info, CDefaultParam& definitions)
{
    if (slave >= kMaxDrives)
        return;
    {
        std::lock_guard lock(m_portLock);
        if (m_drives[slave].load())
            return;
        auto drive = CreateBoard(info.modelNo, slave, *this, &info, definitions);
        drive->ResetState();
        SetSlaveGone(slave, false);
        if (m_workerRunning)
            drive->SetWorkerThreadId(m_workerId);
        m_drives[slave] = drive.release();
        ++m_driveCount;
    }
    StartWorker();
}

void CCommPort::RemoveDrive(std::uint8_t slave)
{
    if (slave >= kMaxDrives)
        return;
    bool noneLeft = false;
    {
        std::lock_guard lock(m_portLock);
        CBoardInterface* drive = m_drives[slave].exchange(nullptr);
        if (!drive)
            return;
        DetachScope(slave);
        SetSlaveGone(slave, true);
        m_removed.emplace_back(drive);
        if (m_driveCount > 0)
            --m_driveCount;
        noneLeft = m_driveCount == 0;
    }
    if (noneLeft)
        ClosePort();
}

void CCommPort::ReleaseRemovedDrives()
{
    std::vector<std::unique_ptr<CBoardInterface>> gone;
    std::lock_guard lock(m_portLock);
    gone.swap(m_removed);
}

std::size_t CCommPort::GetRemovedDriveCount() const
{
    std::lock_guard lock(m_portLock);
    return m_removed.size();
}

const CBoardInterface* CCommPort::FindRemovedDrive(std::uint8_t slave) const
{
    std::lock_guard lock(m_portLock);
    for (auto it = m_removed.rbegin(); it != m_removed.rend(); ++it)
        if ((*it)->GetSlaveNo() == slave)
            return it->get();
    return nullptr;
}

CBoardInterface* CCommPort::GetDrive(std::uint8_t slave) const
{
    return slave < kMaxDrives ? m_drives[slave].load() : nullptr;
}

CBoardInterface* CCommPort::GetDriveOrFirst(std::uint8_t slave) const
{
    if (m_driveCount == 0)
        return nullptr;
    if (CBoardInterface* drive = GetDrive(slave))
        return drive;
    return GetDrive(FirstSlave());
}

std::uint8_t CCommPort::FirstSlave() const
{
    for (std::uint8_t s = 0; s < kMaxDrives; ++s)
        if (m_drives[s].load())
            return s;
    return 0;
}

std::uint8_t CCommPort::PrevSlave(std::uint8_t slave) const
{
    if (slave == 0 || slave >= kMaxDrives)
        return slave;
    for (int s = slave - 1; s >= 0; --s)
        if (m_drives[s].load())
            return static_cast<std::uint8_t>(s);
    return slave;
}

std::uint8_t CCommPort::NextSlave(std::uint8_t slave) const
{
    if (slave >= kMaxDrives - 1)
        return slave;
    for (int s = slave + 1; s < kMaxDrives; ++s)
        if (m_drives[s].load())
            return static_cast<std::uint8_t>(s);
    return slave;
}

CBoardInterface* CCommPort::FindDriveOfModel(std::uint8_t slave, std::uint8_t modelNo) const
{
    if (m_driveCount == 0)
        return nullptr;
    if (CBoardInterface* drive = GetDrive(slave); drive && drive->GetModelCode() == modelNo)
        return drive;
    std::uint8_t s = FirstSlave();
    for (;;) {
        CBoardInterface* drive = GetDrive(s);
        if (drive && drive->GetModelCode() == modelNo)
            return drive;
        std::uint8_t next = NextSlave(s);
        if (next == s)
            return nullptr;
        s = next;
    }
}

void CCommPort::StartWorker()
{
    if (m_workerRunning)
        return;
    if (m_worker.joinable())
        m_worker.join(); // an earlier worker that ended on its own
    m_wakeEvent.Reset();
    m_workerEnded.Reset();
    m_stopRequested = false;
    m_workerRunning = true;
    std::lock_guard lock(m_portLock);
    m_worker = std::thread([this] { WorkerMain(); });
    m_workerId = m_worker.get_id();
    for (auto& slot : m_drives)
        if (CBoardInterface* drive = slot.load())
            drive->SetWorkerThreadId(m_workerId);
}

void CCommPort::WorkerMain()
{
    // Below the user's thread, so that its commands win the line between
    // polls; not at nice 19, where any busy program on the machine would
    // starve the polls and the loads windows wait for.
    const id_t self = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, self, std::min(nice + kWorkerNiceAbove, 19));
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(kPollPeriodMs);
    auto nextCycle = Clock::now() + period;
    for (;;) {
        if (m_scopeCount == 0 || !SampleScopes()) {
            m_wakeEvent.Wait(kPollPeriodMs);
        } else {
            NotifyTurn();
            if (Clock::now() < nextCycle && !m_wakeEvent.IsSet())
                continue;
            m_wakeEvent.Wait(0);
        }
        if (m_stopRequested || !IsOpen())
            break;
        PollDrives();
        NotifyTurn();
        nextCycle = Clock::now() + period;
    }
    m_workerRunning = false;
    NotifyTurn();
    m_workerEnded.Set();
}

void CCommPort::SetTurnObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_observerLock);
    m_turnObserver = std::move(observer);
}

void CCommPort::NotifyTurn()
{
    std::lock_guard lock(m_observerLock);
    if (m_turnObserver)
        m_turnObserver();
}

void CCommPort::StopWorker()
{
    if (!m_worker.joinable())
        return;
    // The worker may be waiting for the main window (a drive-removed
    // notification) while this thread waits for the worker: keep serving the
    // window's pending calls meanwhile. The worker ends within one exchange;
    // it is never killed, which could leave the exchange lock held.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool lateLogged = false;
    m_stopRequested = true;
    m_wakeEvent.Set();
    while (!m_workerEnded.Wait(10)) {
        m_wakeEvent.Set();
        if (CMainWindowLink* link = GetMainWindowLink())
            link->ServePendingCalls();
        if (!lateLogged && Clock::now() - start > std::chrono::milliseconds(900)) {
            WriteLogText("StopThread : Terminate Thread\r\n");
            lateLogged = true;
        }
    }
    m_worker.join();
    m_wakeEvent.Reset();
    m_stopRequested = false;
    m_workerRunning = false;
    m_workerId = {};
}

void CCommPort::RemoveWithNotifications(std::uint8_t slave)
{
    // Off the table first, so that nothing more is sent to it; the main window
    // hears of it later and closes its windows at its own pace: the worker
    // never waits for a window (which may be inside a box on the UI stack).
    RemoveDrive(slave);
    if (CMainWindowLink* link = GetMainWindowLink()) {
        // The port goes with it, so that a late one is not taken for a new line's drive.
        link->PostNotification(kNotifyDriveRemoved, slave, reinterpret_cast<std::uintptr_t>(this));
        link->PostNotification(kNotifyRefresh, slave, 0);
    }
    NotifyTurn();
}

void CCommPort::PollDrives()
{
    for (std::uint8_t slave = 0; slave < kMaxDrives && IsOpen() && !m_stopRequested; ++slave) {
        CBoardInterface* drive = m_drives[slave].load();
        if (!drive)
            continue;
        // A sampled drive's status is fresh already; only its loads wait for the cycle.
        if (HasScope(slave) && !drive->IsLoadRequested(DriveCache::Parameters) &&
            !drive->IsLoadRequested(DriveCache::IOMap) && !drive->IsLoadRequested(DriveCache::PosTable))
            continue;
        std::uint8_t code = drive->UpdateStatus();
        if (code == 1 || code == DMC_DISCONNECTED)
            RemoveWithNotifications(slave);
        else if (IsLostToFailures(slave, code, kTimeoutsBeforeRemoval))
            RemoveWithNotifications(slave);
    }
    if (m_alarmWatch.load())
        ReadUnwatchedDrives();
}

void CCommPort::ReadUnwatchedDrives()
{
    using Clock = std::chrono::steady_clock;
    for (std::uint8_t slave = 0; slave < kMaxDrives && IsOpen() && !m_stopRequested; ++slave) {
        CBoardInterface* drive = m_drives[slave].load();
        CAlarmWatch* watch = m_alarmWatch.load();
        if (!drive || !watch)
            continue;
        const bool watched = HasScope(slave) || drive->GetAttachedWindowCount(DriveWindow::IOMonitor) > 0 ||
                             drive->GetAttachedWindowCount(DriveWindow::Motion) > 0 ||
                             drive->GetAttachedWindowCount(DriveWindow::Repeat) > 0 ||
                             drive->GetAttachedWindowCount(DriveWindow::PosTable) > 0;
        const auto now = Clock::now();
        if (!watched && now - m_lastUnwatchedRead[slave] >= std::chrono::milliseconds(kUnwatchedReadMs)) {
            // The user's commands go first; what is left waits for the next cycle.
            YieldToWaitingExchanges();
            if (WaitingExchanges() > 0)
                return;
            m_lastUnwatchedRead[slave] = now;
            const std::uint8_t code = drive->RequestFullStatus();
            if (code == 1 || code == DMC_DISCONNECTED || IsLostToFailures(slave, code, kTimeoutsBeforeRemoval)) {
                RemoveWithNotifications(slave);
                continue;
            }
            if (code != 0)
                continue;
        }
        watch->Observe(*drive, &m_sentCommands);
    }
}

void CCommPort::CommandDone(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                            std::uint32_t requestLength, std::uint8_t code)
{
    m_sentCommands.Record(slave, frameType, request, requestLength, code);
}

bool CCommPort::AttachScope(std::uint8_t slave, std::shared_ptr<CScopeRing> ring)
{
    if (slave >= kMaxDrives || !ring)
        return false;
    {
        std::lock_guard lock(m_scopeLock);
        if (m_scopes[slave])
            return m_scopes[slave] == ring;
        ++m_scopeCount;
        m_scopes[slave] = std::move(ring);
    }
    m_wakeEvent.Set();
    return true;
}

void CCommPort::DetachScope(std::uint8_t slave, const CScopeRing* only)
{
    if (slave >= kMaxDrives)
        return;
    std::shared_ptr<CScopeRing> old;
    std::lock_guard lock(m_scopeLock);
    if (m_scopes[slave] && (!only || m_scopes[slave].get() == only)) {
        old = std::move(m_scopes[slave]);
        --m_scopeCount;
    }
}

bool CCommPort::HasScope(std::uint8_t slave) const
{
    if (slave >= kMaxDrives || m_scopeCount == 0)
        return false;
    std::lock_guard lock(m_scopeLock);
    return m_scopes[slave] != nullptr;
}

void CCommPort::YieldToWaitingExchanges()
{
    // The exchange lock is not fair: taken again at once it would starve a
    // user's command. Wait, bounded, until the waiting ones hold it.
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::milliseconds(50);
    while (WaitingExchanges() > 0 && !m_stopRequested && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

bool CCommPort::SampleScopes()
{
    using Clock = std::chrono::steady_clock;
    std::shared_ptr<CScopeRing> rings[kMaxDrives];
    {
        std::lock_guard lock(m_scopeLock);
        for (std::uint8_t s = 0; s < kMaxDrives; ++s)
            rings[s] = m_scopes[s];
    }
    bool sampled = false;
    for (std::uint8_t slave = 0; slave < kMaxDrives && IsOpen() && !m_stopRequested; ++slave) {
        CBoardInterface* drive = m_drives[slave].load();
        if (!rings[slave] || !drive)
            continue;
        YieldToWaitingExchanges();
        if (WaitingExchanges() > 0)
            ++m_samplesAheadOfCommands;
        const auto sent = Clock::now();
        const std::uint8_t code = drive->RequestFullStatus();
        const auto answered = Clock::now();
        // Damaged answers count toward losing a sampled drive as they do in the poll.
        if (code == 1 || code == DMC_DISCONNECTED || IsLostToFailures(slave, code, kTimeoutsBeforeRemoval)) {
            RemoveWithNotifications(slave);
            continue;
        }
        if (code != 0)
            continue;
        XScopeSample sample;
        // The drive answers somewhere between the two; the middle is the best guess.
        sample.timeNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            (sent + (answered - sent) / 2).time_since_epoch())
                            .count();
        sample.axisStatus = drive->GetAxisStatus();
        sample.commandPos = drive->GetCommandPos();
        sample.actualPos = drive->GetActualPos();
        sample.actualVel = drive->GetActualVel();
        sample.posError = drive->GetPosError();
        rings[slave]->Push(sample);
        sampled = true;
        // Every sample is a status read: an alarm shorter than the poll cycle is journaled too.
        if (CAlarmWatch* watch = m_alarmWatch.load())
            watch->Observe(*drive);
    }
    return sampled;
}

} // namespace tavo
