/*
 * Implements the STEP-family drive. Parameter and pin-level writes go through the base class's
 * linked versions with this family's link flags. Motor info and alarm reset run through RunCommand
 * with logging, while the current, version and motor-database calls return only whether the code
 * was 0. The version kind is read quietly and then parsed by ParseSTEPVersionKind.
 */
#include "models/BoardStepKind.h"

#include "protocol/DriveNumbers.h"

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace tavo {

namespace {
constexpr CBoardInterface::XLevelLinks kStepLinks{false, false, true};
} // namespace

bool CBoardStepKind::SetParameter(std::uint32_t param, std::int32_t value)
{
    return SetParameterLinked(param, value, kStepLinks);
}

bool CBoardStepKind::SetInputPinLevel(std::uint32_t pin, std::uint32_t level)
{
    return SetInputPinLevelLinked(pin, level, kStepLinks);
}

bool CBoardStepKind::SetOutputPinLevel(std::uint32_t pin, std::uint32_t level)
{
    return SetOutputPinLevelLinked(pin, level, kStepLinks);
}

const char* CBoardStepKind::GetParameterValueText(std::uint32_t param, std::int32_t value)
{
    return FindParameterValueText(GetModelCode(), param, value);
}

bool CBoardStepKind::GetMotorInfo(std::uint8_t& motorNo, char* text, std::uint32_t textSize)
{
    std::uint8_t number = 0;
    // The text buffer is filled by the call. motorNo is changed only when the command succeeds.
    const bool ok = RunCommand(
        "DoCmdGetMotorInfo", [&] { return m_comm.DoCmdGetMotorInfo(m_slave, number, text, textSize); },
        [&](std::uint8_t code) { Log("DoCmdGetMotorInfo(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
    if (ok)
        motorNo = number;
    return ok;
}

bool CBoardStepKind::IsAlarmResetOn() const
{
    return (GetAxisStatus() & kAxisAlarmReset) != 0;
}

bool CBoardStepKind::StepAlarmReset(bool flag)
{
    return RunCommand(
        "DRV_StepAlarmReset", [&] { return m_comm.DRV_StepAlarmReset(m_slave, flag ? 1 : 0); },
        [&](std::uint8_t code) {
            Log("DRV_StepAlarmReset(%d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, flag ? 1 : 0, code);
        });
}

bool CBoardStepKind::STEPGetCurrent(std::uint8_t selector, std::uint16_t& value)
{
    return m_comm.DoCmdSTEPGetCurrent(m_slave, selector, value) == 0;
}

bool CBoardStepKind::STEPSetCurrent(std::uint16_t value)
{
    return m_comm.DoCmdSTEPSetCurrent(m_slave, value) == 0;
}

bool CBoardStepKind::STEPVersion(char* text, std::uint32_t size)
{
    return m_comm.DoCmdSTEPVersion(m_slave, text, size) == 0;
}

bool CBoardStepKind::GetSTEPVersionKind(int& kind)
{
    char text[kVersionBufferSize] = {};
    if (!RunQuiet("DoCmdSTEPVersion", [&] { return m_comm.DoCmdSTEPVersion(m_slave, text, sizeof text); }))
        return false;
    // Forces a terminator in case the drive's text fills the whole buffer.
    text[sizeof text - 1] = '\0';
    return ParseSTEPVersionKind(text, kind);
}

bool CBoardStepKind::STEPGetMotorDB(std::uint8_t* block)
{
    return m_comm.DoCmdSTEPGetMotorDB(m_slave, block) == 0;
}

bool CBoardStepKind::STEPSetMotorDB(std::uint8_t selector)
{
    return m_comm.DoCmdSTEPSetMotorDB(m_slave, selector) == 0;
}

// Splits on space, tab, CR, LF, dot and slash, and runs of separators give no empty tokens. It
// needs at least six tokens; the first three are compared without case, and the fifth must be
// exactly "0" or "1". For example, "Tavo-STEP Bipolar Version 2 1 A" gives kind 1. A dotted
// version such as "2.0" splits into two tokens and moves the kind to a different position.
bool ParseSTEPVersionKind(const char* text, int& kind)
{
    std::vector<std::string> tokens;
    std::string token;
    for (const char* p = text; *p; ++p) {
        if (std::strchr(" \t\n\r./", *p)) {
            if (!token.empty())
                tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += *p;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    if (tokens.size() < 6)
        return false;
    if (strcasecmp(tokens[0].c_str(), "Tavo-STEP") != 0 ||
        strcasecmp(tokens[1].c_str(), "Bipolar") != 0 || strcasecmp(tokens[2].c_str(), "Version") != 0)
        return false;
    if (tokens[4] == "0")
        kind = 0;
    else if (tokens[4] == "1")
        kind = 1;
    else
        return false;
    return true;
}

} // namespace tavo
