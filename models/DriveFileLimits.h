#pragma once
#include <cstddef>

namespace tavo {

// No drive file comes near this; anything larger is not one.
constexpr std::size_t kMaxDriveFileBytes = 4u << 20;

} // namespace tavo
