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
    bool help = false; // "--help": the usage, nothing else
    // What is wrong with the command line (an option we do not know, a
    // surplus or missing argument); empty when it can run. A picture
    // ("--screenshot") needs no positional arguments.
    std::string error;
};

// The usage text, ending in a newline.
const char* NovaroUsage();

// `argv` includes the program name at 0.
CNovaroArgs ParseNovaroArgs(const std::vector<std::string>& argv);

} // namespace tavo
