#pragma once
#include "models/FileProblem.h"

#include <optional>
#include <string>

namespace tavo {

class CProfile;

// Marks added to every drive file this suite saves; readers that do not know
// them skip them. "Suite" is the first key of [Info], so a file cut before it
// names no model either; [End] is the last section and counts the entries
// above it, so a file cut anywhere lacks it or counts wrong.
inline constexpr const char* kSuiteKey = "Suite";
inline constexpr const char* kSuiteName = "Tavo-MOTION";
inline constexpr const char* kEndSection = "End";
inline constexpr const char* kEntriesKey = "Entries";
// A backup's identity, in its index and in the header of each of its files.
inline constexpr const char* kBackupIdKey = "BackupId";
inline constexpr const char* kBackupTimeKey = "BackupTime";

// Adds the end mark after everything else of the profile.
void WriteEndMark(CProfile& profile);
// After a change to a file that carries the suite's mark: its end mark
// counts again and stays last.
void RefreshEndMark(CProfile& profile);

// A drive file read whole and its frame checked.
struct XDriveFileText {
    std::string text;
    std::string model;         // [Info] Model, "" when none
    std::string backupId;      // [Info] BackupId, "" when none
    bool checkedWhole = false; // written by this suite, end mark present and fitting
    // Written by this suite, but its end mark is missing or does not fit.
    std::optional<XFileProblem> cut;
    // For a file without the suite's mark: it loads, but nothing tells whether it is whole.
    std::string Warning(const std::string& path) const;
};

// Reads a drive file of at most the drive file limit, refusing before it
// reads anything that is missing, not a regular file or too large; then
// refuses a UTF-16 file, a damaged line and a header without its model. A
// file of this suite that lacks its end mark or whose mark does not fit is
// left in `cut`, for a caller that names a damage in the body first.
std::optional<XFileProblem> ReadDriveFileFrame(const std::string& path, XDriveFileText& out);

// The same, also refusing what `cut` holds.
std::optional<XFileProblem> ReadDriveFileText(const std::string& path, XDriveFileText& out);

// ReadDriveFileFrame, and the file must name `modelName` (ignoring case).
std::optional<XFileProblem> ReadDriveFileFor(const std::string& path, const std::string& modelName,
                                             XDriveFileText& out);

} // namespace tavo
