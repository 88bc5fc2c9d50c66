#include "master/CommPort.h"

namespace tavo {

bool CCommPort::GetBoardInfo(std::uint8_t slave, XBoardInfo& info)
{
    char text[kInfoTextBufferSize] = {};
    std::uint8_t model = 0;
    if (DoCmdGetBoardInfo(slave, model, text, sizeof text) != 0)
        return false;
    info.modelNo = model;
    info.text = text;
    return ParseFirmwareVersion(info.text, info.fwMajor, info.fwMinor, info.fwBuild);
}

bool CCommPort::CheckFirmwareType(std::uint8_t slave, std::uint8_t expectedType)
{
    // A drive that does not know the command is taken as supported.
    std::uint8_t type = 0;
    if (DoCmdGetFirmwareType(slave, type) != 0)
        return true;
    return type == expectedType;
}

} // namespace tavo
