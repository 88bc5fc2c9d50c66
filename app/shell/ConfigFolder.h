#pragma once
#include <string>

namespace tavo {

// Folder of the shell's own settings (Connection.ini), ending with '/': the
// program's folder in a build tree, the user's configuration folder of an
// installed suite, unless another one was set (tests keep theirs apart from
// the shared program folder).
std::string ConfigFolder();
void SetConfigFolder(const std::string& folder);

// A shipped data file (MotorDefines.ini): the copy in the configuration folder
// when the user keeps one there, else the suite's.
std::string DataFilePath(const std::string& name);

} // namespace tavo
