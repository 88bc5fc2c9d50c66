/*
 * Runs the master's connect and scan on a worker thread and reports the result on the object's own
 * thread. A counter numbers each attempt so that a report queued before Cancel is dropped, and
 * Reap joins the thread while serving the main window's pending calls.
 */
#include "app/shell/LineReopener.h"

#include "master/CommMaster.h"
#include "protocol/MainWindowLink.h"

namespace tavo {

CLineReopener::CLineReopener(CCommMaster& master, QObject* parent) : QObject(parent), m_master(master)
{}

CLineReopener::~CLineReopener()
{
    // A joinable std::thread must not be destroyed, so a running attempt is stopped and joined
    // here.
    Cancel();
}

bool CLineReopener::Start(std::uint8_t portNo, std::uint32_t baudrate)
{
    if (IsRunning())
        return false;
    m_portNo = portNo;
    m_result = -1;
    m_cancelled = false;
    m_ended.Reset();
    const unsigned attempt = ++m_attempt;
    m_thread = std::thread([this, portNo, baudrate, attempt] {
        m_result = m_master.Connect(portNo, baudrate, {}, &m_cancelled);
        m_ended.Set();
        QMetaObject::invokeMethod(
            this,
            [this, attempt] {
                // A newer attempt or a Cancel raised the counter, or the thread was joined
                // already.
                if (attempt != m_attempt || !IsRunning())
                    return; // cancelled meanwhile
                const int result = Reap();
                emit Finished(m_portNo, result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

int CLineReopener::Reap()
{
    if (!IsRunning())
        return -1;
    // A scan may wait for the main window (a log line, a notification) while
    // this thread waits for the scan.
    while (!m_ended.Wait(10))
        if (CMainWindowLink* link = GetMainWindowLink())
            link->ServePendingCalls();
    m_thread.join();
    return m_result.load();
}

void CLineReopener::Cancel()
{
    // Raised first, so a report queued by the attempt being reaped is ignored.
    ++m_attempt;
    m_cancelled = true;
    // A line that opened before the cancel took effect is closed again, since nobody takes it.
    if (Reap() == CCommMaster::ConnectOk)
        m_master.Disconnect(m_portNo);
}

} // namespace tavo
