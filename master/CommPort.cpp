#include "master/CommPort.h"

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
        delete drive;
        if (m_driveCount > 0)
            --m_driveCount;
        noneLeft = m_driveCount == 0;
    }
    if (noneLeft)
        ClosePort();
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
    for (;;) {
        m_wakeEvent.Wait(kPollPeriodMs);
        if (m_stopRequested || !IsOpen())
            break;
        PollDrives();
    }
    m_workerRunning = false;
    m_workerEnded.Set();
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
    CMainWindowLink* link = GetMainWindowLink();
    if (link)
        link->SendNotification(kNotifyDriveRemoved, slave, 0);
    RemoveDrive(slave);
    if (link)
        link->PostNotification(kNotifyRefresh, slave, 0);
}

void CCommPort::PollDrives()
{
    for (std::uint8_t slave = 0; slave < kMaxDrives && IsOpen() && !m_stopRequested; ++slave) {
        CBoardInterface* drive = m_drives[slave].load();
        if (!drive)
            continue;
        std::uint8_t code = drive->UpdateStatus();
        if (code == 1 || code == DMC_DISCONNECTED)
            RemoveWithNotifications(slave);
        else if (code == DMC_TIMEOUT_ERROR && GetTimeoutCount(slave) >= kTimeoutsBeforeRemoval)
            RemoveWithNotifications(slave);
    }
}

} // namespace tavo
