#pragma once
#include "platform/Profile.h"

#include <string>

namespace tavo {

// Opens a drive file for changing: a missing file starts empty, but a file
// that exists and cannot be read is refused, so that saving cannot replace
// what it holds with a partial copy.
bool OpenProfileForUpdate(CProfile& profile, const std::string& path);

} // namespace tavo
