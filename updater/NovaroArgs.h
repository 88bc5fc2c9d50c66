#pragma once
#include <string>
#include <vector>

namespace tavo {

// Novaro's command line: four positional arguments, missing ones empty, and
// an optional "--screenshot PATH" anywhere that does not shift them.
struct CNovaroArgs {
    std::string manifestUrl;
    std::string guid;
    std::string programPath;
    std::string windowTitle;
    std::string screenshotPath;
};

// `argv` includes the program name at 0.
CNovaroArgs ParseNovaroArgs(const std::vector<std::string>& argv);

} // namespace tavo
