#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

namespace tavo::sim {

// The time the simulated drives live in, in microseconds. It follows real time
// unless made manual, in which case only Advance moves it, so a test can walk
// a motion profile step by step.
class CSimClock {
public:
    explicit CSimClock(bool manual = false);

    std::int64_t NowUs() const;
    double NowS() const { return static_cast<double>(NowUs()) / 1e6; }
    bool IsManual() const { return m_manual; }
    // Manual clocks only; a real clock ignores it.
    void AdvanceUs(std::int64_t us);
    void AdvanceMs(double ms) { AdvanceUs(static_cast<std::int64_t>(ms * 1000.0)); }

private:
    bool m_manual;
    std::chrono::steady_clock::time_point m_start;
    std::atomic<std::int64_t> m_manualUs{0};
};

} // namespace tavo::sim
