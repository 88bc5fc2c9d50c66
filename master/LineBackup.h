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
// firmware of each. The index is written last, so a folder with an index
// holds every file it names.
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

// Saves every drive of the port into `dir` (created when missing). False
// with `problem` at the first drive that could not be read or saved.
bool BackupLine(CCommPort& port, const std::string& dir, CProgInterface* progress, std::string& problem,
                std::vector<XBackupDrive>* saved = nullptr);

// Reads the index of a backup; false with `problem` when it is missing or
// unsound.
bool ReadLineBackup(const std::string& dir, std::vector<XBackupDrive>& drives, std::string& problem);

// Judges each drive of the backup against the line: its slave must hold a
// drive of the same model and every file must be sound. Sends nothing but
// what identifies the drives.
void PlanLineRestore(CCommPort& port, std::vector<XBackupDrive>& drives);

struct XRestoreOutcome {
    std::uint8_t slave = 0;
    XCheckedWriteReport report;
    bool savedToRom = false;
};

// Restores the drives judged Ready, each checked by reading back; with
// `saveToRom` a drive whose restore was sound is then stored to ROM.
std::vector<XRestoreOutcome> RunLineRestore(CCommPort& port, const std::vector<XBackupDrive>& drives,
                                            bool saveToRom, CProgInterface* progress);

} // namespace tavo
