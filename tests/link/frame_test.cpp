/*
 * Checks the framing layer against fixed byte sequences. BuildRequestFrame must wrap slave, type
 * and data between the 0xAA 0xCC header and the 0xAA 0xEE tail, add the CRC low byte first, and
 * double every 0xAA inside the body. Crc16Modbus must come out zero over a body that ends in its
 * own CRC. CheckResponseBody must apply the length rules by status byte and type, and copy the
 * answer into the caller's buffer.
 */
#include "link/Crc16.h"
#include "link/Frame.h"

#include <gtest/gtest.h>

using namespace tavo;
using Bytes = std::vector<std::uint8_t>;

// One request and the exact stuffed frame expected for it.
struct FrameCase {
    std::uint8_t slave;
    std::uint8_t type;
    Bytes data;
    Bytes frame;
};

TEST(Frame, RequestFramesAreStuffedWithCrcLowByteFirst)
{
    const FrameCase cases[] = {
        {1, 0x40, {}, {0xAA, 0xCC, 0x01, 0x40, 0x01, 0xD0, 0xAA, 0xEE}},
        {0, 0x51, {}, {0xAA, 0xCC, 0x00, 0x51, 0xC0, 0x4C, 0xAA, 0xEE}},
        // a data byte 0xAA is doubled; the CRC covers the undoubled bytes
        {2, 0x12, {0x03, 0xAA, 0x00, 0x00, 0x00},
         {0xAA, 0xCC, 0x02, 0x12, 0x03, 0xAA, 0xAA, 0x00, 0x00, 0x00, 0x5E, 0x6A, 0xAA, 0xEE}},
        // the CRC high byte 0xAA is doubled right before the tail
        {4, 0x26, {}, {0xAA, 0xCC, 0x04, 0x26, 0x82, 0xAA, 0xAA, 0xAA, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slave " << int(c.slave) << " type " << int(c.type));
        EXPECT_EQ(BuildRequestFrame(c.slave, c.type, c.data.data(), c.data.size()), c.frame);
    }
}

TEST(Frame, RequestDataBeyondTheBodyBufferIsRefused)
{
    // One byte past kMaxRequestData yields an empty frame rather than a truncated one.
    Bytes data(kMaxRequestData + 1, 0);
    EXPECT_TRUE(BuildRequestFrame(1, 0x10, data.data(), data.size()).empty());
    data.pop_back();
    // For this all-zero input nothing is doubled, so the frame is two header bytes, slave, type,
    // the data, two CRC bytes and two tail bytes: 8 plus the data length.
    EXPECT_EQ(BuildRequestFrame(1, 0x10, data.data(), data.size()).size(), 8 + kMaxRequestData);
}

TEST(Frame, CrcOverAnIntactBodyIsZero)
{
    // The last two bytes are the CRC of the first seven, low byte first, so the CRC over all nine
    // bytes comes out zero.
    const Bytes body = {0x01, 0x40, 0x00, 0x00, 0x00, 0x10, 0x00, 0x08, 0xC0};
    EXPECT_EQ(Crc16Modbus(body.data(), body.size()), 0);
    Bytes broken = body;
    // Flipping a single bit must leave a non-zero remainder.
    broken[4] ^= 0x01;
    EXPECT_NE(Crc16Modbus(broken.data(), broken.size()), 0);
}

TEST(Frame, ResponseBodyLengthRules)
{
    // Builds an unstuffed response body: slave 1, the given type and status, the data, then its
    // CRC low byte first.
    auto body = [](std::uint8_t type, std::uint8_t status, Bytes data) {
        Bytes b = {1, type, status};
        for (auto d : data) // not insert(): g++ 12 warns falsely on it here
            b.push_back(d);
        std::uint16_t crc = Crc16Modbus(b.data(), b.size());
        b.push_back(crc & 0xFF);
        b.push_back(crc >> 8);
        return b;
    };
    struct Case {
        const char* what;
        std::uint8_t requestType;
        Bytes body;
        std::size_t expected;
        BodyCheck result;
    };
    // Status 0x81 is still held to the length rules while 0x80 and 0x82 pass without data. Type
    // 0x01 accepts any non-empty length. A type other than the request's is reported as another
    // exchange rather than as a length error.
    const Case cases[] = {
        {"exact length", 0x40, body(0x40, 0, {0, 0, 0x10, 0}), 4, BodyCheck::Ok},
        {"three bytes instead of four", 0x40, body(0x40, 0, {0, 0, 0x10}), 4, BodyCheck::BadLength},
        {"information text of one byte", 0x01, body(0x01, 0, {'A'}), 4, BodyCheck::Ok},
        {"information answer without data", 0x01, body(0x01, 0, {}), 4, BodyCheck::BadLength},
        {"drive error without data", 0x40, body(0x40, 0x81, {}), 4, BodyCheck::BadLength},
        {"0x80 skips the length rules", 0x40, body(0x40, 0x80, {}), 4, BodyCheck::Ok},
        {"0x82 skips the length rules", 0x40, body(0x40, 0x82, {}), 4, BodyCheck::Ok},
        {"no data wanted", 0x31, body(0x31, 0, {}), 0, BodyCheck::Ok},
        {"answer to another frame type", 0x40, body(0x41, 0, {0, 0, 0, 0}), 4, BodyCheck::OtherExchange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is passed only when data is expected, so the no-data case hands nullptr with
        // length 0.
        std::uint8_t out[4] = {};
        auto r = CheckResponseBody(c.body.data(), c.body.size(), 1, c.requestType, true,
                                   c.expected ? out : nullptr, c.expected);
        EXPECT_EQ(r.check, c.result);
    }
}

TEST(Frame, VariableLengthAnswersAreCutOrZeroPadded)
{
    // A type 0x01 answer of three text bytes, checked below against one buffer shorter and one
    // longer than it.
    Bytes b = {1, 0x01, 0, 'a', 'b', 'c'};
    std::uint16_t crc = Crc16Modbus(b.data(), b.size());
    b.push_back(crc & 0xFF);
    b.push_back(crc >> 8);
    std::uint8_t small[2] = {};
    // A two-byte buffer takes only the first two bytes of the text.
    EXPECT_EQ(CheckResponseBody(b.data(), b.size(), 1, 0x01, true, small, 2).check, BodyCheck::Ok);
    EXPECT_EQ(small[0], 'a');
    EXPECT_EQ(small[1], 'b');
    std::uint8_t large[6] = {};
    EXPECT_EQ(CheckResponseBody(b.data(), b.size(), 1, 0x01, true, large, 6).check, BodyCheck::Ok);
    // Reading large as a C string relies on the byte after "abc" being zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(large)), "abc");
}
