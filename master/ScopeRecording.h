#pragma once
#include "models/ScopeRing.h"
#include "models/ScopeTrigger.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo {

class CAlarmWatch;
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
    // Shown every status read of the port: alarms go into the fault journal.
    CAlarmWatch* alarms = nullptr;
    // With it, a lost line is waited for instead of ending the capture: it
    // returns the port to go on with, or nullptr when the line stays away.
    // The port it replaces is gone by then.
    std::function<CCommPort*()> lineLost;
};

// A stretch without samples while the line was away, in the samples' time.
struct XRecordGap {
    std::int64_t fromNs = 0;
    std::int64_t toNs = 0;
};

struct XRecording {
    std::vector<XScopeSample> samples; // the capture, oldest first
    std::string failure;               // why there is none; empty when whole
    std::vector<XRecordGap> gaps;      // within the capture
    bool lineStayedAway = false;       // the failure is a line that did not come back
    std::uint64_t dropped = 0;         // samples the ring had no room for: gaps
};

// Samples the drive through the port's status worker, as a scope does, until
// the capture is complete, the drive is lost or the wait for the edge runs
// out. The worker runs only meanwhile. Across a lost line (with
// `plan.lineLost`) the capture goes on with the samples after it; nothing is
// put into the gap.
XRecording RecordScope(CCommPort& port, std::uint8_t slave, const XRecordPlan& plan);

} // namespace tavo
