#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo {

// Frame markers and buffer limits shared by the master, the simulator and
// the frame test tool.
inline constexpr std::uint8_t kFrameEscape = 0xAA;
inline constexpr std::uint8_t kFrameHeader = 0xCC;
inline constexpr std::uint8_t kFrameTail = 0xEE;
inline constexpr std::size_t kMaxRequestBody = 256;
inline constexpr std::size_t kMaxRequestData = kMaxRequestBody - 4;
// Header, tail and a body in which every byte is 0xAA and so sent twice.
inline constexpr std::size_t kMaxRequestFrame = 2 + 2 * kMaxRequestBody + 2;
inline constexpr std::size_t kMaxResponseBody = 256;
inline constexpr std::size_t kMaxResponseFrame = 2 + 2 * kMaxResponseBody + 2;

// Response status bytes that end the check before the length rules.
inline constexpr std::uint8_t kStatusFrameTypeError = 0x80;
inline constexpr std::uint8_t kStatusDataError = 0x81;
inline constexpr std::uint8_t kStatusPacketError = 0x82;
inline constexpr std::uint8_t kStatusPacketCrcError = 0xAA;

// Appends `byte` to a stuffed frame: a 0xAA inside the body is sent twice.
void AppendStuffed(std::vector<std::uint8_t>& frame, std::uint8_t byte);

// Body (slave, frame type, data, CRC low, CRC high) and the stuffed frame of a
// request; an empty result when the data is longer than kMaxRequestData.
std::vector<std::uint8_t> BuildBody(std::uint8_t slave, std::uint8_t frameType,
                                    const std::uint8_t* data, std::size_t length);
std::vector<std::uint8_t> StuffFrame(const std::vector<std::uint8_t>& body);
std::vector<std::uint8_t> BuildRequestFrame(std::uint8_t slave, std::uint8_t frameType,
                                            const std::uint8_t* data, std::size_t length);

// A response frame as a drive sends it (slave, frame type, status, data).
std::vector<std::uint8_t> BuildResponseFrame(std::uint8_t slave, std::uint8_t frameType,
                                             std::uint8_t status, const std::uint8_t* data,
                                             std::size_t length);

// True for the two information commands whose answer is a text of any length.
bool IsVariableLengthFrameType(std::uint8_t frameType);

// Outcome of checking a complete unstuffed response body.
enum class BodyCheck {
    Ok,            // status read; data copied when wanted
    CrcFailed,     // CRC over the body is not 0
    OtherExchange, // slave or frame type differ from the request's
    TooShort,      // fewer than 5 bytes and a status was wanted
    BadLength,     // data length breaks the length rules
};

struct BodyCheckResult {
    BodyCheck check = BodyCheck::Ok;
    std::uint8_t status = 0;
    bool statusRead = false;
};

// Checks a response body against the request it answers; copies the data
// into `data` (zero-filled first by the caller) when the rules allow.
BodyCheckResult CheckResponseBody(const std::uint8_t* body, std::size_t n, std::uint8_t slave,
                                  std::uint8_t frameType, bool wantStatus, std::uint8_t* data,
                                  std::size_t dataLength);

} // namespace tavo
