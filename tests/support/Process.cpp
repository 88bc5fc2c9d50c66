/*
 * Runs a program as a child with a changed environment, collects its stdout and stderr through two
 * pipes and returns them with the exit code. The parent polls both pipes together until both reach
 * end of file, so a child filling one pipe never stalls while the other is read, and it kills the
 * child once kProgramLimit passes.
 */
#include "support/Process.h"

#include "platform/ProgramFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavo::test {

std::string ProgramBesideTest(const std::string& name)
{
    return ProgramFolder() + name;
}

ProcessResult RunProgram(const std::string& name, const std::vector<std::string>& args)
{
    return RunProgramAt(ProgramBesideTest(name), args);
}

namespace {

// No program a test runs takes this long; one that does hangs, and is stopped
// so that the test fails naming it instead of running into its own time-out.
constexpr std::chrono::seconds kProgramLimit{60};

ProcessResult Run(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::function<void(const std::string&)>& onErr)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const std::string& change : env) {
        // The name is everything before the first '=': "TZ=UTC" drops every TZ= entry and adds
        // TZ=UTC, while "LANG" only drops LANG= entries.
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(environment, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (change.find('=') != std::string::npos)
            environment.push_back(change);
    }
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    ProcessResult result;
    int outPipe[2], errPipe[2];
    // On a pipe failure the result keeps exitCode -1 and empty output.
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::string program = path;
    std::vector<char*> argv;
    argv.push_back(program.data());
    // posix_spawn takes non-const strings, so the path and arguments are copied.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // After the spawn the parent closes its write ends, since a pipe only reports end of file once
    // no process holds its write end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // If the spawn failed, exitCode stays -1 and nothing is read.
    if (rc == 0) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&result.out, &result.err};
        int open = 2;
        const auto deadline = std::chrono::steady_clock::now() + kProgramLimit;
        bool killed = false;
        while (open > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // The time left becomes the poll timeout, so the limit holds even while the child
            // prints nothing.
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                killed = true;
                break;
            }
            if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buf[4096];
                ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<std::size_t>(n));
                    if (i == 1 && onErr)
                        onErr(result.err);
                } else {
                    // A read of 0 or an error ends that stream; poll skips negative descriptors.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A death by signal maps to 128 plus the signal, so the SIGKILL after the limit gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (killed) {
            std::string command = path;
            for (const std::string& a : args)
                command += " " + a;
            result.err += "\n[test] stopped after " + std::to_string(kProgramLimit.count()) + " s: " + command + "\n";
        }
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return result;
}

} // namespace

ProcessResult RunProgramAt(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& env)
{
    return Run(path, args, env, nullptr);
}

ProcessResult RunProgramWatching(const std::string& name, const std::vector<std::string>& args,
                                 const std::function<void(const std::string& err)>& onErr)
{
    return Run(ProgramBesideTest(name), args, {}, onErr);
}

} // namespace tavo::test
