#pragma once
#include <array>
#include <string>

namespace tavo {

// The values read out of four consecutive receive cells, first cell lowest.
struct CellReadout {
    std::string byteText;  // unsigned 8-bit
    std::string charText;  // signed 8-bit, with the character when printable
    std::string wordText;  // unsigned 16-bit little-endian
    std::string shortText; // signed 16-bit
    std::string dwordText; // unsigned 32-bit little-endian
    std::string longText;  // signed 32-bit
};

// Each cell holds "0x%02X" or nothing; an empty or unreadable cell counts as 0.
CellReadout ReadCells(const std::array<std::string, 4>& cells);

} // namespace tavo
