/*
 * Moves one drive's three kinds of settings between the drive and files, and a kind is skipped
 * when its path in XDriveFiles is empty. Saving reads each named kind fresh from the drive and
 * writes its file, reading only refreshes the drive object's caches, and checking parses the
 * files. Restoring checks every file first, writes parameters, then the I/O map, then the position
 * table, and reads them all back to compare. Failures become text naming the path or, when the
 * line is down, the lost line.
 */
#include "models/DriveBackup.h"

#include "models/BoardInterface.h"
#include "models/IOMapFileCheck.h"
#include "models/ModelFileHeader.h"
#include "models/ProgInterface.h"

#include <functional>
#include <optional>
#include <vector>

namespace tavo {

namespace {

// Saves one file through SaveDriveFile with the given writer; on failure the problem is the path,
// a colon and the error text, such as "a.fpt: <error>".
bool SaveKind(CBoardInterface& drive, const std::string& path, const std::function<void(CProfile&)>& body,
              std::string& problem, const XBackupIdentity* backup)
{
    std::string error;
    if (SaveDriveFile(path, drive.GetModelName(), body, &error, backup))
        return true;
    problem = path + ": " + error;
    return false;
}

// Whether the drive's reloaded map holds one pin setting from the file. A fixed pin compares only
// its level. A setting with logic 0 holds when the pin has no record or its logic is 0. Any other
// setting needs the same logic and the same level. Levels compare as zero or nonzero, so 1 and 2
// count alike.
bool PinHolds(const CIOInfo& io, const XPinFileSetting& s)
{
    const IOLogicEntry* record = s.output ? io.GetOutputRecordOfPin(s.pin) : io.GetInputRecordOfPin(s.pin);
    const auto sameLevel = [&] { return record && (record->level != 0) == (s.level != 0); };
    if (s.fixed)
        return sameLevel();
    if (s.logic == 0)
        return record == nullptr || record->logicNo == 0;
    return record && record->logicNo == s.logic && sameLevel();
}

struct XSettingsRead {
    std::vector<std::int32_t> values;
    std::vector<XPinFileSetting> pins;
    std::vector<std::optional<PosTableItem>> items;
};

// Parses the named files in order (parameters, I/O map, position table) and stops at the first one
// that fails, with its path put before the drive's file problem.
bool ReadSettings(CBoardInterface& drive, const XDriveFiles& files, XSettingsRead& read, std::string& problem)
{
    const auto fail = [&](const std::string& path) {
        problem = path + ": " + drive.GetFileProblem();
        return false;
    };
    if (!files.parameters.empty() && !drive.ReadParameterFile(files.parameters, read.values))
        return fail(files.parameters);
    if (!files.ioMap.empty() && !drive.ReadIOMapFile(files.ioMap, read.pins))
        return fail(files.ioMap);
    if (!files.posTable.empty() && !drive.ReadPosTableFile(files.posTable, read.items))
        return fail(files.posTable);
    return true;
}

} // namespace

// While the line is not open, every failure reports the lost line instead of the fallback.
std::string DriveFailureCause(const CBoardInterface& drive, const std::string& fallback)
{
    return drive.IsLineOpen() ? fallback
                              : "the line was lost (the converter was unplugged or the port stopped working)";
}

bool SaveDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem,
                       const XBackupIdentity* backup)
{
    // Fresh from the drive, not what the cache last knew.
    if (!files.parameters.empty()) {
        // Forgetting the cache makes the load below fetch from the drive. The kinds go in order,
        // and the first failure stops the run, leaving any files saved before it in place.
        drive.ForgetCache(DriveCache::Parameters);
        if (!drive.LoadAllParameters()) {
            problem = DriveFailureCause(drive, "the parameters could not be read");
            return false;
        }
        if (!SaveKind(
                drive, files.parameters, [&](CProfile& p) { drive.WriteParametersTo(p); }, problem, backup))
            return false;
    }
    if (!files.ioMap.empty()) {
        drive.ForgetCache(DriveCache::IOMap);
        // When the parameters were loaded just above, the map load is asked for JustRead; without
        // them, it is asked for Refresh.
        const auto levels =
            files.parameters.empty() ? CBoardInterface::LevelParams::Refresh : CBoardInterface::LevelParams::JustRead;
        if (!drive.LoadIOAssignMap(levels)) {
            problem = DriveFailureCause(drive, "the I/O map could not be read");
            return false;
        }
        if (!SaveKind(
                drive, files.ioMap, [&](CProfile& p) { drive.WriteIOMapTo(p); }, problem, backup))
            return false;
    }
    if (!files.posTable.empty()) {
        drive.ForgetCache(DriveCache::PosTable);
        if (!drive.LoadPosTable()) {
            problem = DriveFailureCause(drive, "the position table could not be read");
            return false;
        }
        if (!SaveKind(
                drive, files.posTable, [&](CProfile& p) { drive.WritePosTableTo(p); }, problem, backup))
            return false;
    }
    return true;
}

bool ReadDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem)
{
    if (!files.parameters.empty()) {
        drive.ForgetCache(DriveCache::Parameters);
        if (!drive.LoadAllParameters()) {
            problem = DriveFailureCause(drive, "the parameters could not be read");
            return false;
        }
    }
    if (!files.ioMap.empty()) {
        drive.ForgetCache(DriveCache::IOMap);
        const auto levels =
            files.parameters.empty() ? CBoardInterface::LevelParams::Refresh : CBoardInterface::LevelParams::JustRead;
        if (!drive.LoadIOAssignMap(levels)) {
            problem = DriveFailureCause(drive, "the I/O map could not be read");
            return false;
        }
    }
    if (!files.posTable.empty()) {
        drive.ForgetCache(DriveCache::PosTable);
        if (!drive.LoadPosTable()) {
            problem = DriveFailureCause(drive, "the position table could not be read");
            return false;
        }
    }
    return true;
}

bool CheckDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem)
{
    XSettingsRead read;
    return ReadSettings(drive, files, read, problem);
}

XCheckedWriteReport RestoreDriveSettings(CBoardInterface& drive, const XDriveFiles& files, CProgInterface* progress,
                                         XRestoreParts* parts)
{
    // `done` refers to the caller's parts or to a local one, and it is reset to Untouched so it
    // reports only this run.
    XRestoreParts local;
    XRestoreParts& done = parts ? *parts : local;
    done = {};
    XCheckedWriteReport report;
    XSettingsRead read;
    std::string problem;
    // All files are parsed before anything is sent, so an unsound file ends the restore with its
    // problem and every part still Untouched.
    if (!ReadSettings(drive, files, read, problem)) {
        report.failures.push_back(problem);
        return report;
    }
    // Besides answering, `cancelled` records the cancel in the report through the assignment
    // inside its condition. `failed` appends a cause and returns a copy of the report so far.
    const auto cancelled = [&] { return progress && progress->IsCancelled() && (report.cancelled = true); };
    const auto failed = [&](const std::string& what) {
        report.failures.push_back(DriveFailureCause(drive, what));
        return report;
    };

    // Parameter numbers are positions in the file's value list: the third value goes to parameter
    // 2. The progress bar counts these writes.
    std::vector<XParamWrite> writes;
    for (std::size_t p = 0; p < read.values.size(); ++p)
        writes.push_back({static_cast<std::uint32_t>(p), read.values[p]});
    if (progress) {
        progress->SetBarRange(0, static_cast<int>(writes.size()));
        progress->SetBarStep(1);
        progress->SetBarPosition(0);
    }
    for (const XParamWrite& w : writes) {
        if (cancelled())
            return report;
        // A write whose answer was lost may still have changed the drive.
        done.parameters = PartState::Partly;
        if (!drive.SetParameter(w.param, w.value))
            return failed("parameter " + std::to_string(w.param) + " = " + std::to_string(w.value) +
                          " was not written");
        if (progress)
            progress->Advance();
    }
    // When the file holds no values, the parameters stay Untouched rather than Written.
    if (!writes.empty())
        done.parameters = PartState::Written;
    // The fixed pins keep their logics: the map must be known before their levels are set.
    if (!files.ioMap.empty() && !cancelled() && !drive.LoadIOAssignMap())
        return failed("the I/O map could not be read");
    if (!files.ioMap.empty() && !cancelled()) {
        // A load that fails after its first pin has changed the drive.
        done.ioMap = PartState::Partly;
        if (!drive.LoadIOMapFromFile(files.ioMap, progress))
            return failed(files.ioMap + ": " + drive.GetFileProblem());
        done.ioMap = PartState::Written;
    }
    if (!files.posTable.empty() && !cancelled()) {
        done.posTable = PartState::Partly;
        if (!drive.LoadPosTableFromFile(files.posTable, progress))
            return failed(files.posTable + ": " + drive.GetFileProblem());
        done.posTable = PartState::Written;
    }
    // A cancelled restore returns before any read-back, and its parts show how far it got.
    if (report.cancelled)
        return report;

    // Everything written is read back: a drive may answer success and keep
    // its old value.
    CheckParametersHeld(drive, writes, report);
    if (!files.ioMap.empty()) {
        // Forgetting the cache makes the map reload from the drive instead of being taken from the
        // cache.
        drive.ForgetCache(DriveCache::IOMap);
        if (!drive.LoadIOAssignMap()) {
            report.failures.push_back(DriveFailureCause(drive, "the I/O map could not be read back"));
        } else {
            for (const XPinFileSetting& s : read.pins)
                if (!PinHolds(drive.GetIOInfo(), s))
                    report.failures.push_back(std::string(s.output ? "output" : "input") + " pin " +
                                              std::to_string(s.pin) + " does not hold what was written");
        }
    }
    if (!files.posTable.empty()) {
        drive.ForgetCache(DriveCache::PosTable);
        if (!drive.LoadPosTable()) {
            report.failures.push_back(DriveFailureCause(drive, "the position table could not be read back"));
        } else {
            for (std::uint32_t item = 0; item < read.items.size(); ++item) {
                // An item the file left empty must read back as an erased item. Items are compared
                // byte for byte, and an item the drive does not return counts as a mismatch.
                const PosTableItem wanted = read.items[item].value_or(PosTableItem::Erased());
                const PosTableItem* held = drive.GetPosTableItem(item);
                if (!held || held->ToBytes() != wanted.ToBytes())
                    report.failures.push_back("position table item " + std::to_string(item) +
                                              " does not hold what was written");
            }
        }
    }
    return report;
}

} // namespace tavo
