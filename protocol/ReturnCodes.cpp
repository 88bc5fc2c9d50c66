/*
 * Turns a command's return code into what the user is shown: a symbolic name and explanation from
 * kCodes, a class (failed on the line, rejected by the drive, or other), a caption and a formatted
 * message. MakeCommandErrorBox combines these and chooses the buttons. Retry is offered only when
 * the answer was lost (time-out or CRC failure) and the command is repeatable, which
 * IsRepeatableCommand looks up through kCommandFrames and IsRepeatable on the command's frame
 * type. A lost answer to a non-repeatable command gets a warning that the drive may have acted
 * instead.
 */
#include "protocol/ReturnCodes.h"

#include "protocol/FrameTypes.h"

#include <cstdio>
#include <cstring>

namespace tavo {

namespace {

// One known return code: its symbolic name and its explanation, or null when there is none to
// show.
struct XCodeEntry {
    std::uint8_t code;
    const char* name;
    const char* text;
};

// Codes missing from this table get an empty name and no text; DMM_INVALID_PORT_NUM and
// DMP_PACKETERROR have a name but no text.
constexpr XCodeEntry kCodes[] = {
    {DMM_NOT_OPEN, "DMM_NOT_OPEN", "Wrong port number is inputted."},
    {DMM_INVALID_PORT_NUM, "DMM_INVALID_PORT_NUM", nullptr},
    {DMM_INVALID_SLAVE_NUM, "DMM_INVALID_SLAVE_NUM", "Wrong slave number is inputted."},
    {DMC_DISCONNECTED, "DMC_DISCONNECTED", "The relevant drive is disconnected."},
    {DMC_TIMEOUT_ERROR, "DMC_TIMEOUT_ERROR", "Response delay occurs."},
    {DMC_CRCFAILED_ERROR, "DMC_CRCFAILED_ERROR", "The packet which received from drive is corrupted."},
    {DMC_RECVPACKET_ERROR, "DMC_RECVPACKET_ERROR", "Received packet is incorrect one."},
    {DMM_POSTABLE_ERROR, "DMM_POSTABLE_ERROR", "An error occurs while the motor accesses to the position table."},
    {DMP_FRAMETYPEERROR, "DMP_FRAMETYPEERROR", "The drive cannot recognize the command."},
    {DMP_DATAERROR, "DMP_DATAERROR", "Input data is out of the range."},
    {DMP_PACKETERROR, "DMP_PACKETERROR", nullptr},
    {DMP_RUNFAIL, "DMP_RUNFAIL", "Running command failure. Refer to communication function manual."},
    {DMP_RESETFAIL, "DMP_RESETFAIL", "Running command failure. Refer to communication function manual."},
    {DMP_SERVOONFAIL1, "DMP_SERVOONFAIL1", "An alarm has occurred."},
    {DMP_SERVOONFAIL2, "DMP_SERVOONFAIL2", "The Motor is under Emergency Stop."},
    {DMP_SERVOONFAIL3, "DMP_SERVOONFAIL3", "The Servo-On signal is assigned at external input."},
    {DMP_PACKETCRCERROR, "DMP_PACKETCRCERROR",
     "An error is occured while checking CRC of the packet which drive received."},
};

// Linear scan that returns the first entry with the code, or null.
const XCodeEntry* FindCode(std::uint8_t code)
{
    for (const auto& entry : kCodes)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

bool InRange(std::uint8_t code, unsigned low, unsigned high)
{
    return code >= low && code <= high;
}

// Master and line failures: the command never got a verdict from the drive.
bool IsFailedCode(std::uint8_t code)
{
    // Codes 0x01 to 0x03 and 0x05 to 0x08 count as failed; the same ranges reappear as the first
    // tests of CaptionFor.
    return InRange(code, 0x01, 0x03) || InRange(code, 0x05, 0x08);
}

// The drive (or the position table rules) rejected the command.
bool IsRejectedCode(std::uint8_t code)
{
    // Rejection covers the position-table error, 0x80 to 0x82, 0x85 to 0x89 and the packet CRC
    // error; a code in neither class makes an Other box.
    return code == DMM_POSTABLE_ERROR || InRange(code, 0x80, 0x82) || InRange(code, 0x85, 0x89) ||
           code == DMP_PACKETCRCERROR;
}

const char* CaptionFor(std::uint8_t code)
{
    // The caption does not follow the box kind: 0x80 to 0x82 and the packet CRC error are rejected
    // codes but still get "Communication Error", only 0x85 to 0x89 get "Wrong Command", and every
    // code outside the listed ranges gets "Unknown Error".
    if (InRange(code, 0x01, 0x03) || InRange(code, 0x05, 0x08) || InRange(code, 0x80, 0x82) ||
        code == DMP_PACKETCRCERROR)
        return "Communication Error";
    if (code == DMM_POSTABLE_ERROR)
        return "Command Execution Failure";
    if (InRange(code, 0x85, 0x89))
        return "Wrong Command";
    return "Unknown Error";
}

// Pairs a command name, as passed to the box, with the frame type whose repeat rule stands for
// that command.
struct XCommandFrame {
    const char* command;
    std::uint8_t frameType;
};

// The request each command of the box sends first: its repeat rule decides
// whether the box may offer to send it again.
constexpr XCommandFrame kCommandFrames[] = {
    {"DoCmdGetBoardInfo", frametype::GetBoardInfo},
    {"DoCmdGetMotorInfo", frametype::GetMotorInfo},
    {"DoCmdGetBaseResolution", frametype::GetBaseResolution},
    {"DoCmdGetFirmwareType", frametype::GetFirmwareType},
    {"DoCmdSTEPGetCurrent", frametype::STEPGetCurrent},
    {"DoCmdSTEPSetCurrent", frametype::STEPSetCurrent},
    {"DoCmdSTEPVersion", frametype::STEPVersion},
    {"DoCmdSTEPGetMotorDB", frametype::STEPGetMotorDB},
    {"DoCmdSTEPSetMotorDB", frametype::STEPSetMotorDB},
    {"DRV_SaveAllParameters", frametype::SaveAllParameters},
    {"DRV_GetROMParameter", frametype::GetROMParameter},
    {"DRV_SetParameter", frametype::SetParameter},
    {"DRV_GetParameter", frametype::GetParameter},
    {"DRV_SetIOOutput", frametype::SetIOOutput},
    {"DRV_SetIOInput", frametype::SetIOInput},
    {"DRV_GetIOInput", frametype::GetIOInput},
    {"DRV_GetIOOutput", frametype::GetIOOutput},
    {"DRV_SetIOAssignMap", frametype::SetIOAssignMap},
    {"DRV_GetIOAssignMap", frametype::GetIOAssignMap},
    {"DRV_IOAssignMapReadROM", frametype::IOAssignMapReadROM},
    {"DRV_ServoEnable", frametype::ServoEnable},
    {"DRV_ServoAlarmReset", frametype::ServoAlarmReset},
    {"DRV_StepAlarmReset", frametype::StepAlarmReset},
    {"DRV_MoveStop", frametype::MoveStop},
    {"DRV_EmergencyStop", frametype::EmergencyStop},
    {"DRV_MoveOriginSingleAxis", frametype::MoveOriginSingleAxis},
    {"DRV_MoveSingleAxisAbsPos", frametype::MoveSingleAxisAbsPos},
    {"DRV_MoveSingleAxisIncPos", frametype::MoveSingleAxisIncPos},
    {"DRV_MoveToLimit", frametype::MoveToLimit},
    {"DRV_MoveVelocity", frametype::MoveVelocity},
    {"DRV_GetAxisStatus", frametype::GetAxisStatus},
    {"DoCmdGetFullStatus", frametype::GetFullStatus},
    {"DRV_SetCommandPos", frametype::SetCommandPos},
    {"DRV_SetActualPos", frametype::SetActualPos},
    {"DRV_ClearPosition", frametype::ClearPosition},
    {"DRV_PosTableReadItem", frametype::PosTableReadItem},
    {"DRV_PosTableWriteItem", frametype::PosTableWriteItem},
    {"DRV_PosTableReadROM", frametype::PosTableReadROM},
    {"DRV_PosTableWriteROM", frametype::PosTableWriteROM},
    {"DRV_PosTableRunItem", frametype::PosTableRunItem},
    {"DoCmdPosTableIsData", frametype::PosTableIsData},
    {"DRV_PosTableRunOneItem", frametype::PosTableRunOneItem},
    {"DoCmdPosTableStepState", frametype::PosTableStepState},
    {"DoCmdPosTableIsDataEx", frametype::PosTableIsDataEx},
};

// With name null the format may hold only the %s for the command and the %02X for the code; with a
// name it needs %s, %s, %02X in that order. snprintf cuts output longer than 511 characters.
std::string Format(const char* format, const std::string& command, const char* name, std::uint8_t code)
{
    char buffer[512];
    if (name)
        std::snprintf(buffer, sizeof buffer, format, command.c_str(), name, code);
    else
        std::snprintf(buffer, sizeof buffer, format, command.c_str(), code);
    return buffer;
}

} // namespace

const char* GetReturnCodeName(std::uint8_t code)
{
    const XCodeEntry* entry = FindCode(code);
    // Unknown codes give an empty string, not null, so the name can always be formatted.
    return entry ? entry->name : "";
}

const char* GetReturnCodeText(std::uint8_t code)
{
    const XCodeEntry* entry = FindCode(code);
    // Null both for unknown codes and for known ones without text; the caller appends an
    // explanation only when it is non-null.
    return entry ? entry->text : nullptr;
}

XCommandErrorBox MakeCommandErrorBox(const std::string& command, std::uint8_t code)
{
    XCommandErrorBox box;
    box.command = command;
    box.code = code;
    box.kind = IsFailedCode(code) ? ErrorBoxKind::Failed : IsRejectedCode(code) ? ErrorBoxKind::Rejected
                                                                                : ErrorBoxKind::Other;
    box.caption = CaptionFor(code);
    const char* name = GetReturnCodeName(code);
    // Failed and rejected codes get the named message plus the explanation on its own indented
    // line; other codes show only the hex value.
    if (IsFailedCode(code) || IsRejectedCode(code)) {
        box.text = IsFailedCode(code)
                       ? Format("The command is failed.\n\n   Command : %s\n\n   Return code : %s [0x%02X]", command,
                                name, code)
                       : Format("The command returned an error.\n\n   Command : %s\n\n   Return code : %s [0x%02X]",
                                command, name, code);
        if (const char* text = GetReturnCodeText(code)) {
            box.text += "\n      ";
            box.text += text;
        }
    } else {
        box.text = Format("The command returned an error.\n\n   Command : %s\n\n   Return code : [0x%02X]", command,
                          nullptr, code);
    }
    // Example: a time-out on a command whose frame type is repeatable gives Retry/Cancel and no
    // warning. The same time-out on a non-repeatable or unlisted command gives only OK and sets
    // mayHaveActed, which appends the warning.
    const bool answerLost = code == DMC_TIMEOUT_ERROR || code == DMC_CRCFAILED_ERROR;
    const bool repeatable = IsRepeatableCommand(command);
    box.buttons = answerLost && repeatable ? ErrorBoxButtons::RetryCancel : ErrorBoxButtons::Ok;
    box.mayHaveActed = answerLost && !repeatable;
    if (box.mayHaveActed)
        box.text += "\n\nThe drive may have carried the command out: check its state before you send it again.";
    return box;
}

bool IsRepeatableCommand(const std::string& command)
{
    // Exact string comparison; a name missing from kCommandFrames is never repeatable, so its box
    // never offers retry.
    for (const XCommandFrame& entry : kCommandFrames)
        if (command == entry.command)
            return IsRepeatable(entry.frameType);
    return false;
}

} // namespace tavo
