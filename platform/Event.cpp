/*
 * Builds a set/reset event from a mutex, a flag and a condition variable. Wait consumes the flag
 * for an auto-reset event, so each Set lets only one waiter through.
 */
#include "platform/Event.h"

#include <chrono>

namespace tavo {

CEvent::CEvent(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

void CEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    // Notifying after the lock is released keeps a woken waiter from blocking on the mutex at
    // once.
    if (m_manualReset)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool CEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

bool CEvent::Wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto ready = [this] { return m_set; };
    bool signalled;
    if (timeoutMs < 0) {
        m_cv.wait(lock, ready);
        signalled = true;
    } else {
        signalled = m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    // An auto-reset event is cleared under the same lock that saw it set, so two waiters cannot
    // both consume one Set.
    if (signalled && !m_manualReset)
        m_set = false;
    return signalled;
}

} // namespace tavo
