/*
 * Implements the information, STEP and parameter commands on top of the base class's
 * DoSendCommand. Each command lays out a small request and picks a time-out: 100 ms for short
 * queries and settings, 500 ms for the motor database, ROM reads and saving. Answers are unpacked
 * with the WireBytes helpers. IsLostToFailures reads the base's per-drive counters to decide when
 * a drive counts as lost, and posts a notice to the main window when most of its failures were
 * damaged frames.
 */
#include "protocol/CommInterface.h"

#include "protocol/MainWindowLink.h"
#include "protocol/WireBytes.h"

#include <algorithm>
#include <cstring>

namespace tavo {

namespace {
constexpr std::uint32_t kShortTimeout = 100;
constexpr std::uint32_t kLongTimeout = 500;
} // namespace

CCommInterface::CCommInterface() = default;
CCommInterface::~CCommInterface() = default;

bool CCommInterface::IsLostToFailures(std::uint8_t slave, std::uint8_t code, std::uint8_t limit)
{
    // Only time-outs, CRC failures and bad received packets count toward losing a drive; any other
    // code returns false at once.
    if (code != DMC_TIMEOUT_ERROR && code != DMC_CRCFAILED_ERROR && code != DMC_RECVPACKET_ERROR)
        return false;
    const unsigned failures = GetTimeoutCount(slave);
    if (failures < limit)
        return false;
    // With limit 3, four failures and two damaged answers: 4 >= 3 makes the drive lost, and 2 * 2
    // >= 4 posts the damaged-frames notice.
    if (2u * GetDamagedCount(slave) >= failures)
        if (CMainWindowLink* link = GetMainWindowLink())
            link->PostNotification(kNotifyDamagedFrames, slave, GetPortNo());
    return true;
}

bool CCommInterface::Open(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t byteSize,
                          std::uint8_t parity, std::uint8_t stopBits)
{
    return OpenPort(portNo, baudrate, byteSize, parity, stopBits);
}

std::uint8_t CCommInterface::GetInfoText(std::uint8_t slave, std::uint8_t frameType, std::uint8_t& number,
                                         char* text, std::uint32_t textSize)
{
    // The buffer is cleared first, so on failure the caller sees an empty text.
    if (text && textSize > 0)
        std::memset(text, 0, textSize);
    // The answer is the number byte followed by the text: with textSize 300, want is 248 and 249
    // bytes are requested.
    const std::uint32_t want = std::min(textSize, kInfoTextMax);
    std::uint8_t answer[1 + kInfoTextMax] = {};
    // The last argument is the quiet flag; in this file only the firmware-type and check-alive
    // queries set it.
    std::uint8_t code = DoSendCommand(slave, frameType, nullptr, 0, answer, want + 1, kShortTimeout, false);
    if (code != 0)
        return code;
    // `number` is written only when the exchange returned 0.
    number = answer[0];
    // A text that fills the buffer is kept whole and left unterminated:
    // readers bound it by the buffer size.
    if (text && textSize > 0)
        std::memcpy(text, answer + 1, want);
    return code;
}

std::uint8_t CCommInterface::DoCmdGetBoardInfo(std::uint8_t slave, std::uint8_t& modelNo, char* text,
                                               std::uint32_t textSize)
{
    return GetInfoText(slave, frametype::GetBoardInfo, modelNo, text, textSize);
}

std::uint8_t CCommInterface::DoCmdGetMotorInfo(std::uint8_t slave, std::uint8_t& motorNo, char* text,
                                               std::uint32_t textSize)
{
    return GetInfoText(slave, frametype::GetMotorInfo, motorNo, text, textSize);
}

std::uint8_t CCommInterface::DoCmdGetBaseResolution(std::uint8_t slave, std::uint16_t& value)
{
    std::uint8_t answer[2] = {};
    std::uint8_t code =
        DoSendCommand(slave, frametype::GetBaseResolution, nullptr, 0, answer, 2, kShortTimeout, false);
    if (code == 0)
        value = GetU16(answer);
    return code;
}

std::uint8_t CCommInterface::DoCmdGetFirmwareType(std::uint8_t slave, std::uint8_t& type)
{
    std::uint8_t answer = 0;
    std::uint8_t code = DoSendCommand(slave, frametype::GetFirmwareType, nullptr, 0, &answer, 1, kShortTimeout, true);
    if (code == 0)
        type = answer;
    return code;
}

std::uint8_t CCommInterface::DoCmdCheckAlive(std::uint8_t slave, std::uint32_t timeoutMs)
{
    std::uint8_t answer[4] = {};
    return DoSendCommand(slave, frametype::CheckAlive, nullptr, 0, answer, 4, timeoutMs, true);
}

std::uint8_t CCommInterface::DoCmdSTEPGetCurrent(std::uint8_t slave, std::uint8_t selector, std::uint16_t& value)
{
    std::uint8_t answer[2] = {};
    std::uint8_t code =
        DoSendCommand(slave, frametype::STEPGetCurrent, &selector, 1, answer, 2, kShortTimeout, false);
    if (code == 0)
        value = GetU16(answer);
    return code;
}

std::uint8_t CCommInterface::DoCmdSTEPSetCurrent(std::uint8_t slave, std::uint16_t value)
{
    std::uint8_t request[2];
    PutU16(request, value);
    return DoSendCommand(slave, frametype::STEPSetCurrent, request, 2, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DoCmdSTEPVersion(std::uint8_t slave, char* text, std::uint32_t size)
{
    if (text && size > 0)
        std::memset(text, 0, size);
    // The drive's text field has exactly this size.
    const std::uint32_t want = std::min(size, kSTEPVersionMax);
    std::uint8_t answer[kSTEPVersionMax] = {};
    std::uint8_t code = DoSendCommand(slave, frametype::STEPVersion, nullptr, 0, answer, want, kShortTimeout, false);
    // Copying at most size - 1 bytes keeps a final zero byte: with size 10, ten bytes are received
    // and nine are kept; with size 1, nothing is copied.
    if (code == 0 && text && size > 0)
        std::memcpy(text, answer, std::min(want, size - 1));
    return code;
}

std::uint8_t CCommInterface::DoCmdSTEPGetMotorDB(std::uint8_t slave, std::uint8_t* block)
{
    // The caller's block must hold kMotorDBSize bytes and is zeroed first, so it stays all zero
    // when no answer is accepted.
    std::memset(block, 0, kMotorDBSize);
    return DoSendCommand(slave, frametype::STEPGetMotorDB, nullptr, 0, block, kMotorDBSize, kLongTimeout, false);
}

std::uint8_t CCommInterface::DoCmdSTEPSetMotorDB(std::uint8_t slave, std::uint8_t selector)
{
    return DoSendCommand(slave, frametype::STEPSetMotorDB, &selector, 1, nullptr, 0, kLongTimeout, false);
}

std::uint8_t CCommInterface::DRV_SaveAllParameters(std::uint8_t slave)
{
    return DoSendCommand(slave, frametype::SaveAllParameters, nullptr, 0, nullptr, 0, kLongTimeout, false);
}

std::uint8_t CCommInterface::DRV_GetROMParameter(std::uint8_t slave, std::uint8_t param, std::int32_t& value)
{
    std::uint8_t answer[4] = {};
    std::uint8_t code = DoSendCommand(slave, frametype::GetROMParameter, &param, 1, answer, 4, kLongTimeout, false);
    if (code == 0)
        value = GetI32(answer);
    return code;
}

std::uint8_t CCommInterface::DRV_SetParameter(std::uint8_t slave, std::uint8_t param, std::int32_t value)
{
    // The request is the parameter byte followed by the 32-bit value; the cast to unsigned keeps
    // the bit pattern of negative values.
    std::uint8_t request[5];
    request[0] = param;
    PutU32(request + 1, static_cast<std::uint32_t>(value));
    return DoSendCommand(slave, frametype::SetParameter, request, 5, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DRV_GetParameter(std::uint8_t slave, std::uint8_t param, std::int32_t& value)
{
    std::uint8_t answer[4] = {};
    // The working-parameter read uses the short time-out, while DRV_GetROMParameter uses the long
    // one.
    std::uint8_t code = DoSendCommand(slave, frametype::GetParameter, &param, 1, answer, 4, kShortTimeout, false);
    if (code == 0)
        value = GetI32(answer);
    return code;
}

} // namespace tavo
