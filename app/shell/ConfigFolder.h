#pragma once
#include <string>

namespace tavo {

// Folder of the shell's configuration files (Connection.ini,
// MotorDefines.ini), ending with '/': the program's folder unless another one
// was set (tests keep theirs apart from the shared program folder).
std::string ConfigFolder();
void SetConfigFolder(const std::string& folder);

} // namespace tavo
