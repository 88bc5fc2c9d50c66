#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tavo::test {

// What other threads announce (the status worker's turns, the simulator's
// requests, a call waiting to be served): each Notify wakes the waiters, which
// look at their condition again. A condition is only ever looked at after an
// announcement or at the start, so it must change only before one.
class CSignal {
public:
    void Notify()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_cv.notify_all();
    }
    // For an observer slot: the signal must outlive whatever calls it.
    std::function<void()> Notifier()
    {
        return [this] { Notify(); };
    }
    // Until `done` holds, at most `limit`; `between` runs before each look,
    // e.g. to serve pending calls. Neither runs under the signal's lock: they
    // may make the very threads that announce wait for them.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                   const std::function<void()>& between = {})
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const std::uint64_t seen = Count();
            if (between)
                between();
            if (done())
                return true;
            // An announcement while `between` or `done` ran counts too.
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_until(lock, end, [&] { return m_count != seen; })) {
                lock.unlock();
                return done();
            }
        }
    }
    std::uint64_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::uint64_t m_count = 0;
};

} // namespace tavo::test
