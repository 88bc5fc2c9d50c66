/*
 * Implements the servo-family drive. Parameter and pin-level writes pass to the base class's
 * linked versions with this family's link flags. Value text treats choice 0 of the SERVO
 * resolution as the drive's own base resolution. Servo enable and alarm reset go through
 * RunCommand, which sends the command and logs its result code.
 */
#include "models/BoardServoKind.h"

#include "protocol/DriveNumbers.h"

#include <cstdio>

namespace tavo {

namespace {
// The same three flags as the step family's link flags, each set the other way.
constexpr CBoardInterface::XLevelLinks kServoLinks{true, true, false};
} // namespace

bool CBoardServoKind::SetParameter(std::uint32_t param, std::int32_t value)
{
    return SetParameterLinked(param, value, kServoLinks);
}

bool CBoardServoKind::SetInputPinLevel(std::uint32_t pin, std::uint32_t level)
{
    return SetInputPinLevelLinked(pin, level, kServoLinks);
}

bool CBoardServoKind::SetOutputPinLevel(std::uint32_t pin, std::uint32_t level)
{
    return SetOutputPinLevelLinked(pin, level, kServoLinks);
}

const char* CBoardServoKind::GetParameterValueText(std::uint32_t param, std::int32_t value)
{
    // Choice 0 of the SERVO resolution is whatever the drive was built with.
    if (GetKind() == DriveKind::Servo && param == param::Resolution && value == 0)
        return GetBaseResolutionText();
    return FindParameterValueText(GetModelCode(), param, value);
}

// The text lives in m_valueText and is overwritten by each call. Any nonzero answer code gives
// "500".
const char* CBoardServoKind::GetBaseResolutionText()
{
    std::uint16_t resolution = 0;
    if (m_comm.DoCmdGetBaseResolution(m_slave, resolution) == 0)
        std::snprintf(m_valueText, sizeof m_valueText, "%u", unsigned{resolution});
    else
        std::snprintf(m_valueText, sizeof m_valueText, "500");
    return m_valueText;
}

bool CBoardServoKind::IsServoOn() const
{
    return (GetAxisStatus() & kAxisServoOn) != 0;
}

bool CBoardServoKind::ServoEnable(bool on)
{
    return RunCommand(
        "DRV_ServoEnable", [&] { return m_comm.DRV_ServoEnable(m_slave, on ? 1 : 0); },
        [&](std::uint8_t code) {
            Log("DRV_ServoEnable(%d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, on ? 1 : 0, code);
        });
}

bool CBoardServoKind::ServoAlarmReset()
{
    return RunCommand(
        "DRV_ServoAlarmReset", [&] { return m_comm.DRV_ServoAlarmReset(m_slave); },
        [&](std::uint8_t code) { Log("DRV_ServoAlarmReset(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
}

} // namespace tavo
