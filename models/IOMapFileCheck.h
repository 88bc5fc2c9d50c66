#pragma once
#include "models/FileProblem.h"
#include "models/IOInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// One pin of an I/O map file as it is to be sent.
struct XPinFileSetting {
    bool output = false;
    unsigned pin = 0;
    bool fixed = false;       // only the level is set
    std::uint32_t logic = 0;  // assignable pins: the logic to wire, 0 for none
    std::uint32_t level = 0;  // as the file gives it
    unsigned line = 0;
};

// Section name of a pin in an I/O map file.
std::string PinFileSection(bool output, unsigned pin);

// Checks a whole I/O map file against the drive's pin and logic counts before
// anything is sent: every pin has its section and keys, numbers are whole and
// fit their fields, a logic exists on its side, is not a fixed pin's logic,
// and drives one pin only. On success `pins` holds the inputs, then the
// outputs, in pin order.
std::optional<XFileProblem> CheckIOMapFile(std::string_view text, const CIOInfo& io,
                                           std::vector<XPinFileSetting>& pins);

} // namespace tavo
