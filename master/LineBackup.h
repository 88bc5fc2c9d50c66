#pragma once
#include "models/CheckedWrite.h"
#include "models/DriveBackup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

class CCommPort;
class CProgInterface;

// A backup of a whole line is one folder: per drive one file per kind, in the
// formats the program writes anyway, and an index naming slave, model and
// firmware of each. The folder is written under a temporary name and takes
// its name only when whole; the index and every file carry the backup's id
// and time, so that files of two backups are never restored together.
inline constexpr const char* kBackupIndexName = "index.ini";

enum class RestoreVerdict { Ready, NoDrive, ModelMismatch, DamagedFile };

// One drive of a backup and where it would go.
struct XBackupDrive {
    std::uint8_t slave = 0;
    std::string model;
    std::string firmware;
    XDriveFiles files; // full paths
    RestoreVerdict verdict = RestoreVerdict::Ready;
    std::string problem;
};

// Saves every drive of the port into a new folder that then replaces `dir`
// (an older backup there goes; a folder holding anything else is refused).
// False with `problem` at the first drive that could not be read or saved;
// `dir` is then as it was.
bool BackupLine(CCommPort& port, const std::string& dir, CProgInterface* progress, std::string& problem,
                std::vector<XBackupDrive>* saved = nullptr);

// The slaves named in the index of the backup in `dir`; false when there is
// no readable index.
bool ReadBackupSlaves(const std::string& dir, std::vector<std::uint8_t>& slaves);

// Reads the index of a backup and checks that every file it names is there,
// sound and of this backup; false with `problem` when the index is missing
// or unsound or the folder is partial or mixed. `warning` is set for a backup
// written before files carried its id (their belonging cannot be checked).
bool ReadLineBackup(const std::string& dir, std::vector<XBackupDrive>& drives, std::string& problem,
                    std::string* warning = nullptr);

// Judges each drive of the backup against the line: its slave must hold a
// drive of the same model and every file must be sound. Sends nothing but
// what identifies the drives.
void PlanLineRestore(CCommPort& port, std::vector<XBackupDrive>& drives);

struct XRestoreOutcome {
    std::uint8_t slave = 0;
    XCheckedWriteReport report;
    XRestoreParts parts;
    bool savedToRom = false;
};

// For a restore that did not end well: per drive of the backup what was
// written whole, in part, and not at all, one line each ("slave 1: written:
// parameters; partly written: I/O map; not written: position table").
std::vector<std::string> DescribeRestoreProgress(const std::vector<XBackupDrive>& drives,
                                                 const std::vector<XRestoreOutcome>& outcomes);

// Restores the drives judged Ready, each checked by reading back; with
// `saveToRom` a drive whose restore was sound is then stored to ROM.
std::vector<XRestoreOutcome> RunLineRestore(CCommPort& port, const std::vector<XBackupDrive>& drives,
                                            bool saveToRom, CProgInterface* progress);

} // namespace tavo
