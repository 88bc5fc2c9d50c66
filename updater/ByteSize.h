#pragma once
#include <cstdint>
#include <string>

namespace tavo {

// A short human-readable size: at most three significant digits (cut, not
// rounded) and a unit of bytes, KB, MB or GB, e.g. "532 bytes", "4.76 MB".
std::string FormatByteSize(std::uint64_t bytes);

} // namespace tavo
