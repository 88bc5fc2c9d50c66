#pragma once
#include <string>

namespace tavo {

// Why a drive file was refused: the line it was found on (0 when the whole
// file is meant) and what is wrong there.
struct XFileProblem {
    unsigned line = 0;
    std::string text;

    std::string Describe() const { return line ? "line " + std::to_string(line) + ": " + text : text; }
};

} // namespace tavo
