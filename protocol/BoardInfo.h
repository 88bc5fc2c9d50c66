#pragma once
#include <cstdint>
#include <string>

namespace tavo {

// What the scan learns of a drive: produced by the port's GetBoardInfo,
// handed to the drive object's constructor.
struct XBoardInfo {
    std::uint8_t modelNo = 0;
    std::int32_t fwMajor = 0;
    std::int32_t fwMinor = 0;
    std::int32_t fwBuild = 0;
    std::string text; // information text as the drive sent it
};

// Firmware version from the last "(V" of an information text (any letter case):
// major required, ".minor" and ".build" optional (0 when absent). False when
// the text carries no version.
bool ParseFirmwareVersion(const std::string& text, std::int32_t& major, std::int32_t& minor,
                          std::int32_t& build);

} // namespace tavo
