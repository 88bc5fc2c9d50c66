/*
 * Writes and reads the model header that ties a saved drive file to a drive model, using CProfile.
 * WriteModelHeader patches only the model key, while SaveDriveFile builds a whole new file in
 * order (header keys, body from the callback, end mark) and saves it once. The read side compares
 * the stored model ignoring case.
 */
#include "models/ModelFileHeader.h"
#include "models/DriveFileRead.h"
#include "models/ProfileFile.h"

#include <algorithm>
#include <cctype>

namespace tavo {

namespace {
constexpr std::size_t kModelChars = 200;

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

bool WriteModelHeader(const std::string& path, const std::string& modelName, bool startEmpty)
{
    CProfile profile;
    // With startEmpty the profile is never opened, so the save writes a file holding only the
    // header.
    if (!startEmpty && !OpenProfileForUpdate(profile, path))
        return false;
    profile.SetString(kInfoSection, kModelKey, modelName);
    return profile.Save(path);
}

bool SaveDriveFile(const std::string& path, const std::string& modelName,
                   const std::function<void(CProfile&)>& writeBody, std::string* error, const XBackupIdentity* backup)
{
    CProfile profile;
    profile.SetString(kInfoSection, kSuiteKey, kSuiteName);
    profile.SetString(kInfoSection, kModelKey, modelName);
    if (backup) {
        profile.SetString(kInfoSection, kBackupIdKey, backup->id);
        profile.SetString(kInfoSection, kBackupTimeKey, backup->time);
    }
    writeBody(profile);
    WriteEndMark(profile);
    const bool ok = profile.Save(path);
    if (!ok && error)
        *error = profile.LastError();
    return ok;
}

std::string ReadModelHeader(const std::string& path)
{
    CProfile profile;
    profile.Load(path);
    return profile.GetString(kInfoSection, kModelKey, "", kModelChars);
}

bool IsModelHeaderMatching(const std::string& path, const std::string& modelName)
{
    const std::string model = ReadModelHeader(path);
    // An empty stored model never matches, even when modelName is empty too.
    return !model.empty() && EqualIgnoringCase(model, modelName);
}

} // namespace tavo
