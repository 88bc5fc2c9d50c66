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
// The same, and only from `min` to `max`: a number is checked whole, never
// cut to the width of what it is stored in.
std::optional<long long> ParseNumberIn(const std::string& text, long long min, long long max);

// The largest position table of any model: an item above it is refused before
// the line is opened.
inline constexpr long long kMaxItemOfAnyModel = 511;
// Parameter numbers travel in one byte.
inline constexpr long long kMaxParameterNumber = 255;

// Options before the command.
struct GlobalOptions {
    std::optional<unsigned> port;  // -p COM number
    std::uint32_t baud = 115200;   // -b
    std::optional<unsigned> slave; // -s; default: the first drive
    bool verbose = false;          // -v: the drive commands' log lines on stderr
    bool wait = false;             // --wait: wait for the end of the motion
    bool json = false;             // --json: data as JSON on stdout instead of tab-separated text
    bool help = false;             // -h, --help: the usage on stdout
    bool version = false;          // --version
};

// Reads the global options (and --wait and --json anywhere) off `args`, leaving the
// command and its arguments. False with a message on a bad option.
bool ParseGlobalOptions(std::vector<std::string>& args, GlobalOptions& options, std::string& error);

// A usage error: one line on stderr, exit code 2.
int UsageError(const std::string& message);

} // namespace tavo::cli
