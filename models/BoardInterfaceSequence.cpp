// The repeated-move sequence of the repeat test windows. It runs on the
// window's own thread and writes no log lines; StopSequence (any thread) ends it
// at the next check and cuts a dwell short.
#include "models/BoardInterface.h"
#include "platform/Tick.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace tavo {

namespace {

struct XSequenceCopy {
    std::vector<std::int32_t> positions;
    std::uint32_t speed = 0;
    std::uint32_t delayMs = 0;
    std::uint32_t repeatCount = 0;
    bool inPosition = false;
};

// The window may name more positions than it passes; only those passed are used.
XSequenceCopy Copy(const XSequenceArgs& a)
{
    XSequenceCopy c;
    std::size_t n = a.positionCount ? a.positionCount->load() : 0;
    if (n > a.positions.size())
        n = a.positions.size();
    for (std::size_t k = 0; k < n; ++k)
        c.positions.push_back(a.positions[k].load());
    c.speed = a.speed ? a.speed->load() : 0;
    c.delayMs = a.delayMs ? a.delayMs->load() : 0;
    c.repeatCount = a.repeatCount ? a.repeatCount->load() : 0;
    c.inPosition = a.inPosition && a.inPosition->load();
    return c;
}

// Sends until it succeeds or the user gives up. Once the test is being
// stopped a failure is not put to the user: he has ended it already, and the
// window that stops it may be waiting for this thread (a lost drive).
template <class Send>
bool SequenceStep(const CBoardInterface& board, const char* name, Send&& send)
{
    for (;;) {
        const std::uint8_t code = send();
        if (code == 0)
            return true;
        if (board.IsStopRequested())
            return false;
        if (board.ReportCommandError(name, code) != CommandErrorAnswer::Retry)
            return false;
    }
}

} // namespace

void CBoardInterface::StopSequence()
{
    std::lock_guard<std::mutex> lock(m_sequenceLock);
    m_stopRequest = true;
    m_velocityMoveActive = false;
    if (m_multiPosActive)
        m_wakeEvent.Set();
}

std::uint8_t CBoardInterface::WaitSequenceMotionEnd(bool inPosition)
{
    // Polls like the catalogue's wait, but also gives way to a stop request so
    // that a drive that never reports the end cannot hold the thread.
    for (;;) {
        std::this_thread::yield();
        std::uint32_t status = 0;
        const std::uint8_t code = m_comm.DRV_GetAxisStatus(m_slave, status);
        if (code != 0)
            return code;
        if (m_stopRequest)
            return 0;
        if (status & kAxisMotioning)
            continue;
        if (inPosition && (status & kAxisInPosition) == 0)
            continue;
        return 0;
    }
}

bool CBoardInterface::SequenceMove(std::int32_t position, std::uint32_t speed, bool waitEnd, bool inPosition)
{
    return SequenceStep(*this, "DRV_MoveSingleAxisAbsPos", [&] {
        std::uint8_t code = m_comm.DRV_MoveSingleAxisAbsPos(m_slave, position, speed, false);
        if (code == 0 && waitEnd)
            code = WaitSequenceMotionEnd(inPosition);
        return code;
    });
}

void CBoardInterface::SequenceWaitForMotionEnd(bool inPosition)
{
    // Giving up here ends only this wait.
    SequenceStep(*this, "DRV_GetAxisStatus", [&] { return WaitSequenceMotionEnd(inPosition); });
}

void CBoardInterface::SequenceDwell(std::uint32_t delayMs)
{
    if (delayMs > 0 && !m_stopRequest)
        m_wakeEvent.Wait(static_cast<int>(std::min<std::uint32_t>(delayMs, 0x7FFFFFFF)));
}

void CBoardInterface::ArmSequence()
{
    std::lock_guard<std::mutex> lock(m_sequenceLock);
    m_wakeEvent.Reset();
    m_stopRequest = false;
    m_multiPosActive = true;
    m_sequenceArmed = true;
}

void CBoardInterface::RunSequence(const XSequenceArgs& args)
{
    {
        std::lock_guard<std::mutex> lock(m_sequenceLock);
        if (!m_sequenceArmed) {
            m_wakeEvent.Reset();
            m_stopRequest = false;
            m_multiPosActive = true;
        }
        m_sequenceArmed = false;
    }
    XSequenceCopy s = Copy(args);
    auto run = [&] {
        if (s.positions.empty())
            return;
        if (m_commandPos != s.positions[0] && !SequenceMove(s.positions[0], s.speed, true, false))
            return;
        if (args.startTime)
            *args.startTime = TickMs();
        std::uint32_t cycle = 0;
        do {
            ++cycle;
            if (args.cycle)
                *args.cycle = cycle;
            if (m_stopRequest)
                return;
            if (cycle > 1)
                SequenceDwell(s.delayMs);
            for (std::size_t k = 1; k < s.positions.size() && !m_stopRequest; ++k) {
                if (!SequenceMove(s.positions[k], s.speed, false, false))
                    return;
                if (m_stopRequest)
                    break;
                SequenceWaitForMotionEnd(s.inPosition);
                if (m_stopRequest)
                    break;
                SequenceDwell(s.delayMs);
            }
            if (m_stopRequest)
                return;
            if (!SequenceMove(s.positions[0], s.speed, false, false))
                return;
            SequenceWaitForMotionEnd(s.inPosition);
            if (m_stopRequest)
                return;
            // Edits made in the window take effect from the next cycle.
            s = Copy(args);
            if (s.positions.empty())
                return;
        } while (cycle < s.repeatCount || s.repeatCount == 0);
    };
    run();
    m_multiPosActive = false;
}

} // namespace tavo
