#pragma once
#include "sim/SimClock.h"
#include "sim/SimDrive.h"
#include "sim/SimPosTable.h"

#include <memory>

namespace tavo::sim::test {

// A drive of the given model on a manual clock, with the motion parameters
// set to round numbers so that profile times are easy to state.
struct CDriveOnClock {
    explicit CDriveOnClock(std::uint8_t model, SimDriveOptions options = {})
        : drive(1, *FindSimModel(model), std::move(options), clock)
    {
        drive.SetParameter(2, 1000);  // start speed
        drive.SetParameter(3, 100);   // acceleration ms
        drive.SetParameter(4, 100);   // deceleration ms
        drive.SetParameter(8, 100);   // jog ramps
        drive.SetParameter(18, 2000); // origin search speed
        drive.SetParameter(19, 50);   // origin ramps
    }

    void Step(double ms)
    {
        clock.AdvanceMs(ms);
        drive.Update();
    }

    CSimClock clock{true};
    CSimDrive drive;
};

inline SimPosItem MoveItem(std::uint16_t command, std::int32_t position, std::uint16_t jump = kNoTarget)
{
    SimPosItem it;
    it.command = command;
    it.position = position;
    it.lowSpeed = 1000;
    it.highSpeed = 10000;
    it.accel = 50;
    it.decel = 50;
    it.jump = jump;
    return it;
}

} // namespace tavo::sim::test
