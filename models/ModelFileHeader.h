#pragma once
#include <functional>
#include <string>

namespace tavo {

// Every file saved for a drive names the drive's model in key "Model" of
// section "Info"; a file is loaded only into a drive of that model.
inline constexpr const char* kInfoSection = "Info";
inline constexpr const char* kModelKey = "Model";

// Writes the header, keeping the rest of the file; with `startEmpty` the file
// is emptied first. False when the file cannot be written.
bool WriteModelHeader(const std::string& path, const std::string& modelName, bool startEmpty = false);

// The identity of one backup, written into its index and every file of it.
struct XBackupIdentity {
    std::string id;
    std::string time;
};

// Writes a new file, header and body, in one save that either replaces the
// old file whole or leaves it as it was; `error` says why it failed. The
// header carries the suite's mark, the file ends with the end mark
// (models/DriveFileRead.h), and a backup's files carry its identity.
class CProfile;
bool SaveDriveFile(const std::string& path, const std::string& modelName,
                   const std::function<void(CProfile&)>& writeBody, std::string* error = nullptr,
                   const XBackupIdentity* backup = nullptr);

// True when the file's model equals `modelName` ignoring case. A missing file,
// section or key never matches.
bool IsModelHeaderMatching(const std::string& path, const std::string& modelName);

// The model named in the file's header ("" when there is none).
std::string ReadModelHeader(const std::string& path);

} // namespace tavo
