/*
 * Turns each request a port sends into a readable line and keeps, per slave, the last few of them
 * with their return codes. Record is called once per exchange: it drops status reads, renders the
 * request with SentCommandText, then under the lock either folds it into the previous entry or
 * appends it and trims the deque to kDepth. Last and Forget take the same lock, so readers always
 * see whole entries. SentResultText and SentCommandLine format stored entries for the journal.
 */
#include "master/CommandRing.h"

#include "protocol/FrameTypes.h"
#include "protocol/ReturnCodes.h"
#include "protocol/WireBytes.h"

#include <chrono>
#include <cstdio>

namespace tavo {

namespace {

struct XCommandName {
    std::uint8_t frameType;
    const char* name;
};

// Frame type to the name shown in the journal; SentCommandText searches it linearly.
constexpr XCommandName kNames[] = {
    {frametype::GetBoardInfo, "DoCmdGetBoardInfo"},
    {frametype::GetMotorInfo, "DoCmdGetMotorInfo"},
    {frametype::GetBaseResolution, "DoCmdGetBaseResolution"},
    {frametype::GetFirmwareType, "DoCmdGetFirmwareType"},
    {frametype::STEPGetCurrent, "DoCmdSTEPGetCurrent"},
    {frametype::STEPSetCurrent, "DoCmdSTEPSetCurrent"},
    {frametype::STEPVersion, "DoCmdSTEPVersion"},
    {frametype::STEPGetMotorDB, "DoCmdSTEPGetMotorDB"},
    {frametype::STEPSetMotorDB, "DoCmdSTEPSetMotorDB"},
    {frametype::SaveAllParameters, "DRV_SaveAllParameters"},
    {frametype::GetROMParameter, "DRV_GetROMParameter"},
    {frametype::SetParameter, "DRV_SetParameter"},
    {frametype::GetParameter, "DRV_GetParameter"},
    {frametype::SetIOOutput, "DRV_SetIOOutput"},
    {frametype::SetIOInput, "DRV_SetIOInput"},
    {frametype::GetIOInput, "DRV_GetIOInput"},
    {frametype::GetIOOutput, "DRV_GetIOOutput"},
    {frametype::SetIOAssignMap, "DRV_SetIOAssignMap"},
    {frametype::GetIOAssignMap, "DRV_GetIOAssignMap"},
    {frametype::IOAssignMapReadROM, "DRV_IOAssignMapReadROM"},
    {frametype::ServoEnable, "DRV_ServoEnable"},
    {frametype::ServoAlarmReset, "DRV_ServoAlarmReset"},
    {frametype::StepAlarmReset, "DRV_StepAlarmReset"},
    {frametype::MoveStop, "DRV_MoveStop"},
    {frametype::EmergencyStop, "DRV_EmergencyStop"},
    {frametype::MoveOriginSingleAxis, "DRV_MoveOriginSingleAxis"},
    {frametype::MoveSingleAxisAbsPos, "DRV_MoveSingleAxisAbsPos"},
    {frametype::MoveSingleAxisIncPos, "DRV_MoveSingleAxisIncPos"},
    {frametype::MoveToLimit, "DRV_MoveToLimit"},
    {frametype::MoveVelocity, "DRV_MoveVelocity"},
    {frametype::GetAxisStatus, "DRV_GetAxisStatus"},
    {frametype::GetFullStatus, "DoCmdGetFullStatus"},
    {frametype::SetCommandPos, "DRV_SetCommandPos"},
    {frametype::CheckAlive, "DoCmdCheckAlive"},
    {frametype::SetActualPos, "DRV_SetActualPos"},
    {frametype::ClearPosition, "DRV_ClearPosition"},
    {frametype::PosTableReadItem, "DRV_PosTableReadItem"},
    {frametype::PosTableWriteItem, "DRV_PosTableWriteItem"},
    {frametype::PosTableReadROM, "DRV_PosTableReadROM"},
    {frametype::PosTableWriteROM, "DRV_PosTableWriteROM"},
    {frametype::PosTableRunItem, "DRV_PosTableRunItem"},
    {frametype::PosTableIsData, "DoCmdPosTableIsData"},
    {frametype::PosTableRunOneItem, "DRV_PosTableRunOneItem"},
    {frametype::PosTableStepState, "DoCmdPosTableStepState"},
    {frametype::PosTableIsDataEx, "DoCmdPosTableIsDataEx"},
};

// Wall-clock milliseconds since the epoch, so entries can later be printed as UTC times; a steady
// clock would not map to a calendar time.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string SentCommandText(std::uint8_t frameType, const std::uint8_t* r, std::uint32_t n)
{
    std::string name;
    // There is no break, so if a frame type were listed twice, the later name would win.
    for (const XCommandName& c : kNames)
        if (c.frameType == frameType)
            name = c.name;
    // A type not in the table prints as its hex number, so 0x7F gives "frame 0x7F(...)".
    if (name.empty()) {
        char text[24];
        std::snprintf(text, sizeof text, "frame 0x%02X", frameType);
        name = text;
    }
    // Each reads a 32-bit value starting at byte offset `at` of the request.
    const auto i32 = [&](std::uint32_t at) { return std::to_string(GetI32(r + at)); };
    const auto u32 = [&](std::uint32_t at) { return std::to_string(GetU32(r + at)); };
    std::string args;
    // Each known layout is decoded only when the request is long enough for it; a shorter one
    // prints empty brackets. For example, MoveVelocity with 2000 in bytes 0..3 and 1 in byte 4
    // gives "DRV_MoveVelocity(2000, 1)".
    switch (frameType) {
    case frametype::SetParameter:
        if (n >= 5)
            args = std::to_string(r[0]) + ", " + i32(1);
        break;
    case frametype::MoveSingleAxisAbsPos:
    case frametype::MoveSingleAxisIncPos:
        if (n >= 8)
            args = i32(0) + ", " + u32(4);
        break;
    case frametype::MoveToLimit:
    case frametype::MoveVelocity:
        if (n >= 5)
            args = u32(0) + ", " + std::to_string(r[4]);
        break;
    case frametype::SetCommandPos:
    case frametype::SetActualPos:
        if (n >= 4)
            args = i32(0);
        break;
    case frametype::PosTableReadItem:
    case frametype::PosTableWriteItem:
    case frametype::PosTableRunItem:
        if (n >= 2)
            args = std::to_string(GetU16(r));
        break;
    default:
        // Short requests in full; a long one (a table record) by its size.
        if (n > 8) {
            // A 40-byte request gives "(40 bytes)", while a 3-byte one holding 1, 0, 7 gives "(1,
            // 0, 7)".
            args = std::to_string(n) + " bytes";
        } else {
            for (std::uint32_t i = 0; i < n; ++i)
                args += (i ? ", " : "") + std::to_string(r[i]);
        }
        break;
    }
    return name + "(" + args + ")";
}

std::string SentResultText(std::uint8_t result)
{
    if (result == 0)
        return "ok";
    char text[48];
    const char* name = GetReturnCodeName(result);
    // The name is dereferenced, so it must not be null. An empty name leaves only the hex code
    // with no leading space, such as "0x05".
    std::snprintf(text, sizeof text, "%s%s0x%02X", name, *name ? " " : "", result);
    return text;
}

std::string SentCommandLine(const XSentCommand& c)
{
    std::string line = c.command + " -> " + SentResultText(c.result);
    // A single entry (count 1) gets no suffix.
    if (c.count > 1)
        line += " x" + std::to_string(c.count);
    return line;
}

bool CCommandRing::IsStatusRead(std::uint8_t frameType)
{
    return frameType == frametype::GetFullStatus || frameType == frametype::GetAxisStatus ||
           frameType == frametype::CheckAlive;
}

void CCommandRing::Record(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request, std::uint32_t length,
                          std::uint8_t result)
{
    // Out-of-range slaves and the worker's status reads are dropped before any work is done.
    if (slave >= kSlaves || IsStatusRead(frameType))
        return;
    // The entry, text included, is built before the lock is taken, so the lock covers only the
    // deque change.
    XSentCommand c;
    c.timeMs = NowMs();
    c.frameType = frameType;
    c.command = SentCommandText(frameType, request, length);
    c.result = result;
    std::lock_guard lock(m_lock);
    std::deque<XSentCommand>& ring = m_commands[slave];
    // For a type IsRepeatable accepts, a repeat of the last entry's type and result updates that
    // entry's time and text and bumps its count, instead of taking a new slot. A different result
    // starts a new entry.
    if (!ring.empty() && IsRepeatable(frameType) && ring.back().frameType == frameType &&
        ring.back().result == result) {
        XSentCommand& run = ring.back();
        run.timeMs = c.timeMs;
        run.command = std::move(c.command);
        ++run.count;
        return;
    }
    ring.push_back(std::move(c));
    // At most kDepth entries are kept per slave: the eleventh push drops the oldest.
    if (ring.size() > kDepth)
        ring.pop_front();
}

std::vector<XSentCommand> CCommandRing::Last(std::uint8_t slave) const
{
    if (slave >= kSlaves)
        return {};
    std::lock_guard lock(m_lock);
    // The entries are copied under the lock, so the caller gets a snapshot that later records
    // cannot change.
    return {m_commands[slave].begin(), m_commands[slave].end()};
}

void CCommandRing::Forget(std::uint8_t slave)
{
    if (slave >= kSlaves)
        return;
    std::lock_guard lock(m_lock);
    m_commands[slave].clear();
}

} // namespace tavo
