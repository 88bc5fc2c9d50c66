/*
 * Works out where the suite reads its shipped data and writes its config, logs and state, and
 * keeps one answer for the whole process. ResolveSuiteFolders sees the outside world only through
 * the injected inputs. A build tree gets the program folder for everything; an installed layout
 * reads data from share/ or the program folder and writes under the XDG folders or $HOME.
 * ThisSuiteFolders plugs the real environment, stat and access into those inputs once, and the
 * four accessors only read that cached result. Resolving creates no folders; callers use
 * MakeFolders for that.
 */
#include "platform/SuiteFolders.h"

#include "platform/ProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

namespace {

constexpr const char* kSuiteName = "tavo-motion";

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// $NAME when it is an absolute path (the XDG rule: relative ones are ignored),
// else $HOME/fallback.
std::string XdgBase(const SuiteFolderInputs& in, const char* name, const char* fallback)
{
    std::string value = in.getEnv(name);
    if (!value.empty() && value[0] == '/')
        return WithSlash(value);
    std::string home = in.getEnv("HOME");
    if (home.empty())
        home = "/tmp"; // no home at all (a service account): still somewhere private below
    return WithSlash(home) + fallback;
}

} // namespace

SuiteFolders ResolveSuiteFolders(const SuiteFolderInputs& in)
{
    SuiteFolders out;
    const std::string program = WithSlash(in.programFolder);
    // <prefix>/bin/ beside <prefix>/share/tavo-motion/: the install layout.
    std::string shared;
    // After WithSlash the program folder ends with '/', so this drops only that slash: "/usr/bin/"
    // gives "/usr/bin", the last part is "bin", and the candidate becomes
    // "/usr/share/tavo-motion/".
    const std::string withoutSlash = program.substr(0, program.size() - 1);
    const auto slash = withoutSlash.rfind('/');
    if (slash != std::string::npos && withoutSlash.substr(slash + 1) == "bin") {
        const std::string candidate = withoutSlash.substr(0, slash + 1) + "share/" + kSuiteName + "/";
        if (in.isFolder(candidate))
            shared = candidate;
    }
    // An unwritable program folder without share/ still counts as installed: data is read from the
    // program folder, but own files go to the user's folders.
    out.installed = !shared.empty() || !in.isWritable(program);
    out.data = shared.empty() ? program : shared;
    if (!out.installed) {
        out.config = program;
        out.logs = program;
        out.state = program;
        return out;
    }
    // With XDG_CONFIG_HOME unset and HOME=/home/u this gives "/home/u/.config/tavo-motion/".
    out.config = XdgBase(in, "XDG_CONFIG_HOME", ".config/") + kSuiteName + "/";
    out.state = XdgBase(in, "XDG_STATE_HOME", ".local/state/") + kSuiteName + "/";
    // Logs sit below state, so MakeFolders on the log folder also creates the state folder.
    out.logs = out.state + "logs/";
    return out;
}

const SuiteFolders& ThisSuiteFolders()
{
    // The function-local static is built on the first call; later changes to the environment or
    // the folders are not seen.
    static const SuiteFolders folders = ResolveSuiteFolders(SuiteFolderInputs{
        ProgramFolder(),
        [](const char* name) {
            const char* v = std::getenv(name);
            return std::string(v ? v : "");
        },
        [](const std::string& path) {
            struct stat st{};
            return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        },
        [](const std::string& path) { return ::access(path.c_str(), W_OK) == 0; },
    });
    return folders;
}

std::string DataFolder()
{
    return ThisSuiteFolders().data;
}

std::string UserConfigFolder()
{
    return ThisSuiteFolders().config;
}

std::string LogFolder()
{
    return ThisSuiteFolders().logs;
}

std::string StateFolder()
{
    return ThisSuiteFolders().state;
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string path;
    // The loop runs one step past the end, so a path without a trailing '/' is still created
    // whole. For "/a/b" it calls mkdir on "/a" at the second slash and on "/a/b" at the end.
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            // EEXIST is accepted even when the existing entry is not a folder, which is why the
            // final stat checks for a folder.
            if (!path.empty() && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        if (i < folder.size())
            path += folder[i];
    }
    struct stat st{};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace tavo
