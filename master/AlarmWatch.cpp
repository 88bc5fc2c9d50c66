/*
 * Turns status reads into journal entries. Observe compares the masked alarm flags with those last
 * seen for the same port and slave, and writes an entry when a flag rises or the last one clears.
 * Each stored entry raises the generation and wakes WaitPast callers.
 */
#include "master/AlarmWatch.h"

#include "master/CommandRing.h"
#include "models/BoardInterface.h"

#include <chrono>

namespace tavo {

bool CAlarmWatch::Observe(const CBoardInterface& drive, const CCommandRing* commands)
{
    const std::uint32_t status = drive.GetAxisStatus();
    const std::uint32_t flags = status & kAlarmFlagMask;
    // Ports wrap at kPorts and slaves at kSlaves, so slave 17 shares slave 1's slot.
    const unsigned port = drive.GetPortNo() % kPorts;
    const unsigned slave = drive.GetSlaveNo() % kSlaves;
    std::uint32_t before = 0;
    {
        std::lock_guard lock(m_lock);
        before = m_flags[port][slave];
        m_flags[port][slave] = flags;
    }
    // A change from 0x4 to 0x6 is a rise. A change from 0x6 to 0x4 writes nothing, because only a
    // full clear counts.
    const bool rose = (flags & ~before) != 0;
    const bool cleared = flags == 0 && before != 0;
    if (!rose && !cleared)
        return false;
    XJournalEntry e;
    e.timeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    e.port = drive.GetPortNo();
    e.slave = drive.GetSlaveNo();
    e.model = drive.GetModelName();
    e.raised = rose;
    e.axisStatus = status;
    // A clear names the flags that were active.
    e.flags = AlarmFlagNames(drive.GetKind(), rose ? flags : before);
    e.commandPos = drive.GetCommandPos();
    e.actualPos = drive.GetActualPos();
    e.velocity = drive.GetActualVel();
    e.posError = drive.GetPosError();
    if (commands)
        e.commands = commands->Last(static_cast<std::uint8_t>(drive.GetSlaveNo()));
    // A failed store is counted, and the generation stays unchanged.
    if (!m_journal.Add(e)) {
        ++m_failures;
        return false;
    }
    {
        // The generation is raised under the lock that WaitPast holds while checking, so a notify
        // cannot fall between its check and its wait.
        std::lock_guard lock(m_lock);
        ++m_generation;
    }
    m_written.notify_all();
    return true;
}

bool CAlarmWatch::WaitPast(std::uint32_t seen, int timeoutMs) const
{
    std::unique_lock lock(m_lock);
    return m_written.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_generation.load() > seen; });
}

std::uint32_t CAlarmWatch::ActiveFlags(unsigned port, unsigned slave) const
{
    std::lock_guard lock(m_lock);
    return m_flags[port % kPorts][slave % kSlaves];
}

} // namespace tavo
