#pragma once
#include <functional>
#include <string>

namespace tavo {

// Where the suite reads its shipped data and writes its own files. A build
// tree keeps everything beside the programs; an installed suite (programs
// under <prefix>/bin with <prefix>/share/tavo-motion/, or a program folder the
// user cannot write) reads data from share/ and writes under the user's XDG
// folders. Every folder ends with '/'.
struct SuiteFolders {
    bool installed = false;
    std::string data;   // default-parameter files, MotorDefines.ini, translations/
    std::string config; // Connection.ini
    std::string logs;   // the daily serial logs
    std::string state;  // what outlives a session: the fault journal
};

// The inputs, so that every layout can be tried without installing anything.
struct SuiteFolderInputs {
    std::string programFolder;                          // ending with '/'
    std::function<std::string(const char*)> getEnv;     // empty string when unset
    std::function<bool(const std::string&)> isFolder;   // an existing folder
    std::function<bool(const std::string&)> isWritable; // the user may create files in it
};

SuiteFolders ResolveSuiteFolders(const SuiteFolderInputs& in);

// The folders of this process (resolved once).
const SuiteFolders& ThisSuiteFolders();
std::string DataFolder();
std::string UserConfigFolder();
std::string LogFolder();
std::string StateFolder();

// Creates `folder` and its missing parents (mode 0700 for the new ones);
// true when it exists afterwards.
bool MakeFolders(const std::string& folder);

} // namespace tavo
