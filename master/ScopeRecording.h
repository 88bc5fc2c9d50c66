#pragma once
#include "models/ScopeRing.h"
#include "models/ScopeTrigger.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo {

class CCommPort;

// What to capture of one drive.
struct XRecordPlan {
    double seconds = 0;
    // With a rule: the capture starts this share of `seconds` before the edge.
    std::optional<XScopeTriggerRule> trigger;
    int preTriggerPercent = 10;
    double timeoutSeconds = 60; // the wait for the edge, once armed
    std::string flagName;       // of the trigger, for the messages
    bool verbose = false;       // arming and triggering on stderr (tavoctl's words)
};

struct XRecording {
    std::vector<XScopeSample> samples; // the capture, oldest first
    std::string failure;               // why there is none; empty when whole
    std::uint64_t dropped = 0;         // samples the ring had no room for: gaps
};

// Samples the drive through the port's status worker, as a scope does, until
// the capture is complete, the drive is lost or the wait for the edge runs
// out. The worker runs only meanwhile.
XRecording RecordScope(CCommPort& port, std::uint8_t slave, const XRecordPlan& plan);

} // namespace tavo
