// The frame rules: a response body checked against any request, and a request
// of any data built, stuffed and read back.
#include "link/Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t slave = data[0];
    const std::uint8_t frameType = data[1];
    const std::size_t dataLength = data[2];
    const std::uint8_t* body = data + 3;
    const std::size_t n = size - 3;

    std::vector<std::uint8_t> out(dataLength);
    auto r = tavo::CheckResponseBody(body, n, slave, frameType, (data[2] & 1) != 0,
                                     out.empty() ? nullptr : out.data(), out.size());
    if (r.statusRead && n < 5)
        std::abort(); // a status is read only from a body that has one

    if (n <= tavo::kMaxRequestData) {
        auto frame = tavo::BuildRequestFrame(slave, frameType, body, n);
        if (frame.size() > tavo::kMaxRequestFrame)
            std::abort();
        // Unstuffed, the frame is the body with its CRC.
        std::vector<std::uint8_t> back;
        for (std::size_t i = 2; i + 2 < frame.size(); ++i) {
            back.push_back(frame[i]);
            if (frame[i] == tavo::kFrameEscape)
                ++i;
        }
        if (back != tavo::BuildBody(slave, frameType, body, n))
            std::abort();
    }
    return 0;
}
