// The simulator's frames as they are on the wire, read by a plain client and
// judged by the link's own frame checker.
#include "SimLineFixture.h"

#include "link/Crc16.h"
#include "link/Frame.h"
#include "platform/SerialLine.h"
#include "protocol/FrameTypes.h"
#include "protocol/WireBytes.h"

#include <optional>

namespace tavo::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace ft = frametype;

// A raw client on the simulator's line.
struct CRawClient {
    // The master's own port is closed first, so that the raw serial port is the only client
    // talking to the simulated line.
    explicit CRawClient(const std::vector<test::DriveAt>& drives) : sim(drives)
    {
        sim.comm.ClosePort(); // this client speaks instead of the catalogue
        EXPECT_TRUE(port.Open(sim.line.DevicePath(), 115200, 8, 0, 0));
    }

    // The unstuffed body of the next frame, or nothing within the time.
    std::optional<Bytes> Exchange(const Bytes& frame, int timeoutMs = 300)
    {
        port.Write(frame.data(), frame.size());
        Bytes raw;
        for (;;) {
            std::uint8_t b = 0;
            // Each byte waits up to timeoutMs. A byte that does not arrive ends the exchange with
            // no frame.
            if (port.ReadByte(b, timeoutMs) != CSerialLine::ReadStatus::Byte)
                return std::nullopt;
            raw.push_back(b);
            std::size_t n = raw.size();
            // A tail is 0xAA 0xEE after an even run of 0xAA bytes in the body.
            if (n >= 4 && raw[n - 1] == kFrameTail && raw[n - 2] == kFrameEscape) {
                std::size_t run = 0;
                for (std::size_t i = n - 2; i >= 2 && raw[i] == kFrameEscape; --i)
                    ++run;
                // The frame must also begin with escape and header before it is unstuffed and
                // returned. Otherwise reading continues.
                if (run % 2 == 1 && raw[0] == kFrameEscape && raw[1] == kFrameHeader)
                    return tavo::test::UnstuffFrame(raw);
            }
        }
    }

    test::CSimOnLine sim;
    CSerialLine port;
};

struct Request {
    std::uint8_t slave;
    std::uint8_t type;
    Bytes data;
    // The number of data bytes the answer must carry for CheckResponseBody to accept it.
    std::size_t answerLength;
};

TEST(SimLineFrames, EveryAnswerPassesTheLinksChecks)
{
    // Slave 2 is used for the STEP-only requests further down the list.
    CRawClient c({{1, 3}, {2, 40}});
    // The write's data is two index bytes for item 5 followed by a record filled with 0xFF.
    Bytes write(2 + kPosTableItemSize, 0xFF); // item 5, an empty record
    write[0] = 5;
    write[1] = 0;
    const std::vector<Request> requests = {
        {1, ft::GetBaseResolution, {}, 2},
        {1, ft::GetFirmwareType, {}, 1},
        {1, ft::GetParameter, {3}, 4},
        {1, ft::GetROMParameter, {3}, 4},
        {1, ft::SetParameter, {3, 0xAA, 0, 0, 0}, 0}, // 170: stuffed on the way in
        {1, ft::GetIOAssignMap, {13}, 5},
        {1, ft::GetIOInput, {}, 4},
        {1, ft::GetAxisStatus, {}, 4},
        {1, ft::GetFullStatus, {}, kFullStatusSize},
        {1, ft::CheckAlive, {}, 4},
        {1, ft::PosTableWriteItem, write, 1},
        {1, ft::PosTableReadItem, {5, 0}, kPosTableItemSize},
        {1, ft::PosTableIsData, {}, kPosTableIsDataSize},
        {1, ft::PosTableIsDataEx, {7, 0, 0, 0}, kPosTableIsDataExSize},
        {1, ft::IOAssignMapReadROM, {}, 1},
        {2, ft::STEPVersion, {}, kSTEPVersionMax},
        {2, ft::STEPGetMotorDB, {}, kMotorDBSize},
        {2, ft::STEPGetCurrent, {1}, 2},
        {2, ft::PosTableStepState, {}, 1},
    };
    for (const auto& r : requests) {
        // Every answer is checked against the slave and frame type of its own request, and against
        // the expected data length.
        auto body = c.Exchange(BuildRequestFrame(r.slave, r.type, r.data.data(), r.data.size()));
        ASSERT_TRUE(body) << "no answer to 0x" << std::hex << int(r.type);
        Bytes data(r.answerLength + 1, 0);
        auto check = CheckResponseBody(body->data(), body->size(), r.slave, r.type, true, data.data(),
                                       r.answerLength);
        EXPECT_EQ(check.check, BodyCheck::Ok) << "frame type 0x" << std::hex << int(r.type);
        EXPECT_EQ(check.status, 0) << "frame type 0x" << std::hex << int(r.type);
    }
    // The parameter written with a stuffed byte arrived whole.
    c.sim.Drive(1, [](CSimDrive& d) { EXPECT_EQ(d.Params().Get(3), 170); });
}

TEST(SimLineFrames, VariableTextAnswersCarryNumberAndText)
{
    CRawClient c({{4, 35}});
    for (std::uint8_t type : {ft::GetBoardInfo, ft::GetMotorInfo}) {
        auto body = c.Exchange(BuildRequestFrame(4, type, nullptr, 0));
        ASSERT_TRUE(body);
        // The answer's first data byte is a number and the text starts at the next byte. The
        // buffer is zero-filled, so the string built from data + 1 ends at the first NUL.
        Bytes data(249, 0);
        auto check = CheckResponseBody(body->data(), body->size(), 4, type, true, data.data(), data.size());
        ASSERT_EQ(check.check, BodyCheck::Ok);
        std::string text(reinterpret_cast<const char*>(data.data() + 1));
        if (type == ft::GetBoardInfo) {
            EXPECT_EQ(data[0], 35);
            EXPECT_EQ(text, "Tavo-SERVO Vima-Q-ALL Abs (V7.0.5)");
        } else {
            EXPECT_EQ(data[0], FindSimModel(35)->motorNo);
            EXPECT_EQ(text, FindSimModel(35)->motorText);
        }
    }
}

TEST(SimLineFrames, BadRequestsGetTheDrivesErrorStatus)
{
    CRawClient c({{1, 1}});
    // The expected slave and frame type are taken from the answer itself, so a refused request is
    // still checked for a sound frame. A missing answer returns -1.
    auto statusOf = [&](const Bytes& frame, std::size_t dataLength) -> int {
        auto body = c.Exchange(frame);
        if (!body)
            return -1;
        Bytes data(dataLength + 1, 0);
        auto check = CheckResponseBody(body->data(), body->size(), (*body)[0], (*body)[1], true, data.data(),
                                       dataLength);
        EXPECT_EQ(check.check, BodyCheck::Ok);
        return check.status;
    };
    std::uint8_t param[] = {200};
    // Each bad request still gets a well-formed answer whose status byte tells why it was refused.
    EXPECT_EQ(statusOf(BuildRequestFrame(1, 0x30, nullptr, 0), 0), 0x80) << "unknown frame type";
    EXPECT_EQ(statusOf(BuildRequestFrame(1, ft::STEPVersion, nullptr, 0), 0), 0x80) << "STEP command on a SERVO";
    EXPECT_EQ(statusOf(BuildRequestFrame(1, ft::GetParameter, param, 1), 4), 0x81)
        << "no parameter 200; the answer keeps its length";
    EXPECT_EQ(statusOf(BuildRequestFrame(1, ft::GetParameter, nullptr, 0), 0), 0x82) << "request too short";
    auto broken = BuildRequestFrame(1, ft::GetAxisStatus, nullptr, 0);
    // Flipping one bit of the CRC low byte makes the drive reject the request's CRC rather than
    // ignore the frame.
    broken[4] ^= 0x10; // CRC low byte
    EXPECT_EQ(statusOf(broken, 0), 0xAA) << "CRC of the request";
    // No drive answers slave 9. The line counts the request as unaddressed, and the client gets
    // nothing back.
    EXPECT_EQ(statusOf(BuildRequestFrame(9, ft::GetAxisStatus, nullptr, 0), 0), -1) << "no drive at slave 9";
    EXPECT_EQ(c.sim.line.Counts().unaddressed, 1u);
}

} // namespace
} // namespace tavo::sim
