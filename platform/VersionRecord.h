#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace tavo {

// Product version carried by each program in its own ELF section
// (".tavo_version"), readable without running the program.
using ProductVersion = std::array<std::uint16_t, 4>;

// Reads the record of an executable file; {0,0,0,0} when the file has none or
// cannot be read.
ProductVersion ReadVersionRecord(const std::string& path);

// "a.b.c.d"
std::string FormatVersion(const ProductVersion& v);

} // namespace tavo
