#include "master/LineBackup.h"

#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"
#include "models/ProgInterface.h"
#include "platform/Profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace tavo {

namespace {

constexpr const char* kLineSection = "Line";
constexpr const char* kDrivesKey = "Drives";

std::string DriveSection(std::uint8_t slave)
{
    return "Drive" + std::to_string(slave);
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string FileStem(std::uint8_t slave)
{
    char stem[16];
    std::snprintf(stem, sizeof stem, "slave%02u", static_cast<unsigned>(slave));
    return stem;
}

std::string FirmwareText(const CBoardInterface& drive)
{
    const XFirmwareVersion& v = drive.GetFirmwareVersion();
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

// An index names files beside it, never a path elsewhere.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool SameModel(const std::string& a, const std::string& b)
{
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

void StartBar(CProgInterface* progress, int upper)
{
    if (!progress)
        return;
    progress->SetBarRange(0, upper);
    progress->SetBarStep(1);
    progress->SetBarPosition(0);
}

} // namespace

bool BackupLine(CCommPort& port, const std::string& dir, CProgInterface* progress, std::string& problem,
                std::vector<XBackupDrive>* saved)
{
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        problem = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    CProfile index;
    std::string slaves;
    std::vector<XBackupDrive> drives;
    StartBar(progress, port.GetDriveCount());
    for (unsigned s = 0; s < CCommPort::kMaxDrives; ++s) {
        CBoardInterface* drive = port.GetDrive(static_cast<std::uint8_t>(s));
        if (!drive)
            continue;
        XBackupDrive entry;
        entry.slave = static_cast<std::uint8_t>(s);
        entry.model = drive->GetModelName();
        entry.firmware = FirmwareText(*drive);
        const std::string stem = FileStem(entry.slave);
        const std::string section = DriveSection(entry.slave);
        index.SetInt(section, "Slave", s);
        index.SetString(section, "Model", entry.model);
        index.SetInt(section, "ModelCode", drive->GetModelCode());
        index.SetString(section, "Firmware", entry.firmware);
        index.SetString(section, "Parameters", stem + ".fpt");
        index.SetString(section, "IOMap", stem + ".fit");
        entry.files.parameters = JoinPath(dir, stem + ".fpt");
        entry.files.ioMap = JoinPath(dir, stem + ".fit");
        if (drive->GetPosTableCount() > 0) {
            index.SetString(section, "PosTable", stem + ".txt");
            entry.files.posTable = JoinPath(dir, stem + ".txt");
        }
        if (progress)
            progress->SetText("Slave " + std::to_string(s));
        std::string why;
        if (!SaveDriveSettings(*drive, entry.files, why)) {
            problem = "slave " + std::to_string(s) + ": " + why;
            return false;
        }
        slaves += (slaves.empty() ? "" : ",") + std::to_string(s);
        drives.push_back(std::move(entry));
        if (progress)
            progress->Advance();
    }
    if (drives.empty()) {
        problem = "no drive on the line";
        return false;
    }
    index.SetString(kLineSection, kDrivesKey, slaves);
    index.SetInt(kLineSection, "Port", port.GetPortNo());
    const std::string indexPath = JoinPath(dir, kBackupIndexName);
    if (!index.Save(indexPath)) {
        problem = indexPath + ": " + index.LastError();
        return false;
    }
    if (saved)
        *saved = std::move(drives);
    return true;
}

bool ReadLineBackup(const std::string& dir, std::vector<XBackupDrive>& drives, std::string& problem)
{
    drives.clear();
    const std::string indexPath = JoinPath(dir, kBackupIndexName);
    CProfile index;
    if (!index.Load(indexPath) || !index.HasKey(kLineSection, kDrivesKey)) {
        problem = indexPath + ": no backup index";
        return false;
    }
    std::string list = index.GetString(kLineSection, kDrivesKey, "");
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        start = comma + 1;
        char* end = nullptr;
        const unsigned long slave = std::strtoul(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || slave >= CCommPort::kMaxDrives) {
            problem = indexPath + ": '" + item + "' is no slave number";
            return false;
        }
        const std::string section = DriveSection(static_cast<std::uint8_t>(slave));
        XBackupDrive entry;
        entry.slave = static_cast<std::uint8_t>(slave);
        entry.model = index.GetString(section, "Model", "");
        entry.firmware = index.GetString(section, "Firmware", "");
        const std::string params = index.GetString(section, "Parameters", "");
        const std::string ioMap = index.GetString(section, "IOMap", "");
        const std::string table = index.GetString(section, "PosTable", "");
        for (const std::string* name : {&params, &ioMap, &table})
            if (!name->empty() && !IsPlainName(*name)) {
                problem = indexPath + ": '" + *name + "' is not a file of this folder";
                return false;
            }
        if (entry.model.empty() || params.empty()) {
            problem = indexPath + ": section " + section + " names no model or parameter file";
            return false;
        }
        entry.files.parameters = JoinPath(dir, params);
        entry.files.ioMap = ioMap.empty() ? std::string() : JoinPath(dir, ioMap);
        entry.files.posTable = table.empty() ? std::string() : JoinPath(dir, table);
        drives.push_back(std::move(entry));
    }
    return true;
}

void PlanLineRestore(CCommPort& port, std::vector<XBackupDrive>& drives)
{
    for (XBackupDrive& entry : drives) {
        entry.problem.clear();
        CBoardInterface* drive = port.GetDrive(entry.slave);
        if (!drive) {
            entry.verdict = RestoreVerdict::NoDrive;
            entry.problem = "no drive on slave " + std::to_string(entry.slave);
            continue;
        }
        const std::string model = drive->GetModelName();
        entry.verdict = RestoreVerdict::ModelMismatch;
        if (!SameModel(entry.model, model)) {
            entry.problem = "the backup is of a " + entry.model + ", slave " + std::to_string(entry.slave) +
                            " is a " + model;
            continue;
        }
        bool mismatch = false;
        for (const std::string* path : {&entry.files.parameters, &entry.files.ioMap, &entry.files.posTable}) {
            if (path->empty())
                continue;
            const std::string named = ReadModelHeader(*path);
            if (!named.empty() && !SameModel(named, model)) {
                entry.problem = *path + " is for a " + named + ", slave " + std::to_string(entry.slave) + " is a " +
                                model;
                mismatch = true;
                break;
            }
        }
        if (mismatch)
            continue;
        if (!entry.files.posTable.empty() && drive->GetPosTableCount() == 0) {
            entry.problem = "slave " + std::to_string(entry.slave) + " has no position table";
            continue;
        }
        entry.verdict = RestoreVerdict::DamagedFile;
        if (!CheckDriveSettings(*drive, entry.files, entry.problem))
            continue;
        entry.verdict = RestoreVerdict::Ready;
    }
}

std::vector<XRestoreOutcome> RunLineRestore(CCommPort& port, const std::vector<XBackupDrive>& drives, bool saveToRom,
                                            CProgInterface* progress)
{
    std::vector<XRestoreOutcome> outcomes;
    for (const XBackupDrive& entry : drives) {
        if (entry.verdict != RestoreVerdict::Ready)
            continue;
        XRestoreOutcome outcome;
        outcome.slave = entry.slave;
        CBoardInterface* drive = port.GetDrive(entry.slave);
        if (!drive) {
            outcome.report.failures.push_back("no drive on slave " + std::to_string(entry.slave));
            outcomes.push_back(std::move(outcome));
            continue;
        }
        if (progress)
            progress->SetText("Slave " + std::to_string(entry.slave));
        outcome.report = RestoreDriveSettings(*drive, entry.files, progress);
        if (outcome.report.cancelled) {
            outcomes.push_back(std::move(outcome));
            break;
        }
        if (saveToRom && outcome.report.Ok()) {
            outcome.savedToRom = drive->SaveAllParameters() &&
                                 (entry.files.posTable.empty() || drive->PosTableWriteROM());
            if (!outcome.savedToRom)
                outcome.report.failures.push_back("saving to ROM failed");
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

} // namespace tavo
