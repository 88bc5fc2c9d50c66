/*
 * Translates the drive's I/O and servo commands into request frames and hands each to
 * DoSendCommand, returning its code, where 0 is success. The set commands pack their arguments
 * into a small stack buffer through PutU32 and FlagByte. The get commands read a fixed-size answer
 * and copy it to the caller's reference only when the code is 0, so a failed call leaves the
 * output as it was. Most exchanges wait kShortTimeout; the ROM reload and servo enable wait
 * kLongTimeout.
 */
#include "protocol/CommInterface.h"

#include "protocol/WireBytes.h"

namespace tavo {

namespace {
constexpr std::uint32_t kShortTimeout = 100;
constexpr std::uint32_t kLongTimeout = 500;

// Both masks travel in one 8-byte request, the on-mask at offset 0 and the off-mask at offset 4,
// and no answer bytes are expected.
std::uint8_t SendMasks(CCommInterface& comm, std::uint8_t slave, std::uint8_t frameType, std::uint32_t onMask,
                       std::uint32_t offMask)
{
    std::uint8_t request[8];
    PutU32(request, onMask);
    PutU32(request + 4, offMask);
    return comm.DoSendCommand(slave, frameType, request, 8, nullptr, 0, kShortTimeout, false);
}

std::uint8_t GetWord(CCommInterface& comm, std::uint8_t slave, std::uint8_t frameType, std::uint32_t& word)
{
    // Zeroed so the decoded word is defined even if fewer bytes arrive; it reaches the caller only
    // on code 0.
    std::uint8_t answer[4] = {};
    std::uint8_t code = comm.DoSendCommand(slave, frameType, nullptr, 0, answer, 4, kShortTimeout, false);
    if (code == 0)
        word = GetU32(answer);
    return code;
}
} // namespace

std::uint8_t CCommInterface::DRV_SetIOOutput(std::uint8_t slave, std::uint32_t onMask, std::uint32_t offMask)
{
    return SendMasks(*this, slave, frametype::SetIOOutput, onMask, offMask);
}

std::uint8_t CCommInterface::DRV_SetIOInput(std::uint8_t slave, std::uint32_t onMask, std::uint32_t offMask)
{
    return SendMasks(*this, slave, frametype::SetIOInput, onMask, offMask);
}

std::uint8_t CCommInterface::DRV_GetIOInput(std::uint8_t slave, std::uint32_t& input)
{
    return GetWord(*this, slave, frametype::GetIOInput, input);
}

std::uint8_t CCommInterface::DRV_GetIOOutput(std::uint8_t slave, std::uint32_t& output)
{
    return GetWord(*this, slave, frametype::GetIOOutput, output);
}

std::uint8_t CCommInterface::DRV_SetIOAssignMap(std::uint8_t slave, std::uint8_t pin, std::uint32_t mask, int level)
{
    // Six bytes: the pin at 0, the 32-bit mask at 1 to 4 and the level flag at 5.
    std::uint8_t request[6];
    request[0] = pin;
    PutU32(request + 1, mask);
    request[5] = FlagByte(level);
    return DoSendCommand(slave, frametype::SetIOAssignMap, request, 6, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DRV_GetIOAssignMap(std::uint8_t slave, std::uint8_t pin, std::uint32_t& mask,
                                                std::uint8_t& level)
{
    std::uint8_t answer[5] = {};
    // The one-byte request is the pin number itself; the five-byte answer carries the mask in
    // bytes 0 to 3 and the level in byte 4, both copied out only on code 0.
    std::uint8_t code = DoSendCommand(slave, frametype::GetIOAssignMap, &pin, 1, answer, 5, kShortTimeout, false);
    if (code == 0) {
        mask = GetU32(answer);
        level = FlagByte(answer[4]);
    }
    return code;
}

std::uint8_t CCommInterface::DRV_IOAssignMapReadROM(std::uint8_t slave)
{
    // One answer byte is accepted and then dropped; only the exchange code is returned.
    std::uint8_t ignored = 0;
    return DoSendCommand(slave, frametype::IOAssignMapReadROM, nullptr, 0, &ignored, 1, kLongTimeout, false);
}

std::uint8_t CCommInterface::DRV_ServoEnable(std::uint8_t slave, int enable)
{
    std::uint8_t flag = FlagByte(enable);
    return DoSendCommand(slave, frametype::ServoEnable, &flag, 1, nullptr, 0, kLongTimeout, false);
}

std::uint8_t CCommInterface::DRV_ServoAlarmReset(std::uint8_t slave)
{
    return DoSendCommand(slave, frametype::ServoAlarmReset, nullptr, 0, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DRV_StepAlarmReset(std::uint8_t slave, int flag)
{
    std::uint8_t byte = FlagByte(flag);
    return DoSendCommand(slave, frametype::StepAlarmReset, &byte, 1, nullptr, 0, kShortTimeout, false);
}

} // namespace tavo
