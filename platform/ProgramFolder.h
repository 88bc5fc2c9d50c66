#pragma once
#include <string>

namespace tavo {

// Path of the running executable.
std::string ProgramPath();
// Folder of the running executable, ending with '/'. Configuration files and
// the daily serial log live here.
std::string ProgramFolder();
// For the suite's code loaded into another program (the Python module): the
// folder its programs live in, taken instead of the running executable's.
// Set before anything asks for a folder; `folder` ends with '/'.
void SetProgramFolder(const std::string& folder);
// $TMPDIR, else /tmp; ending with '/'.
std::string TempFolder();
// Directory part of a path as a path splitter reads it: everything up to and
// including the last '/'; empty when there is none.
std::string DirectoryPart(const std::string& path);

} // namespace tavo
