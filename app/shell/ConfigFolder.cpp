/*
 * Chooses the settings folder: an override set by SetConfigFolder, otherwise the user's
 * configuration folder, which is created on the first call that needs it. DataFilePath prefers a
 * regular file of that folder over the suite's data folder.
 */
#include "app/shell/ConfigFolder.h"

#include "platform/SuiteFolders.h"

#include <sys/stat.h>

namespace tavo {

namespace {
// The override lives in a function-local static, so it exists before any caller reaches it.
std::string& Override()
{
    static std::string folder;
    return folder;
}
} // namespace

std::string ConfigFolder()
{
    const std::string& folder = Override();
    // The static flag runs MakeFolders once per process; its outcome is not checked.
    if (folder.empty()) {
        // Saves write a temporary file beside the target: the folder must exist.
        static const bool made = MakeFolders(UserConfigFolder());
        (void)made;
        return UserConfigFolder();
    }
    // The override gets a trailing slash only when it lacks one: "/tmp/t" becomes "/tmp/t/".
    return folder.back() == '/' ? folder : folder + '/';
}

void SetConfigFolder(const std::string& folder)
{
    Override() = folder;
}

std::string DataFilePath(const std::string& name)
{
    const std::string own = ConfigFolder() + name;
    struct stat st{};
    // Only a regular file counts: a folder of that name, or a failed stat, falls back to the data
    // folder.
    if (::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return own;
    return DataFolder() + name;
}

} // namespace tavo
