#include "protocol/ReturnCodes.h"

#include <cstdio>

namespace tavo {

namespace {

struct XCodeEntry {
    std::uint8_t code;
    const char* name;
    const char* text;
};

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
    return InRange(code, 0x01, 0x03) || InRange(code, 0x05, 0x08);
}

// The drive (or the position table rules) rejected the command.
bool IsRejectedCode(std::uint8_t code)
{
    return code == DMM_POSTABLE_ERROR || InRange(code, 0x80, 0x82) || InRange(code, 0x85, 0x89) ||
           code == DMP_PACKETCRCERROR;
}

const char* CaptionFor(std::uint8_t code)
{
    if (InRange(code, 0x01, 0x03) || InRange(code, 0x05, 0x08) || InRange(code, 0x80, 0x82) ||
        code == DMP_PACKETCRCERROR)
        return "Communication Error";
    if (code == DMM_POSTABLE_ERROR)
        return "Command Execution Failure";
    if (InRange(code, 0x85, 0x89))
        return "Wrong Command";
    return "Unknown Error";
}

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
    return entry ? entry->name : "";
}

const char* GetReturnCodeText(std::uint8_t code)
{
    const XCodeEntry* entry = FindCode(code);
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
    box.buttons = (code == DMC_TIMEOUT_ERROR || code == DMC_CRCFAILED_ERROR) ? ErrorBoxButtons::RetryCancel
                                                                             : ErrorBoxButtons::Ok;
    return box;
}

} // namespace tavo
