#pragma once
#include "updater/AppUpdateInfo.h"

#include <optional>
#include <string>

namespace tavo {

// Separators used when a VerNo gives none.
inline constexpr const char* kDefaultVersionSeparators = "_., ";
// A Separator attribute holds at most this many characters; more are ignored.
inline constexpr std::size_t kMaxVersionSeparators = 9;

// Reads a version text split at any of the separator characters (empty runs
// between separators are skipped). The first part is required; up to three
// more give minor, build and revision. Nullopt without a first part.
std::optional<UpdateVersion> ParseVersionText(const std::string& text, const std::string& separators);

// "major.minor.build.revision": the form a signature covers.
std::string FormatVersion(const UpdateVersion& version);

// Weighted part-by-part comparison: +/-1000 major, 100 minor, 10 build,
// 1 revision. Positive means `offered` is newer than `current`.
int CompareVersions(const UpdateVersion& offered, const UpdateVersion& current);

} // namespace tavo
