/*
 * Spawns the program directly with its path as the only argument, waits for it in waitpid
 * (retrying when a signal interrupts the wait), and maps the wait status to an exit code or to 128
 * plus the signal number.
 */
#include "updater/InstallerProcess.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tavo {

std::optional<int> RunAndWait(const std::string& path)
{
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return std::nullopt;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace tavo
