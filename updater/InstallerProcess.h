#pragma once
#include <optional>
#include <string>

namespace tavo {

// Starts the program at `path` with no arguments (directly, never through a
// shell) and waits without time limit for it to end. Its exit code, a
// non-zero code when a signal ended it, or nullopt when it did not start.
std::optional<int> RunAndWait(const std::string& path);

} // namespace tavo
