#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tavo::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program of the build (bin/ folder of the test) with an argument
// vector, waits for it and collects its output.
ProcessResult RunProgram(const std::string& name, const std::vector<std::string>& args);
// Runs the program at `path` with `env` changed: "NAME=VALUE" sets, "NAME"
// alone removes.
ProcessResult RunProgramAt(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {});
// RunProgram that lets the caller act while the program runs: `onErr` gets
// all of its stderr so far each time more arrives.
ProcessResult RunProgramWatching(const std::string& name, const std::vector<std::string>& args,
                                 const std::function<void(const std::string& err)>& onErr);
// Path of a program beside the test executable.
std::string ProgramBesideTest(const std::string& name);

} // namespace tavo::test
