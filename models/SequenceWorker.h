#pragma once
#include "models/BoardInterface.h"
#include "platform/Event.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace tavo {

// The thread of one repeat test and the values its sequence reads live. The
// window writes the settings at any time; the sequence takes them at the
// start of each cycle. The thread never outlives this object: stopping and
// the destructor wait for it, and while they wait they serve the main
// window's pending calls and give up the error box the sequence may be
// waiting on (its loop may be on the waiting thread's own stack).
class CSequenceWorker {
public:
    CSequenceWorker() = default;
    ~CSequenceWorker();
    CSequenceWorker(const CSequenceWorker&) = delete;
    CSequenceWorker& operator=(const CSequenceWorker&) = delete;

    // Starts the sequence of `drive` on a new thread; false while a thread
    // of this worker still exists. The drive must stay until Wait returns.
    bool Start(CBoardInterface& drive);
    // The thread exists from Start until it has been waited for.
    bool Exists() const { return m_thread.joinable(); }
    // The sequence has returned: Wait will not block.
    bool HasEnded() const { return m_ended.IsSet(); }
    // Up to timeoutMs for the sequence to return, without serving anything
    // (a caller that needs no main window); true once it has.
    bool WaitForEnd(int timeoutMs) { return m_ended.Wait(timeoutMs); }
    // Asks the running sequence to end at its next check (no command is sent).
    void RequestStop();
    // Waits until the thread has ended, serving the main window meanwhile;
    // an error box the thread waits on is answered "give up".
    void Wait();
    // Ends a thread whose sequence has returned; false when it still runs.
    bool ReapIfEnded();

    // How many sequence threads of all workers exist now.
    static int LiveCount() { return s_live.load(); }

    std::atomic<std::uint8_t> positionCount{2};
    std::array<std::atomic<std::int32_t>, 3> positions{};
    std::atomic<std::uint32_t> speed{0};
    std::atomic<std::uint32_t> delayMs{0};
    std::atomic<std::uint32_t> repeatCount{0};
    std::atomic<bool> inPosition{false};
    // Written by the sequence.
    std::atomic<bool> running{false};
    std::atomic<std::uint32_t> cycle{0};
    std::atomic<std::uint32_t> startTime{0};

private:
    void Run();

    std::thread m_thread;
    std::atomic<CBoardInterface*> m_drive{nullptr};
    CEvent m_ended{true, false};
    static inline std::atomic<int> s_live{0};
};

} // namespace tavo
