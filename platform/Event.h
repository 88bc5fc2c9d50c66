#pragma once
#include <condition_variable>
#include <mutex>

namespace tavo {

// A waitable event in the manner of the threads of the drive programs: set,
// reset, and a wait with time-out. Auto-reset events release one waiter and
// clear themselves.
class CEvent {
public:
    explicit CEvent(bool manualReset = true, bool initiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Returns true when the event was set within timeoutMs (negative: wait forever).
    bool Wait(int timeoutMs);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_manualReset;
    bool m_set;
};

} // namespace tavo
