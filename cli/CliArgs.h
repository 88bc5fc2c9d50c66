#pragma once
#include <optional>
#include <string>

namespace tavo::cli {

// Exit codes of tavoctl.
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// Decimal or 0x-hex number, whole text; nullopt otherwise.
std::optional<long long> ParseNumber(const std::string& text);

} // namespace tavo::cli
