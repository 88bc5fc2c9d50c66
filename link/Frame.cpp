/*
 * Builds and checks the frames of the drive protocol. A body is slave, frame type, data and a
 * Modbus CRC stored low byte first. A frame wraps that body between escape–header and escape–tail
 * markers, with every escape byte inside the body doubled. Requests and responses share BuildBody
 * and StuffFrame. CheckResponseBody takes a body the reader has already unstuffed and decides
 * whether it answers a given request.
 */
#include "link/Frame.h"

#include "link/Crc16.h"
#include "link/FrameTypes.h"

#include <algorithm>
#include <cstring>

namespace tavo {

void AppendStuffed(std::vector<std::uint8_t>& frame, std::uint8_t byte)
{
    frame.push_back(byte);
    if (byte == kFrameEscape)
        frame.push_back(kFrameEscape);
}

std::vector<std::uint8_t> BuildBody(std::uint8_t slave, std::uint8_t frameType,
                                    const std::uint8_t* data, std::size_t length)
{
    // Longer data would make a body beyond kMaxRequestBody, and the empty result tells callers
    // that nothing could be framed.
    if (length > kMaxRequestData)
        return {};
    std::vector<std::uint8_t> body;
    body.reserve(length + 4);
    body.push_back(slave);
    body.push_back(frameType);
    if (length)
        body.insert(body.end(), data, data + length);
    // The CRC covers slave, type and data; appending it low byte first makes the CRC over the
    // whole body come out as 0.
    std::uint16_t crc = Crc16Modbus(body.data(), body.size());
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    return body;
}

std::vector<std::uint8_t> StuffFrame(const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> frame;
    // In the worst case every body byte is an escape and is doubled, plus four marker bytes.
    frame.reserve(body.size() * 2 + 4);
    frame.push_back(kFrameEscape);
    frame.push_back(kFrameHeader);
    for (std::uint8_t b : body)
        AppendStuffed(frame, b);
    frame.push_back(kFrameEscape);
    frame.push_back(kFrameTail);
    return frame;
}

std::vector<std::uint8_t> BuildRequestFrame(std::uint8_t slave, std::uint8_t frameType,
                                            const std::uint8_t* data, std::size_t length)
{
    auto body = BuildBody(slave, frameType, data, length);
    // An empty body stays empty rather than becoming a frame of bare markers.
    return body.empty() ? body : StuffFrame(body);
}

std::vector<std::uint8_t> BuildResponseFrame(std::uint8_t slave, std::uint8_t frameType,
                                             std::uint8_t status, const std::uint8_t* data,
                                             std::size_t length)
{
    // A response carries its status byte ahead of the data.
    std::vector<std::uint8_t> payload;
    payload.push_back(status);
    if (length)
        payload.insert(payload.end(), data, data + length);
    return StuffFrame(BuildBody(slave, frameType, payload.data(), payload.size()));
}

bool IsVariableLengthFrameType(std::uint8_t frameType)
{
    return frameType == frametype::GetBoardInfo || frameType == frametype::GetMotorInfo;
}

BodyCheckResult CheckResponseBody(const std::uint8_t* body, std::size_t n, std::uint8_t slave,
                                  std::uint8_t frameType, bool wantStatus, std::uint8_t* data,
                                  std::size_t dataLength)
{
    BodyCheckResult r;
    // The CRC is checked first, so a damaged frame is never mistaken for another exchange's
    // answer.
    if (Crc16Modbus(body, n) != 0) {
        r.check = BodyCheck::CrcFailed;
        return r;
    }
    if (n < 2 || body[0] != slave || body[1] != frameType) {
        r.check = BodyCheck::OtherExchange;
        return r;
    }
    if (!wantStatus)
        return r;
    if (n < 5) {
        r.check = BodyCheck::TooShort;
        return r;
    }
    r.status = body[2];
    r.statusRead = true;
    // These statuses end the check with the status read, before any length rule.
    if (r.status == kStatusFrameTypeError || r.status == kStatusPacketError ||
        r.status == kStatusPacketCrcError)
        return r;
    if (dataLength == 0 || data == nullptr)
        return r;
    // A variable-length answer needs at least one data byte. Any other must hold exactly
    // dataLength bytes, so 4 data bytes need n of 9.
    if (IsVariableLengthFrameType(frameType)) {
        if (n <= 5) {
            r.check = BodyCheck::BadLength;
            return r;
        }
    } else if (n - 5 != dataLength) {
        r.check = BodyCheck::BadLength;
        return r;
    }
    std::memcpy(data, body + 3, std::min(n - 5, dataLength));
    return r;
}

} // namespace tavo
