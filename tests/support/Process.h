#pragma once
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
// Path of a program beside the test executable.
std::string ProgramBesideTest(const std::string& name);

} // namespace tavo::test
