/*
 * Runs a timer that asks the drive getter for the drive on each tick. The first tick that finds a
 * stage still requested opens a non-pumping progress window over the owner, and later ticks update
 * its text and counter. The first tick that finds no stage requested stops and emits Loaded. A
 * null drive stops the wait silently, while an unreachable drive or a cancelled window stops it
 * and emits Abandoned. Stop destroys the progress window, which gives the owner back its enabled
 * state.
 */
#include "app/kit/ParamLoadWait.h"

#include "app/kit/ProgressDlg.h"

namespace tavo {

CParamLoadWait::CParamLoadWait(QWidget* owner, std::function<CBoardInterface*()> drive)
    : QObject(owner),
      m_owner(owner),
      m_drive(std::move(drive))
{
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CParamLoadWait::OnTimer);
}

CParamLoadWait::~CParamLoadWait() = default;

CProgressDlg* CParamLoadWait::Progress() const
{
    return m_progress.get();
}

void CParamLoadWait::Start(QList<XStage> stages)
{
    m_stages = std::move(stages);
    // Reset so that the first tick that shows a stage sets the bar range for it.
    m_shownStage = -1;
    m_timer.start();
}

void CParamLoadWait::Stop()
{
    m_timer.stop();
    m_progress.reset();
}

int CParamLoadWait::StageTotal(const CBoardInterface& drive, DriveCache cache)
{
    // The I/O map counts pins of both directions, e.g. 8 inputs and 4 outputs give a bar of 0..12.
    if (cache == DriveCache::IOMap) {
        const CIOInfo& io = drive.GetIOInfo();
        return io.GetInputPinCount() + io.GetOutputPinCount();
    }
    if (cache == DriveCache::PosTable)
        return drive.GetPosTableCount();
    return drive.GetParameterCount();
}

void CParamLoadWait::OnTimer()
{
    const CBoardInterface* drive = m_drive();
    if (!drive) {
        Stop();
        return;
    }
    // WasCancelled neither pumps events inside this tick nor clears the indication.
    if (!drive->IsReachable() || (m_progress && m_progress->WasCancelled())) {
        Stop();
        emit Abandoned();
        return;
    }
    int stage = -1;
    // The first stage still requested, in list order, is the one in hand: with stages {IOMap,
    // Parameters} and only Parameters still requested, stage is 1.
    for (int i = 0; i < m_stages.size() && stage < 0; ++i)
        if (drive->IsLoadRequested(m_stages[i].cache))
            stage = i;
    if (stage < 0) {
        Stop();
        emit Loaded();
        return;
    }
    const DriveCache cache = m_stages[stage].cache;
    // The first tick only opens the window and sets its range; text and position follow on the
    // next tick.
    if (!m_progress) {
        m_progress = std::make_unique<CProgressDlg>(CProgressDlg::kCaptionLoading);
        m_progress->SetPumping(false);
        m_progress->Open(m_owner);
        m_progress->SetBarRange(0, StageTotal(*drive, cache));
        m_shownStage = stage;
        return;
    }
    // A new stage has its own total, so the bar range follows it.
    if (stage != m_shownStage) {
        m_progress->SetBarRange(0, StageTotal(*drive, cache));
        m_shownStage = stage;
    }
    m_progress->SetText(m_stages[stage].text.toLocal8Bit().toStdString());
    m_progress->SetBarPosition(static_cast<int>(drive->GetLoadedCount(cache)));
}

} // namespace tavo
