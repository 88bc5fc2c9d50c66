#pragma once
#include "models/CheckedWrite.h"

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
// all). False with `problem` when a read or a save failed.
bool SaveDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem);

// Checks every file of the drive whole, model header included, without
// sending anything.
bool CheckDriveSettings(CBoardInterface& drive, const XDriveFiles& files, std::string& problem);

// Checks the files, writes them into the drive and reads everything back;
// nothing is sent when a file is unsound.
XCheckedWriteReport RestoreDriveSettings(CBoardInterface& drive, const XDriveFiles& files, CProgInterface* progress);

} // namespace tavo
