#include "app/shell/ConfigFolder.h"

#include "platform/ProgramFolder.h"

namespace tavo {

namespace {
std::string& Override()
{
    static std::string folder;
    return folder;
}
} // namespace

std::string ConfigFolder()
{
    const std::string& folder = Override();
    if (folder.empty())
        return ProgramFolder();
    return folder.back() == '/' ? folder : folder + '/';
}

void SetConfigFolder(const std::string& folder)
{
    Override() = folder;
}

} // namespace tavo
