// Whole-file checks for a caller that must know every file is sound before
// it sends anything to any drive.
#include "models/BoardInterface.h"
#include "models/DriveFileRead.h"
#include "models/IOMapFileCheck.h"
#include "models/ParamFileCheck.h"
#include "models/PosTableFileCheck.h"

namespace tavo {

namespace {

// Shared read step of the three Read*File methods. It clears the caller's problem and warning
// strings, then reads the file through ReadDriveFileFor with the drive's model name. On success it
// hands back the text, any warning and the cut marker, which the body checks and IsFileCut use
// next.
bool ReadForDrive(const std::string& path, const char* modelName, std::string& text, std::string& problem,
                  std::string& warning, std::optional<XFileProblem>& cut)
{
    problem.clear();
    warning.clear();
    XDriveFileText file;
    // On failure only problem is set, while text and cut keep their old values, so the caller must
    // stop when this returns false.
    if (auto p = ReadDriveFileFor(path, modelName, file)) {
        problem = p->Describe();
        return false;
    }
    warning = file.Warning(path);
    cut = file.cut;
    text = std::move(file.text);
    return true;
}

} // namespace

// Read step of the Load* methods. Unlike ReadForDrive it passes no model name and writes the
// warning and cut marker straight into the member state. The Load methods clear m_fileProblem
// themselves before they call this.
bool CBoardInterface::ReadFileFrame(const std::string& path, std::string& text)
{
    m_fileWarning.clear();
    XDriveFileText file;
    if (auto problem = ReadDriveFileFrame(path, file)) {
        m_fileProblem = problem->Describe();
        return false;
    }
    m_fileWarning = file.Warning(path);
    m_fileCut = file.cut;
    text = std::move(file.text);
    return true;
}

// Turns a cut file into a failure whose problem is the cut's description. Callers run it after the
// body check, so a problem found in the body takes precedence over the cut.
bool CBoardInterface::IsFileCut()
{
    if (!m_fileCut)
        return false;
    m_fileProblem = m_fileCut->Describe();
    return true;
}

bool CBoardInterface::ReadParameterFile(const std::string& path, std::vector<std::int32_t>& values)
{
    std::string text;
    if (!ReadForDrive(path, GetModelName(), text, m_fileProblem, m_fileWarning, m_fileCut))
        return false;
    std::vector<XParamFileValue> read;
    // Values are copied out only after every check has passed, so the caller's vector is untouched
    // on any false return.
    if (auto problem = CheckParameterFile(text, m_params, GetParameterCount(), read)) {
        m_fileProblem = problem->Describe();
        return false;
    }
    if (IsFileCut())
        return false;
    values.clear();
    for (const XParamFileValue& v : read)
        values.push_back(v.value);
    return true;
}

bool CBoardInterface::ReadIOMapFile(const std::string& path, std::vector<XPinFileSetting>& pins)
{
    std::string text;
    if (!ReadForDrive(path, GetModelName(), text, m_fileProblem, m_fileWarning, m_fileCut))
        return false;
    if (auto problem = CheckIOMapFile(text, m_ioInfo, pins)) {
        m_fileProblem = problem->Describe();
        return false;
    }
    return !IsFileCut();
}

bool CBoardInterface::ReadPosTableFile(const std::string& path, std::vector<std::optional<PosTableItem>>& items)
{
    // A drive with zero table items is refused before the file is read, so m_fileWarning and
    // m_fileCut keep whatever an earlier read left in them.
    if (GetPosTableCount() == 0) {
        m_fileProblem = "this drive has no position table";
        return false;
    }
    std::string text;
    if (!ReadForDrive(path, GetModelName(), text, m_fileProblem, m_fileWarning, m_fileCut))
        return false;
    if (auto problem = CheckPosTableFile(text, GetPosTableCount(), items)) {
        m_fileProblem = problem->Describe();
        return false;
    }
    return !IsFileCut();
}

} // namespace tavo
