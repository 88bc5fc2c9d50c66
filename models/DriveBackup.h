#pragma once
#include "models/CheckedWrite.h"
#include "models/ModelFileHeader.h"

#include <string>

namespace tavo {

class CBoardInterface;
class CProgInterface;

// The files that hold one drive's settings; an empty path is a kind the
// drive does not have.
struct XDriveFiles {
    std::string parameters; // .fpt
    std::string ioMap;      // .fit
    std::string posTable;   // .txt
};

// Reads parameters, I/O map and position table fresh from the drive and
// saves each into its file (each save replaces the old file whole or not at
// all), each file carrying `backup` when given. False with `problem` when a
// read or a save failed.
bool SaveDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem,
                       const XBackupIdentity* backup = nullptr);

// Reads from the drive, fresh, the kinds that `files` names (parameters, I/O
// map, position table) into the drive object's caches, saving nothing. False
// with `problem` when a read failed.
bool ReadDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem);

// Checks every file of the drive whole, model header included, without
// sending anything.
bool CheckDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem);

// How far a restore got with each kind of a drive's settings.
enum class PartState { Untouched, Partly, Written };
struct XRestoreParts {
    PartState parameters = PartState::Untouched;
    PartState ioMap = PartState::Untouched;
    PartState posTable = PartState::Untouched;
};

// Checks the files, writes them into the drive and reads everything back;
// nothing is sent when a file is unsound. `parts` (when given) says which
// kinds were written whole, in part or not at all.
XCheckedWriteReport RestoreDriveSettings(CBoardInterface& drive, const XDriveFiles& files, CProgInterface* progress,
                                         XRestoreParts* parts = nullptr);

// Why a drive could not be read or written, for a message: the lost line
// when it is lost, else `fallback`.
std::string DriveFailureCause(const CBoardInterface& drive, const std::string& fallback);

} // namespace tavo
