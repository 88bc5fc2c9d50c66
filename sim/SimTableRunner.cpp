/*
 * Steps through a position table for a Host that owns the table, the inputs and the axis motion.
 * Start and StartNextStep hand an item to Begin, which asks the host to start it. The caller then
 * polls NextEventTime, and when that time is due it calls HandleEvent: a finished motion becomes a
 * wait, and a finished wait becomes the next item chosen by NextOf.
 */
#include "sim/SimTableRunner.h"

#include "protocol/DriveNumbers.h"

#include <algorithm>

namespace tavo::sim {

namespace {
constexpr std::uint16_t kStopCommand = 11;
constexpr std::uint16_t kJumpWithStart = 10000;
constexpr std::size_t kHistoryLimit = 4096;
// Even an item that does nothing takes one cycle of the drive, so that a
// table jumping in a circle cannot stall the simulation.
constexpr double kMinItemS = 0.001;
} // namespace

void CSimTableRunner::Reset(std::uint16_t items)
{
    m_phase = Phase::Idle;
    m_loopCounters.assign(items, 0);
    m_history.clear();
    m_nextStep.reset();
    m_endReached = false;
}

bool CSimTableRunner::Start(Host& host, std::uint16_t item, double t, bool singleStep)
{
    if (!host.Table().HoldsData(item))
        return false;
    m_single = singleStep;
    m_nextStep.reset();
    m_endReached = false;
    std::fill(m_loopCounters.begin(), m_loopCounters.end(), 0);
    return Begin(host, item, t);
}

bool CSimTableRunner::StartNextStep(Host& host, std::uint16_t item, double t)
{
    if (!m_nextStep)
        return Start(host, item, t, true);
    std::uint16_t next = *m_nextStep;
    // A next item saved by the last step must still hold data. Loop counters are not cleared here,
    // so loops keep counting across steps.
    if (!host.Table().HoldsData(next))
        return false;
    m_single = true;
    m_nextStep.reset();
    return Begin(host, next, t);
}

bool CSimTableRunner::Begin(Host& host, std::uint16_t item, double t)
{
    const auto& table = host.Table();
    if (!table.HoldsData(item)) {
        Finish(false);
        return false;
    }
    SimPosItem it = SimPosItem::From(table.Read(item));
    m_current = item;
    m_itemStart = t;
    m_ptSet = it.ptSet;
    if (m_history.size() < kHistoryLimit)
        m_history.push_back(item);
    if (it.command == kStopCommand) {
        Finish(true);
        return true;
    }
    // A continuous item waits 0; otherwise waitTime counts milliseconds, so 250 gives 0.25 s.
    m_itemWaitS = it.continuous ? 0.0 : it.waitTime / 1000.0;
    switch (host.StartItem(it, t)) {
    case ItemStart::Failed:
        Finish(false);
        return false;
    case ItemStart::Done:
        m_phase = Phase::Waiting;
        // An item with no motion still lasts at least kMinItemS: with waitTime 0 at t = 2.0, the
        // wait ends at 2.001.
        m_waitEnd = std::max(t + m_itemWaitS, m_itemStart + kMinItemS);
        return true;
    case ItemStart::Moving:
        m_phase = Phase::Moving;
        return true;
    }
    return false;
}

std::optional<double> CSimTableRunner::NextEventTime(const Host& host) const
{
    switch (m_phase) {
    case Phase::Idle:
        return std::nullopt;
    case Phase::Moving:
        // The host finishes its motion first; then the wait starts at its end.
        if (host.MotionBusy())
            return std::nullopt;
        return host.MotionEnd();
    case Phase::Waiting:
        return m_waitEnd;
    }
    return std::nullopt;
}

void CSimTableRunner::HandleEvent(Host& host)
{
    if (m_phase == Phase::Moving) {
        m_phase = Phase::Waiting;
        m_waitEnd = std::max(host.MotionEnd() + m_itemWaitS, m_itemStart + kMinItemS);
        return;
    }
    if (m_phase != Phase::Waiting)
        return;
    double t = m_waitEnd;
    auto next = NextOf(host, m_current);
    if (m_single) {
        m_nextStep = next;
        m_phase = Phase::Idle;
        m_endReached = !next;
        return;
    }
    if (!next) {
        Finish(true);
        return;
    }
    // The next item starts at the end of the wait, not at the moment this is handled, so a late
    // call does not shift the table's timing.
    Begin(host, *next, t);
}

std::optional<std::uint16_t> CSimTableRunner::Target(std::uint16_t raw, std::uint16_t count) const
{
    if (raw == kNoTarget)
        return std::nullopt;
    // A target of 10000 or more names item raw − 10000, so 10003 is item 3; a target outside the
    // table ends the run, as kNoTarget does.
    std::uint16_t item = raw >= kJumpWithStart ? static_cast<std::uint16_t>(raw - kJumpWithStart) : raw;
    if (item >= count)
        return std::nullopt;
    return item;
}

std::optional<std::uint16_t> CSimTableRunner::NextOf(const Host& host, std::uint16_t item)
{
    std::uint16_t count = host.Table().Count();
    SimPosItem it = SimPosItem::From(host.Table().Read(item));
    std::optional<std::uint16_t> next;
    bool byInput = false;
    std::uint32_t inputs = host.InputWord();
    // The first JPT input that is on and names a valid item wins; an input whose target is invalid
    // falls through to the next input, and then to the loop or the jump.
    for (int k = 0; k < 3 && !byInput; ++k) {
        if (inputs & LogicBit(static_cast<std::uint8_t>(inlogic::JptIn0 + k))) {
            if (auto target = Target(it.jpt[k], count)) {
                next = target;
                byInput = true;
            }
        }
    }
    if (!byInput) {
        if (it.loopCount > 0 && item < m_loopCounters.size()) {
            // With loopCount 3, the first two passes take jump, and the third takes loopJump and
            // resets the counter.
            if (++m_loopCounters[item] >= it.loopCount) {
                m_loopCounters[item] = 0;
                next = Target(it.loopJump, count);
            } else {
                next = Target(it.jump, count);
            }
        } else {
            next = Target(it.jump, count);
        }
    }
    // loopClear resets another item's counter each time this item is left, whichever way the next
    // item was chosen.
    if (it.loopClear < count && it.loopClear < m_loopCounters.size())
        m_loopCounters[it.loopClear] = 0;
    return next;
}

void CSimTableRunner::Abort()
{
    m_phase = Phase::Idle;
    m_nextStep.reset();
}

void CSimTableRunner::Finish(bool normalEnd)
{
    m_phase = Phase::Idle;
    m_endReached = normalEnd;
}

} // namespace tavo::sim
