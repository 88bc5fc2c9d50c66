// Parameter (.fpt) and I/O map (.fit) files. The caller writes and checks the
// "Info" header; these write and read the body and send every loaded value.
#include "models/BoardInterface.h"
#include "models/DriveFileRead.h"
#include "models/IOMapFileCheck.h"
#include "models/ParamFileCheck.h"
#include "models/ProfileFile.h"
#include "models/ProgInterface.h"

#include <string>

namespace tavo {

namespace {

// Each parameter p is stored under this section with its decimal index as the key, for example "0"
// or "12", next to the count key.
constexpr const char* kParamSection = "Parameter";
constexpr const char* kParamCountKey = "ParamCnt";

// Both progress helpers accept a null pointer, so callers without a bar can pass nullptr.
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

// The count is written first, then one integer per parameter taken from the cache through
// GetParameter, so an index beyond the cache is written as 0.
void CBoardInterface::WriteParametersTo(CProfile& profile) const
{
    const int count = GetParameterCount();
    profile.SetInt(kParamSection, kParamCountKey, count);
    for (int p = 0; p < count; ++p)
        profile.SetInt(kParamSection, std::to_string(p), GetParameter(static_cast<std::uint32_t>(p)));
}

// OpenProfileForUpdate must succeed first so that the header the caller already wrote is kept.
// RefreshEndMark runs after the body is written and before Save.
bool CBoardInterface::SaveParametersToFile(const std::string& path)
{
    CProfile profile;
    if (!OpenProfileForUpdate(profile, path))
        return false;
    WriteParametersTo(profile);
    RefreshEndMark(profile);
    return profile.Save(path);
}

// The whole file is checked before anything is sent, so a bad line or a cut file stops the load
// with the drive untouched. Values are then sent in order from index 0. The first send that fails
// stops the load, and the values sent before it stay on the drive.
bool CBoardInterface::LoadParametersFromFile(const std::string& path, CProgInterface* progress)
{
    m_fileProblem.clear();
    std::string text;
    if (!ReadFileFrame(path, text))
        return false;
    std::vector<XParamFileValue> values;
    if (auto problem = CheckParameterFile(text, m_params, GetParameterCount(), values)) {
        m_fileProblem = problem->Describe();
        return false;
    }
    if (IsFileCut())
        return false;
    // A file of a firmware with fewer parameters leaves the others as they are.
    StartProgress(progress, static_cast<int>(values.size()));
    for (std::size_t p = 0; p < values.size(); ++p) {
        // A value equal to a known cache entry is not resent (see WriteParameter), but it still
        // counts as success and advances the progress bar.
        if (!SetParameter(static_cast<std::uint32_t>(p), values[p].value)) {
            m_fileProblem = XFileProblem{values[p].line, "parameter " + std::to_string(p) + " = " +
                                                             std::to_string(values[p].value) + " was not set"}
                                .Describe();
            return false;
        }
        Advance(progress);
    }
    return true;
}

// Side 0 is the inputs and side 1 the outputs. A fixed pin (index below the fixed count) stores
// only its Level, or nothing when it has no record. A free pin stores LogicNo and Level, or
// LogicNo 0 alone when no record is assigned.
void CBoardInterface::WriteIOMapTo(CProfile& profile) const
{
    for (int side = 0; side < 2; ++side) {
        const bool output = side == 1;
        const unsigned pins = output ? m_ioInfo.GetOutputPinCount() : m_ioInfo.GetInputPinCount();
        const unsigned fixed = output ? m_ioInfo.GetFixedOutputPinCount() : m_ioInfo.GetFixedInputPinCount();
        for (unsigned pin = 0; pin < pins; ++pin) {
            const std::string section = PinFileSection(output, pin);
            const IOLogicEntry* record =
                output ? m_ioInfo.GetOutputRecordOfPin(pin) : m_ioInfo.GetInputRecordOfPin(pin);
            if (pin < fixed) {
                if (record)
                    profile.SetString(section, "Level", std::to_string(record->level));
            } else if (record) {
                profile.SetInt(section, "LogicNo", static_cast<int>(record->logicNo));
                profile.SetString(section, "Level", std::to_string(record->level));
            } else {
                profile.SetInt(section, "LogicNo", 0);
            }
        }
    }
}

bool CBoardInterface::SaveIOMapToFile(const std::string& path)
{
    CProfile profile;
    if (!OpenProfileForUpdate(profile, path))
        return false;
    WriteIOMapTo(profile);
    RefreshEndMark(profile);
    return profile.Save(path);
}

// m_ioInfo.Clear runs only after CheckIOMapFile, which is given m_ioInfo, has accepted the file
// and the cut check has passed.
bool CBoardInterface::LoadIOMapFromFile(const std::string& path, CProgInterface* progress)
{
    m_fileProblem.clear();
    std::string text;
    if (!ReadFileFrame(path, text))
        return false;
    std::vector<XPinFileSetting> pins;
    if (auto problem = CheckIOMapFile(text, m_ioInfo, pins)) {
        m_fileProblem = problem->Describe();
        return false;
    }
    if (IsFileCut())
        return false;
    m_ioInfo.Clear();
    // The bar range is the total pin count, but the loop advances once per setting in the file, so
    // the bar need not reach its end.
    StartProgress(progress, m_ioInfo.GetInputPinCount() + m_ioInfo.GetOutputPinCount());
    for (const XPinFileSetting& s : pins) {
        bool ok = false;
        // A fixed pin only gets a level. Any other pin gets its logic and level together through
        // AssignLogic, which posts no notification.
        if (s.fixed)
            ok = s.output ? SetOutputPinLevel(s.pin, s.level) : SetInputPinLevel(s.pin, s.level);
        else
            ok = s.output ? AssignOutputLogicLevel(s.pin, s.logic, s.level)
                          : AssignInputLogicLevel(s.pin, s.logic, s.level);
        if (!ok) {
            m_fileProblem = XFileProblem{s.line, std::string(s.output ? "output" : "input") + " pin " +
                                                     std::to_string(s.pin) + " was not set"}
                                .Describe();
            return false;
        }
        Advance(progress);
    }
    return true;
}

} // namespace tavo
