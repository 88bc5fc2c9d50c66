#include "app/views/ParamLoadWait.h"

#include "app/shell/ProgressDlg.h"
#include "models/BoardInterface.h"

namespace tavo {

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
    m_drive = drive;
    m_text = std::move(text);
    m_timer.start();
}

void CParamLoadWait::Stop()
{
    m_timer.stop();
    m_drive = nullptr;
    m_progress.reset();
}

void CParamLoadWait::OnTimer()
{
    if (!m_drive) {
        Stop();
        return;
    }
    if (!m_drive->IsLoadRequested(DriveCache::Parameters)) {
        Stop();
        emit Loaded();
        return;
    }
    if (!m_progress) {
        m_progress = std::make_unique<CProgressDlg>(CProgressDlg::kCaptionLoading);
        m_progress->Open(m_owner);
        m_progress->SetBarRange(0, m_drive->GetParameterCount());
    } else {
        m_progress->SetText(m_text.toLocal8Bit().toStdString());
        m_progress->SetBarPosition(static_cast<int>(m_drive->m_paramsRead.load()));
    }
}

} // namespace tavo
