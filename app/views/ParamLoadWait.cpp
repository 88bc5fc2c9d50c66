/*
 * Polls a drive from a timer until none of the background loads listed as stages is still
 * requested, then emits Loaded; a drive that is no longer reachable or a cancelled progress window
 * ends it with Abandoned. Start arms the timer, OnTimer does all checking and drawing, and Stop
 * drops the timer, the drive pointer and the progress window together.
 */
#include "app/views/ParamLoadWait.h"

#include "app/shell/ProgressDlg.h"

namespace tavo {

// Parented to the owner widget, which also becomes the parent of the progress window when it
// opens.
CParamLoadWait::CParamLoadWait(QWidget* owner) : QObject(owner), m_owner(owner)
{
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CParamLoadWait::OnTimer);
}

CParamLoadWait::~CParamLoadWait() = default;

CProgressDlg* CParamLoadWait::Progress() const
{
    return m_progress.get();
}

void CParamLoadWait::Start(CBoardInterface* drive, QString text)
{
    // The single-text form watches only the parameter cache.
    Start(drive, QList<XStage>{{DriveCache::Parameters, std::move(text)}});
}

void CParamLoadWait::Start(CBoardInterface* drive, QList<XStage> stages)
{
    m_drive = drive;
    m_stages = std::move(stages);
    m_shownStage = -1;
    m_timer.start();
}

void CParamLoadWait::Stop()
{
    m_timer.stop();
    m_drive = nullptr;
    m_progress.reset();
}

int CParamLoadWait::StageTotal(DriveCache cache) const
{
    if (cache == DriveCache::IOMap) {
        const CIOInfo& io = m_drive->GetIOInfo();
        return io.GetInputPinCount() + io.GetOutputPinCount();
    }
    if (cache == DriveCache::PosTable)
        return m_drive->GetPosTableCount();
    return m_drive->GetParameterCount();
}

int CParamLoadWait::StageCount(DriveCache cache) const
{
    switch (cache) {
    // The read counters are atomics, read with load() while the worker advances them.
    case DriveCache::IOMap: return static_cast<int>(m_drive->m_pinsRead.load());
    case DriveCache::PosTable: return static_cast<int>(m_drive->m_itemsRead.load());
    case DriveCache::Parameters: break;
    }
    return static_cast<int>(m_drive->m_paramsRead.load());
}

void CParamLoadWait::OnTimer()
{
    if (!m_drive) {
        Stop();
        return;
    }
    if (!m_drive->IsReachable() || (m_progress && m_progress->WasCancelled())) {
        Stop();
        emit Abandoned();
        return;
    }
    int stage = -1;
    // Picks the first stage still requested; earlier ones count as done. With stages Parameters
    // then IOMap and only the map still requested, stage is 1 and the bar runs to the input plus
    // output pin count.
    for (int i = 0; i < m_stages.size() && stage < 0; ++i)
        if (m_drive->IsLoadRequested(m_stages[i].cache))
            stage = i;
    if (stage < 0) {
        Stop();
        emit Loaded();
        return;
    }
    const DriveCache cache = m_stages[stage].cache;
    // The tick that opens the window only sets the range; text and position are drawn from the
    // next tick on.
    if (!m_progress) {
        m_progress = std::make_unique<CProgressDlg>(CProgressDlg::kCaptionLoading);
        m_progress->SetPumping(false);
        m_progress->Open(m_owner);
        m_progress->SetBarRange(0, StageTotal(cache));
        m_shownStage = stage;
        return;
    }
    if (stage != m_shownStage) {
        m_progress->SetBarRange(0, StageTotal(cache));
        m_shownStage = stage;
    }
    m_progress->SetText(m_stages[stage].text.toLocal8Bit().toStdString());
    m_progress->SetBarPosition(StageCount(cache));
}

} // namespace tavo
