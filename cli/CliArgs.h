#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo::cli {

// Exit codes of tavoctl.
enum ExitCode {
    kExitOk = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitNoConverter = 3,
    kExitNoDrive = 4,
    kExitCommandFailed = 5,
};

// Decimal or 0x-hex number, whole text; nullopt otherwise.
std::optional<long long> ParseNumber(const std::string& text);

// Options before the command.
struct GlobalOptions {
    std::optional<unsigned> port;  // -p COM number
    std::uint32_t baud = 115200;   // -b
    std::optional<unsigned> slave; // -s; default: the first drive
    bool verbose = false;          // -v: the drive commands' log lines on stderr
    bool wait = false;             // --wait: wait for the end of the motion
};

// Reads the global options (and --wait anywhere) off `args`, leaving the
// command and its arguments. False with a message on a bad option.
bool ParseGlobalOptions(std::vector<std::string>& args, GlobalOptions& options, std::string& error);

// A usage error: one line on stderr, exit code 2.
int UsageError(const std::string& message);

} // namespace tavo::cli
