// The status update the port's status worker runs about ten times a second.
#include "models/BoardInterface.h"

#include "protocol/DriveNumbers.h"

namespace tavo {

namespace {
// Timeout passed to the alive check. At about ten updates a second, kQuietUpdates spaces
// keep-alives roughly six updates apart.
constexpr std::uint32_t kKeepAliveTimeoutMs = 100;
constexpr std::uint16_t kQuietUpdates = 5;
} // namespace

// Each requested load runs on this thread before any status traffic. Its flag is cleared only
// after the load returns, so IsLoadRequested and IsLoadPending stay true while it runs. The return
// value is 0 or the code of the last command sent.
std::uint8_t CBoardInterface::UpdateStatus()
{
    // Loads that windows asked for; their results show in the indications.
    if (m_loadParamRequest) {
        LoadAllParameters();
        m_loadParamRequest = false;
    }
    if (m_loadIOMapRequest) {
        LoadIOAssignMap();
        m_loadIOMapRequest = false;
    }
    if (m_loadTableRequest) {
        LoadPosTable();
        m_loadTableRequest = false;
    }
    // Once loading has been given up, no command is sent at all.
    if (IsLoadGivenUp())
        return 0;

    // With no window watching, or a load still requested, only a keep-alive goes out. The count
    // must pass 5, so calls 1 to 5 return 0 and call 6 resets the count and sends the check.
    if (!IsWatched() || IsLoadPending()) {
        if (++m_keepAliveCount > kQuietUpdates) {
            m_keepAliveCount = 0;
            return m_comm.DoCmdCheckAlive(m_slave, kKeepAliveTimeoutMs);
        }
        return 0;
    }
    return RequestFullStatus();
}

// Fills the cached status fields from one full-status answer. A failed request returns its code
// and leaves every field as it was.
std::uint8_t CBoardInterface::RequestFullStatus()
{
    CCommInterface::XFullStatus status;
    std::uint8_t code = m_comm.DoCmdGetFullStatus(m_slave, status);
    if (code != 0)
        return code;
    m_inputWord = status.inputStatus;
    m_outputWord = status.outputStatus;
    m_axisStatus = status.axisStatus;
    m_commandPos = status.commandPos;
    m_actualPos = status.actualPos;
    m_posError = status.posError;
    m_actualVel = status.actualVel;
    m_currentItem = status.runningItem;

    m_motionInProgress = (status.axisStatus & kAxisMotionBits) != 0;
    m_orgSearchActive = (status.axisStatus & kAxisOrgReturning) != 0;

    // The table counts as running while the PT-stopped bit is clear. Only the first update that
    // sees the bit set after a run asks for the step state, and a nonzero state ends the pending
    // single step.
    if ((status.axisStatus & kAxisPTStopped) == 0) {
        m_tableRunning = true;
    } else if (m_tableRunning) {
        m_tableRunning = false;
        if (m_singleStepPending) {
            std::uint8_t state = 0;
            code = m_comm.DoCmdPosTableStepState(m_slave, state);
            if (code != 0)
                return code;
            if (state != 0)
                m_singleStepPending = false;
        }
    }
    // A full status answer also resets the quiet-update count, so no keep-alive follows it
    // straight away.
    m_keepAliveCount = 0;
    return code;
}

// Repeat windows are counted because several may be open at once. Each other kind is a single
// flag, so attaching it twice still counts as one.
void CBoardInterface::AttachWindow(DriveWindow kind)
{
    switch (kind) {
    case DriveWindow::IOMonitor:
        m_ioWindowAttached = true;
        break;
    case DriveWindow::Motion:
        m_motionWindowAttached = true;
        break;
    case DriveWindow::Repeat:
        ++m_repeatWindows;
        break;
    case DriveWindow::PosTable:
        m_posTableWindowAttached = true;
        break;
    }
}

void CBoardInterface::DetachWindow(DriveWindow kind)
{
    switch (kind) {
    case DriveWindow::IOMonitor:
        m_ioWindowAttached = false;
        break;
    case DriveWindow::Motion:
        m_motionWindowAttached = false;
        break;
    case DriveWindow::Repeat: {
        // A detach without its attach must not wrap the count round.
        std::uint32_t n = m_repeatWindows.load();
        // On failure, compare_exchange_weak reloads n, so a concurrent change is retried. The loop
        // stops at zero instead of decrementing.
        while (n > 0 && !m_repeatWindows.compare_exchange_weak(n, n - 1)) {}
        break;
    }
    case DriveWindow::PosTable:
        m_posTableWindowAttached = false;
        break;
    }
}

// Flag kinds report only 0 or 1. Repeat reports how many windows are attached.
std::uint32_t CBoardInterface::GetAttachedWindowCount(DriveWindow kind) const
{
    switch (kind) {
    case DriveWindow::IOMonitor:
        return m_ioWindowAttached ? 1 : 0;
    case DriveWindow::Motion:
        return m_motionWindowAttached ? 1 : 0;
    case DriveWindow::Repeat:
        return m_repeatWindows;
    case DriveWindow::PosTable:
        return m_posTableWindowAttached ? 1 : 0;
    }
    return 0;
}

bool CBoardInterface::IsWatched() const
{
    return m_ioWindowAttached || m_motionWindowAttached || m_posTableWindowAttached || m_repeatWindows > 0;
}

// PosTable, and any value the switch does not list, falls through to the table flag.
std::atomic<bool>& CBoardInterface::LoadRequestFlag(DriveCache cache)
{
    switch (cache) {
    case DriveCache::Parameters:
        return m_loadParamRequest;
    case DriveCache::IOMap:
        return m_loadIOMapRequest;
    case DriveCache::PosTable:
        break;
    }
    return m_loadTableRequest;
}

void CBoardInterface::RequestLoad(DriveCache cache)
{
    LoadRequestFlag(cache) = true;
    // A window waits for this load; the next cycle is up to a period away.
    m_comm.WakeWorker();
}

bool CBoardInterface::IsLoaded(DriveCache cache) const
{
    switch (cache) {
    case DriveCache::Parameters:
        return m_paramLoaded;
    case DriveCache::IOMap:
        return m_ioMapLoaded;
    case DriveCache::PosTable:
        break;
    }
    return m_tableLoaded;
}

std::uint32_t CBoardInterface::GetLoadedCount(DriveCache cache) const
{
    switch (cache) {
    case DriveCache::Parameters:
        return m_paramsRead;
    case DriveCache::IOMap:
        return m_pinsRead;
    case DriveCache::PosTable:
        break;
    }
    return m_itemsRead;
}

// Clears only the loaded flag. The read counts from GetLoadedCount keep their last values.
void CBoardInterface::ForgetCache(DriveCache cache)
{
    switch (cache) {
    case DriveCache::Parameters:
        m_paramLoaded = false;
        return;
    case DriveCache::IOMap:
        m_ioMapLoaded = false;
        return;
    case DriveCache::PosTable:
        break;
    }
    m_tableLoaded = false;
}

// Switching the mode off also drops a pending step. Switching it on leaves the pending flag as it
// was.
void CBoardInterface::SetSingleStepMode(bool on)
{
    if (!on)
        m_singleStepPending = false;
    m_singleStepMode = on;
}

// The checks are ordered: a running table wins over everything else. A velocity move then splits
// on motion, giving Jogging while moving and VelocitySent otherwise.
MotionState MotionStateOf(const CBoardInterface& drive)
{
    if (drive.IsTableRunning())
        return MotionState::TableRunning;
    const bool moving = drive.IsMotionInProgress() || drive.IsMultiPosActive();
    if (drive.IsVelocityMoveActive())
        return moving ? MotionState::Jogging : MotionState::VelocitySent;
    return moving ? MotionState::Moving : MotionState::Idle;
}

bool CBoardInterface::IsLoadRequested(DriveCache cache) const
{
    switch (cache) {
    case DriveCache::Parameters:
        return m_loadParamRequest;
    case DriveCache::IOMap:
        return m_loadIOMapRequest;
    case DriveCache::PosTable:
        break;
    }
    return m_loadTableRequest;
}

bool CBoardInterface::IsLoadPending() const
{
    return m_loadParamRequest || m_loadIOMapRequest || m_loadTableRequest;
}

} // namespace tavo
