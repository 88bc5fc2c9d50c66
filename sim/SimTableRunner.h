#pragma once
#include "sim/SimPosTable.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavo::sim {

// Runs a position table: each item's command, then its wait time, then the
// next item by the JPT inputs, the loop count or the jump target. In single
// step mode it stops after one item and remembers which one comes next.
class CSimTableRunner {
public:
    enum class ItemStart { Moving, Done, Failed };

    // What the runner needs of its drive.
    class Host {
    public:
        virtual ~Host() = default;
        virtual ItemStart StartItem(const SimPosItem& item, double t) = 0;
        virtual bool MotionBusy() const = 0;
        virtual double MotionEnd() const = 0;   // end of the motion under way
        virtual std::uint32_t InputWord() const = 0;
        virtual const CSimPosTable& Table() const = 0;
    };

    void Reset(std::uint16_t items);
    // False when the item cannot be started.
    bool Start(Host& host, std::uint16_t item, double t, bool singleStep);
    // Single step with the next flag set: the item after the last step, or
    // `item` when the last step ended the sequence.
    bool StartNextStep(Host& host, std::uint16_t item, double t);
    void Abort();

    // When the next thing happens, given that the host processes its own motion first.
    std::optional<double> NextEventTime(const Host& host) const;
    // Handles the event due at NextEventTime.
    void HandleEvent(Host& host);

    bool Running() const { return m_phase != Phase::Idle; }
    std::uint16_t CurrentItem() const { return m_current; }
    // 0 while a next single step waits; 1 when the stepped sequence has ended.
    std::uint8_t StepState() const { return m_nextStep ? 0 : 1; }
    std::uint16_t CurrentPtSet() const { return m_ptSet; }
    bool EndReached() const { return m_endReached; }
    // Items in the order they were started since the last Reset (for tests).
    const std::vector<std::uint16_t>& History() const { return m_history; }

private:
    enum class Phase { Idle, Moving, Waiting };

    bool Begin(Host& host, std::uint16_t item, double t);
    std::optional<std::uint16_t> NextOf(const Host& host, std::uint16_t item);
    std::optional<std::uint16_t> Target(std::uint16_t raw, std::uint16_t count) const;
    void Finish(bool normalEnd);

    Phase m_phase = Phase::Idle;
    bool m_single = false;
    std::uint16_t m_current = 0;
    std::uint16_t m_ptSet = 0;
    double m_waitEnd = 0;
    double m_itemStart = 0;
    double m_itemWaitS = 0;
    bool m_endReached = false;
    std::optional<std::uint16_t> m_nextStep;
    std::vector<std::uint16_t> m_loopCounters;
    std::vector<std::uint16_t> m_history;
};

} // namespace tavo::sim
