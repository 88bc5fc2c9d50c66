/*
 * Finds the executable's folder from /proc/self/exe unless a folder has been set by hand, and the
 * temporary folder from TMPDIR. Each returned folder ends with '/', or is empty when the path
 * cannot be read.
 */
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>

namespace tavo {

std::string ProgramPath()
{
    char buf[PATH_MAX];
    // readlink adds no terminator, so the returned length bounds the string.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string DirectoryPart(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {
std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}
} // namespace

void SetProgramFolder(const std::string& folder)
{
    FolderOverride() = folder;
}

std::string ProgramFolder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    return DirectoryPart(ProgramPath());
}

std::string TempFolder()
{
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace tavo
