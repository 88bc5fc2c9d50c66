#include "models/SequenceWorker.h"

#include "protocol/MainWindowLink.h"

#include <cstdio>

namespace tavo {

CSequenceWorker::~CSequenceWorker()
{
    RequestStop();
    Wait();
}

bool CSequenceWorker::Start(CBoardInterface& drive)
{
    if (Exists())
        return false;
    m_ended.Reset();
    m_drive = &drive;
    // Marked before the thread runs, so that a stop right after this is not lost.
    drive.ArmSequence();
    ++s_live;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSequenceWorker::Run()
{
    CBoardInterface* drive = m_drive.load();
    running = true;
    const XSequenceArgs args{&positionCount, positions,   &speed, &delayMs,
                             &repeatCount,   &inPosition, &cycle, &startTime};
    drive->RunSequence(args);
    running = false;
#ifndef NDEBUG
    std::fputs(" Repeat Thread is Exit~ \r\n", stderr);
#endif
    m_ended.Set();
}

void CSequenceWorker::RequestStop()
{
    if (!Exists())
        return;
    if (CBoardInterface* drive = m_drive.load())
        drive->StopSequence();
}

void CSequenceWorker::Wait()
{
    if (!Exists())
        return;
    const std::thread::id id = m_thread.get_id();
    while (!m_ended.Wait(10)) {
        if (CMainWindowLink* link = GetMainWindowLink()) {
            // A test being waited for is over: its questions are moot, and
            // one may be open on this very stack.
            link->GiveUpQuestionsOf(id);
            link->ServePendingCalls();
        }
    }
    // A call served meanwhile may have waited for the thread itself.
    if (!m_thread.joinable())
        return;
    m_thread.join();
    m_drive = nullptr;
    --s_live;
}

bool CSequenceWorker::ReapIfEnded()
{
    if (!Exists())
        return true;
    if (!HasEnded())
        return false;
    Wait();
    return true;
}

} // namespace tavo
