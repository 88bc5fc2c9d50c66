#pragma once
#include <string>

namespace tavo {

// Path of the running executable.
std::string ProgramPath();
// Folder of the running executable, ending with '/'. Configuration files and
// the daily serial log live here.
std::string ProgramFolder();
// $TMPDIR, else /tmp; ending with '/'.
std::string TempFolder();
// Directory part of a path as a path splitter reads it: everything up to and
// including the last '/'; empty when there is none.
std::string DirectoryPart(const std::string& path);

} // namespace tavo
