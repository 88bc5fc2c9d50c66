#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo::sim {

class CSimDrive;

// The drive's answer to one request: status byte and response data.
struct SimAnswer {
    std::uint8_t status = 0;
    std::vector<std::uint8_t> data;
};

// Reads one request addressed to a drive, acts on the drive and lays out the
// answer: an unknown frame type answers 0x80, a request of the wrong length
// 0x82, a value the drive does not accept 0x81. An error answer to a command
// that returns data carries that many zero bytes, so that the master sees
// the drive's code rather than a length error.
class CSimCommandSet {
public:
    static SimAnswer Handle(CSimDrive& drive, std::uint8_t frameType, const std::uint8_t* data,
                            std::size_t length);
};

} // namespace tavo::sim
