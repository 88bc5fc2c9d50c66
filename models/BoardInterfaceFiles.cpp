// Parameter (.fpt) and I/O map (.fit) files. The caller writes and checks the
// "Info" header; these write and read the body and send every loaded value.
#include "models/BoardInterface.h"
#include "models/ProfileFile.h"
#include "models/ProgInterface.h"

#include <algorithm>
#include <string>

namespace tavo {

namespace {

constexpr const char* kParamSection = "Parameter";
constexpr const char* kParamCountKey = "ParamCnt";

std::string PinSection(bool output, unsigned pin)
{
    return (output ? "OUTPUT" : "INPUT") + std::to_string(pin) + "_MAP";
}

void StartProgress(CProgInterface* progress, int upper)
{
    if (!progress)
        return;
    progress->SetBarRange(0, upper);
    progress->SetBarStep(1);
    progress->SetBarPosition(0);
}

void Advance(CProgInterface* progress)
{
    if (progress)
        progress->Advance();
}

} // namespace

bool CBoardInterface::SaveParametersToFile(const std::string& path)
{
    CProfile profile;
    if (!OpenProfileForUpdate(profile, path))
        return false;
    const int count = GetParameterCount();
    profile.SetInt(kParamSection, kParamCountKey, count);
    for (int p = 0; p < count; ++p)
        profile.SetInt(kParamSection, std::to_string(p), GetParameter(static_cast<std::uint32_t>(p)));
    return profile.Save(path);
}

bool CBoardInterface::LoadParametersFromFile(const std::string& path, CProgInterface* progress)
{
    CProfile profile;
    profile.Load(path);
    const int count = GetParameterCount();
    const int inFile = profile.GetInt(kParamSection, kParamCountKey, count);
    StartProgress(progress, std::clamp(inFile, 0, count));
    if (profile.Keys(kParamSection).empty())
        return false;
    for (int p = 0; p < count; ++p) {
        const std::int32_t value = profile.GetInt(kParamSection, std::to_string(p), 0);
        if (!SetParameter(static_cast<std::uint32_t>(p), value))
            return false;
        Advance(progress);
    }
    return true;
}

bool CBoardInterface::SaveIOMapToFile(const std::string& path)
{
    CProfile profile;
    if (!OpenProfileForUpdate(profile, path))
        return false;
    for (int side = 0; side < 2; ++side) {
        const bool output = side == 1;
        const unsigned pins = output ? m_ioInfo.GetOutputPinCount() : m_ioInfo.GetInputPinCount();
        const unsigned fixed = output ? m_ioInfo.GetFixedOutputPinCount() : m_ioInfo.GetFixedInputPinCount();
        for (unsigned pin = 0; pin < pins; ++pin) {
            const std::string section = PinSection(output, pin);
            const IOLogicEntry* record =
                output ? m_ioInfo.GetOutputRecordOfPin(pin) : m_ioInfo.GetInputRecordOfPin(pin);
            if (pin < fixed) {
                if (record)
                    profile.SetInt(section, "Level", static_cast<int>(record->level));
            } else if (record) {
                profile.SetInt(section, "LogicNo", static_cast<int>(record->logicNo));
                profile.SetInt(section, "Level", static_cast<int>(record->level));
            } else {
                profile.SetInt(section, "LogicNo", 0);
            }
        }
    }
    return profile.Save(path);
}

bool CBoardInterface::LoadIOMapFromFile(const std::string& path, CProgInterface* progress)
{
    CProfile profile;
    profile.Load(path);
    m_ioInfo.Clear();
    StartProgress(progress, m_ioInfo.GetInputPinCount() + m_ioInfo.GetOutputPinCount());
    if (profile.Keys(PinSection(false, 0)).empty())
        return false;
    for (int side = 0; side < 2; ++side) {
        const bool output = side == 1;
        const unsigned pins = output ? m_ioInfo.GetOutputPinCount() : m_ioInfo.GetInputPinCount();
        const unsigned fixed = output ? m_ioInfo.GetFixedOutputPinCount() : m_ioInfo.GetFixedInputPinCount();
        for (unsigned pin = 0; pin < pins; ++pin) {
            const std::string section = PinSection(output, pin);
            const auto level = static_cast<std::uint32_t>(profile.GetInt(section, "Level", 0));
            bool ok = false;
            if (pin < fixed) {
                ok = output ? SetOutputPinLevel(pin, level) : SetInputPinLevel(pin, level);
            } else {
                const std::uint32_t logic = static_cast<std::uint32_t>(profile.GetInt(section, "LogicNo", 0)) & 0xFFu;
                ok = output ? AssignOutputLogicLevel(pin, logic, level) : AssignInputLogicLevel(pin, logic, level);
            }
            if (!ok)
                return false;
            Advance(progress);
        }
    }
    return true;
}

} // namespace tavo
