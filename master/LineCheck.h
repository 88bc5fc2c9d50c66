#pragma once
#include "master/LineBackup.h"
#include "models/CheckedWrite.h"
#include "models/IOMapFileCheck.h"
#include "models/PosTableItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo {

class CCommPort;
class CProgInterface;

enum class LineDiffKind { Drive, Model, Parameter, Pin, TableItem };

// Where a parameter's difference lies when ROM was compared as well.
enum class ParamDiffPlace {
    Ram,     // ROM not compared
    Unsaved, // RAM differs, ROM holds the backup's value
    Saved,   // RAM and ROM hold the same other value
    Rom,     // ROM differs from the backup and from RAM (drive column: ROM)
};

// One way in which a drive of the line differs from its backup.
struct XLineDifference {
    std::uint8_t slave = 0;
    LineDiffKind kind = LineDiffKind::Drive;
    std::string what; // "parameter 12 unsaved", "input pin 9", "table item 5", "model", "drive"
    std::string onDrive;
    std::string inBackup;
    std::string name; // parameter or logic name
    // What makes the drive's RAM match the backup (not for Drive, Model, Rom).
    bool writable = false;
    ParamDiffPlace place = ParamDiffPlace::Ram;
    XParamWrite param;
    XPinFileSetting pin;
    std::uint16_t item = 0;
    std::optional<PosTableItem> record; // nullopt: the item is empty in the backup
};

struct XLineCheck {
    std::vector<XLineDifference> differences;
    // Firmware that differs from the backup's: told, not a difference.
    std::vector<std::string> notes;
    // A file that does not fit its drive, a drive that could not be read:
    // the check is then not whole.
    std::vector<std::string> failures;
    bool Matches() const { return differences.empty() && failures.empty(); }
};

// Compares every drive of the backup (as ReadLineBackup gave it) with the
// line: a drive missing, of another model or extra on the line; then its
// parameters, I/O map and position table, read fresh. With `rom` the
// parameters' ROM values are read too. Every file is checked against its
// drive before the first read is sent.
XLineCheck CheckLineAgainstBackup(CCommPort& port, const std::vector<XBackupDrive>& backup, bool rom,
                                  CProgInterface* progress);

// The differences as CSV: slave, what, on the drive, in the backup, name.
std::string FormatLineCheckCsv(const std::vector<XLineDifference>& differences);

// Writes the backup's values of the chosen differences into the drives'
// RAM and reads each back; the failures name slave and item.
XCheckedWriteReport WriteLineDifferences(CCommPort& port, const std::vector<XLineDifference>& chosen,
                                         CProgInterface* progress);

} // namespace tavo
