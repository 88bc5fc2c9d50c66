#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace tavo::sim {

// Faults of the line, each with a rate from 0 (never) to 1 (every answer).
// The same seed gives the same faults in the same order.
struct SimFaultConfig {
    double drop = 0;       // no answer
    double corrupt = 0;    // answer with a broken CRC
    double stray = 0;      // stray bytes before the answer
    double wrongSlave = 0; // another slave's answer first
    int delayMs = 0;       // extra wait before the answer
    double delayRate = 1;  // how often that delay applies
    std::uint8_t onlyFrameType = 0; // faults hit only answers of this frame type; 0: every type
    std::uint32_t seed = 1;
};

// What happens to one answer.
struct SimFaultDecision {
    bool drop = false;
    bool corrupt = false;
    bool wrongSlave = false;
    std::vector<std::uint8_t> stray;
    int delayMs = 0;
};

struct SimFaultCounts {
    unsigned dropped = 0;
    unsigned corrupted = 0;
    unsigned stray = 0;
    unsigned wrongSlave = 0;
    unsigned delayed = 0;
};

class CSimFaults {
public:
    CSimFaults() { Configure({}); }
    void Configure(const SimFaultConfig& config);
    const SimFaultConfig& Config() const { return m_config; }
    SimFaultDecision Decide();
    // The same for an answer of `frameType`: nothing happens to it when the
    // faults are kept to another frame type.
    SimFaultDecision DecideFor(std::uint8_t frameType);
    const SimFaultCounts& Counts() const { return m_counts; }

private:
    bool Chance(double rate);

    SimFaultConfig m_config;
    std::mt19937 m_rng;
    SimFaultCounts m_counts;
};

} // namespace tavo::sim
