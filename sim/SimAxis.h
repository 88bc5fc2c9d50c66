#pragma once
#include "sim/SimProfile.h"

#include <cstdint>
#include <functional>

namespace tavo::sim {

// Sensor places on the machine, in positions as counted at start-up.
struct SimMachine {
    double originSensor = -5000;
    double plusLimit = 1000000;
    double minusLimit = -1000000;
};

// The mechanics of one axis: where the motor stands on the machine, the
// motion under way, the sensors on the machine, and the two position counters
// (command and actual) that the drive reports.
class CSimAxis {
public:
    enum class Kind { None, Move, Velocity, Limit, Origin, Stopping };

    explicit CSimAxis(SimMachine m = {}) : m_machine(m) {}

    // A motion that goes somewhere, as planned when it starts: its start and
    // end on the drive's clock and its target command position.
    struct MotionStart {
        double start;
        double end;
        std::int32_t target;
    };
    // Called at each such start, under whatever lock guards the axis; lets a
    // test see every motion without polling.
    void SetOnMotionStart(std::function<void(const MotionStart&)> hook) { m_onMotionStart = std::move(hook); }

    // Starts a motion to a command position; the target is cut at the limit
    // sensors. Speeds in pulses/s, ramps in ms.
    void MoveTo(double t, Kind kind, double target, double vStart, double vMax, double accMs, double decMs);
    // Toward the plus (dir > 0) or minus limit sensor.
    void MoveToSensor(double t, Kind kind, int dir, double vStart, double vMax, double accMs, double decMs);
    // Toward the origin sensor.
    void MoveToOrigin(double t, double vStart, double vMax, double accMs, double decMs);
    void Stop(double t);
    void Halt(double t);
    // When the motion under way ends; only meaningful while Busy.
    double EndTime() const { return m_profile.EndTime(); }
    // When the motion under way began; while standing, when the last one ended.
    double StartTime() const { return m_profile.StartTime(); }
    bool Busy() const { return m_kind != Kind::None; }
    Kind GetKind() const { return m_kind; }
    // Ends the motion that ended at its end time; an origin search sets both
    // counters to originPos.
    void Finish(std::int32_t originPos);

    CSimProfile::Sample At(double t) const { return m_profile.At(t); }
    std::int32_t CommandPos(double t) const;
    std::int32_t ActualPos(double t, double lagS) const;
    void SetCommandPos(double t, std::int32_t p);
    void SetActualPos(double t, std::int32_t p);
    int LastDirection() const { return m_profile.Direction(); }

    bool AtPlusLimit(double t) const;
    bool AtMinusLimit(double t) const;
    bool OnOriginSensor(double t) const;
    bool OriginDone() const { return m_originDone; }
    void ClearOriginDone() { m_originDone = false; }

private:
    double ToMachine(double commandPos) const { return commandPos - m_cmdOffset; }

    SimMachine m_machine;
    CSimProfile m_profile;
    Kind m_kind = Kind::None;
    double m_cmdOffset = 0;
    double m_actOffset = 0;
    bool m_originDone = false;
    std::function<void(const MotionStart&)> m_onMotionStart;
};

} // namespace tavo::sim
