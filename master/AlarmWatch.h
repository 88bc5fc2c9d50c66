#pragma once
#include "master/FaultJournal.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavo {

class CBoardInterface;
class CCommandRing;

// Follows the alarm flags of every drive it is shown and writes each rise
// and clear into the journal, with the status read that saw it.
class CAlarmWatch {
public:
    explicit CAlarmWatch(CFaultJournal& journal) : m_journal(journal) {}

    // After a status read of the drive (any thread): true when an entry was
    // written. An entry carries the drive's last commands from `commands`.
    bool Observe(const CBoardInterface& drive, const CCommandRing* commands = nullptr);
    // The alarm flags last seen on the drive (0: none active).
    std::uint32_t ActiveFlags(unsigned port, unsigned slave) const;
    // Entries written, for a window that refreshes when it moves.
    std::uint32_t Generation() const { return m_generation.load(); }
    // Waits at most `timeoutMs` for the generation to pass `seen`; false when it did not.
    bool WaitPast(std::uint32_t seen, int timeoutMs) const;
    // Entries that could not be stored (a full disk): told once by the caller.
    std::uint32_t Failures() const { return m_failures.load(); }
    CFaultJournal& Journal() { return m_journal; }

private:
    static constexpr unsigned kPorts = 256;
    static constexpr unsigned kSlaves = 16;

    CFaultJournal& m_journal;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_written;
    std::uint32_t m_flags[kPorts][kSlaves] = {};
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<std::uint32_t> m_failures{0};
};

} // namespace tavo
