/*
 * Sends the motion and position commands and, when asked, waits for the motion to finish by
 * polling the axis status. Moves with a wait flag go through SendMotion, which sends the frame and
 * then, only on success, calls WaitMotionEnd. Homing waits through WaitOriginEnd instead, so its
 * end also needs the origin-return bit cleared. Both waits share WaitAxisStatus, which reads the
 * status word through DRV_GetAxisStatus in a loop. Signed positions travel as their 32-bit
 * two's-complement bit pattern.
 */
#include "protocol/CommInterface.h"

#include "protocol/WireBytes.h"

#include <thread>

namespace tavo {

namespace {
constexpr std::uint32_t kShortTimeout = 100;
constexpr std::uint32_t kClearPositionTimeout = 1500;

// Fills 8 bytes (position at 0, velocity at 4) and returns that length, so a caller can fill the
// buffer and pass its size in one argument list; the buffer is filled before the callee's body
// runs, whatever the argument order. Example: position -1 goes on the wire as 0xFFFFFFFF.
std::uint8_t PositionAndVelocity(std::uint8_t* request, std::int32_t position, std::uint32_t velocity)
{
    PutU32(request, static_cast<std::uint32_t>(position));
    PutU32(request + 4, velocity);
    return 8;
}
} // namespace

std::uint8_t CCommInterface::SendMotion(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                                        std::uint32_t length, bool wait)
{
    std::uint8_t code = DoSendCommand(slave, frameType, request, length, nullptr, 0, kShortTimeout, false);
    // A failed send is returned at once without waiting, and with wait false the call returns as
    // soon as the drive accepts the command.
    if (code != 0 || !wait)
        return code;
    // Passes inPosition false, so the wait ends when the motioning bit clears even if the
    // in-position bit is not set yet.
    return WaitMotionEnd(slave, false);
}

std::uint8_t CCommInterface::DRV_MoveStop(std::uint8_t slave, bool wait)
{
    return SendMotion(slave, frametype::MoveStop, nullptr, 0, wait);
}

std::uint8_t CCommInterface::DRV_EmergencyStop(std::uint8_t slave, bool wait)
{
    return SendMotion(slave, frametype::EmergencyStop, nullptr, 0, wait);
}

std::uint8_t CCommInterface::DRV_MoveOriginSingleAxis(std::uint8_t slave, bool wait)
{
    std::uint8_t code =
        DoSendCommand(slave, frametype::MoveOriginSingleAxis, nullptr, 0, nullptr, 0, kShortTimeout, false);
    if (code != 0 || !wait)
        return code;
    return WaitOriginEnd(slave);
}

std::uint8_t CCommInterface::DRV_MoveSingleAxisAbsPos(std::uint8_t slave, std::int32_t position,
                                                      std::uint32_t velocity, bool wait)
{
    std::uint8_t request[8];
    return SendMotion(slave, frametype::MoveSingleAxisAbsPos, request,
                      PositionAndVelocity(request, position, velocity), wait);
}

std::uint8_t CCommInterface::DRV_MoveSingleAxisIncPos(std::uint8_t slave, std::int32_t distance,
                                                      std::uint32_t velocity, bool wait)
{
    std::uint8_t request[8];
    return SendMotion(slave, frametype::MoveSingleAxisIncPos, request,
                      PositionAndVelocity(request, distance, velocity), wait);
}

std::uint8_t CCommInterface::DRV_MoveToLimit(std::uint8_t slave, std::uint32_t velocity, int direction, bool wait)
{
    std::uint8_t request[5];
    PutU32(request, velocity);
    request[4] = FlagByte(direction);
    return SendMotion(slave, frametype::MoveToLimit, request, 5, wait);
}

std::uint8_t CCommInterface::DRV_MoveVelocity(std::uint8_t slave, std::uint32_t velocity, int direction)
{
    std::uint8_t request[5];
    PutU32(request, velocity);
    request[4] = FlagByte(direction);
    return DoSendCommand(slave, frametype::MoveVelocity, request, 5, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::WaitAxisStatus(std::uint8_t slave, std::uint32_t busyMask, bool inPosition)
{
    // Out-of-range slaves are rejected before any status traffic.
    if (slave >= kSlaveCount)
        return DMM_INVALID_SLAVE_NUM;
    // The loop has no deadline of its own: it ends only when the bits clear or a status read
    // returns a nonzero code, which is then passed up. Each turn yields the thread before the next
    // read.
    for (;;) {
        std::this_thread::yield();
        std::uint32_t status = 0;
        std::uint8_t code = DRV_GetAxisStatus(slave, status);
        if (code != 0)
            return code;
        // Example: with busyMask kAxisMotioning | kAxisOrgReturning, a status with bit 18 set
        // keeps the loop waiting even after bit 27 has cleared.
        if (status & busyMask)
            continue;
        if (inPosition && !(status & kAxisInPosition))
            continue;
        return 0;
    }
}

std::uint8_t CCommInterface::WaitMotionEnd(std::uint8_t slave, bool inPosition)
{
    return WaitAxisStatus(slave, kAxisMotioning, inPosition);
}

std::uint8_t CCommInterface::WaitOriginEnd(std::uint8_t slave)
{
    return WaitAxisStatus(slave, kAxisMotioning | kAxisOrgReturning, false);
}

std::uint8_t CCommInterface::DRV_GetAxisStatus(std::uint8_t slave, std::uint32_t& status)
{
    std::uint8_t answer[4] = {};
    std::uint8_t code = DoSendCommand(slave, frametype::GetAxisStatus, nullptr, 0, answer, 4, kShortTimeout, false);
    if (code == 0)
        status = GetU32(answer);
    return code;
}

std::uint8_t CCommInterface::DoCmdGetFullStatus(std::uint8_t slave, XFullStatus& status)
{
    // Zeroed so fields decode to 0 where answer bytes are missing; nothing is written to status
    // unless the code is 0.
    std::uint8_t answer[kFullStatusSize] = {};
    std::uint8_t code =
        DoSendCommand(slave, frametype::GetFullStatus, nullptr, 0, answer, kFullStatusSize, kShortTimeout, false);
    if (code != 0)
        return code;
    // Fields sit at fixed offsets: three 32-bit words at 0, 4 and 8, four signed 32-bit values at
    // 12 to 24, and a 16-bit running item at 28.
    status.inputStatus = GetU32(answer);
    status.outputStatus = GetU32(answer + 4);
    status.axisStatus = GetU32(answer + 8);
    status.commandPos = GetI32(answer + 12);
    status.actualPos = GetI32(answer + 16);
    status.posError = GetI32(answer + 20);
    status.actualVel = GetI32(answer + 24);
    status.runningItem = GetU16(answer + 28);
    return code;
}

std::uint8_t CCommInterface::DRV_SetCommandPos(std::uint8_t slave, std::int32_t position)
{
    std::uint8_t request[4];
    PutU32(request, static_cast<std::uint32_t>(position));
    return DoSendCommand(slave, frametype::SetCommandPos, request, 4, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DRV_SetActualPos(std::uint8_t slave, std::int32_t position)
{
    std::uint8_t request[4];
    PutU32(request, static_cast<std::uint32_t>(position));
    return DoSendCommand(slave, frametype::SetActualPos, request, 4, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DRV_ClearPosition(std::uint8_t slave)
{
    // Clearing the position gets the longest wait of this file, kClearPositionTimeout.
    return DoSendCommand(slave, frametype::ClearPosition, nullptr, 0, nullptr, 0, kClearPositionTimeout, false);
}

} // namespace tavo
