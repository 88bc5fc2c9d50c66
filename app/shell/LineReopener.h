#pragma once
#include "platform/Event.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <thread>

namespace tavo {

class CCommMaster;

// Opens a lost line again away from the UI thread: a gateway host that does
// not answer holds a connect for seconds, and a scan takes a while too.
class CLineReopener : public QObject {
    Q_OBJECT
public:
    explicit CLineReopener(CCommMaster& master, QObject* parent = nullptr);
    // Cancels an attempt still running.
    ~CLineReopener() override;
    CLineReopener(const CLineReopener&) = delete;
    CLineReopener& operator=(const CLineReopener&) = delete;

    // Connects and scans the line in the background; Finished follows on the
    // UI thread. False (nothing started) while an attempt runs.
    bool Start(std::uint8_t portNo, std::uint32_t baudrate);
    bool IsRunning() const { return m_thread.joinable(); }
    // Stops a running attempt before the next slave of its scan and waits for
    // it (the main window's calls are served meanwhile); the line it may have
    // opened is closed and no Finished follows.
    void Cancel();

signals:
    // The result of CCommMaster::Connect.
    void Finished(std::uint8_t portNo, int result);

private:
    // Joins the ended attempt; its result, or -1 when none ran.
    int Reap();

    CCommMaster& m_master;
    std::thread m_thread;
    CEvent m_ended{true, false};
    std::uint8_t m_portNo = 0;
    std::atomic<int> m_result{-1};
    std::atomic<bool> m_cancelled{false};
    // Tells a queued report of an attempt that was cancelled since.
    unsigned m_attempt = 0;
};

} // namespace tavo
