// Every catalogue operation on the wire: request bytes, accepted answer length
// and unpacking.
#include "CatalogueFixture.h"

#include "link/Crc16.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

using namespace tavo;
using namespace tavo::test;

namespace {

// Uppercase hex, two digits per byte with no separators: {0x0A, 0xFF} gives "0AFF". The 4-byte
// buffer holds two digits and a terminator.
std::string Hex(const std::uint8_t* p, std::size_t n)
{
    std::string out;
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        out += b;
    }
    return out;
}

// Fixed width with a 0x prefix, so 0x202001 prints as "0x00202001" and status words compare as
// text.
std::string Hex32(std::uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// n bytes counting up from start by step, wrapping modulo 256. For example, Sequence(64, 0xA0, 1)
// runs from 0xA0 to 0xDF.
Bytes Sequence(std::size_t n, std::uint8_t start, std::uint8_t step)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(start + i * step);
    return out;
}

// The characters of s, zero-padded up to padTo. A longer s is kept whole, not cut.
Bytes Text(const std::string& s, std::size_t padTo = 0)
{
    Bytes out(s.begin(), s.end());
    if (out.size() < padTo)
        out.resize(padTo, 0);
    return out;
}

// Returns a with b appended, used to put a number byte or item header in front of data.
Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Call = std::function<std::uint8_t(CCommInterface&, std::string& unpacked)>;

// One operation on the wire: how to call it and print its outputs, the exact request it must send,
// and the answer data that makes it succeed.
struct WireCase {
    const char* name;
    Call call;
    Bytes request; // slave, frame type, data
    Bytes answer;  // data of a successful answer
    // The outputs as text, empty for commands that only return a code.
    std::string unpacked;
};

const Bytes kRecord = Sequence(64, 0xA0, 1); // holds 0xAA, so stuffing is on the way
// 32 bytes 1, 8, 15, and so on, standing in for the table's data bitmap.
const Bytes kBitmap32 = Sequence(32, 1, 7);
// 64 distinct bytes 0x10, 0x13, and so on, so a byte out of place in the motor block shows up.
const Bytes kMotorDB = Sequence(64, 0x10, 3);
// Padded to 247 bytes in its case, the answer length STEPVersion takes with a 256-byte buffer; a
// 246-byte answer is rejected further down.
const std::string kStepVersion = "Tavo-STEP Bipolar Version 1.0/1 (build 7)";

// The cases pin down byte order and value folding. Multi-byte values go lowest byte first: 10000
// as 10 27, and -134217727 (0xF8000001) as 01 00 00 F8. Flag arguments are folded to 0 or 1: level
// 5, servo 7, step alarm -1, limit 9, velocity direction 2 and next 2 all go as 1.
std::vector<WireCase> Cases()
{
    return {
        {"GetBoardInfo",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t model = 0;
             char text[256];
             // The text is printed as a C string, so the call must leave it terminated.
             auto r = c.DoCmdGetBoardInfo(1, model, text, sizeof text);
             u = std::to_string(model) + " " + text;
             return r;
         },
         {0x01, 0x01}, Join({30}, Text("Vima-Q 300 (V1.02.07)")), "30 Vima-Q 300 (V1.02.07)"},
        {"GetMotorInfo",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t motor = 0;
             char text[64];
             auto r = c.DoCmdGetMotorInfo(15, motor, text, sizeof text);
             u = std::to_string(motor) + " " + text;
             return r;
         },
         {0x0F, 0x05}, Join({17}, Text("MT-86M")), "17 MT-86M"},
        {"GetBaseResolution",
         [](CCommInterface& c, std::string& u) {
             std::uint16_t v = 0;
             auto r = c.DoCmdGetBaseResolution(0, v);
             u = std::to_string(v);
             return r;
         },
         {0x00, 0x06}, {0x10, 0x27}, "10000"},
        {"GetFirmwareType",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t t = 0;
             auto r = c.DoCmdGetFirmwareType(3, t);
             u = std::to_string(t);
             return r;
         },
         {0x03, 0x07}, {0x02}, "2"},
        {"STEPGetCurrent",
         [](CCommInterface& c, std::string& u) {
             std::uint16_t v = 0;
             // The 2 goes into the request as its one data byte; the answer E8 83 reads as 0x83E8
             // = 33768.
             auto r = c.DoCmdSTEPGetCurrent(3, 2, v);
             u = std::to_string(v);
             return r;
         },
         {0x03, 0x0B, 0x02}, {0xE8, 0x83}, "33768"},
        {"STEPSetCurrent", [](CCommInterface& c, std::string&) { return c.DoCmdSTEPSetCurrent(3, 0x1234); },
         {0x03, 0x0C, 0x34, 0x12}, {}, ""},
        {"STEPVersion",
         [](CCommInterface& c, std::string& u) {
             char text[256];
             auto r = c.DoCmdSTEPVersion(3, text, sizeof text);
             u = text;
             return r;
         },
         {0x03, 0x0D}, Text(kStepVersion, 247), kStepVersion},
        {"STEPGetMotorDB",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t block[64];
             auto r = c.DoCmdSTEPGetMotorDB(3, block);
             u = Hex(block, 64);
             return r;
         },
         {0x03, 0x0E}, kMotorDB, Hex(kMotorDB.data(), 64)},
        {"STEPSetMotorDB", [](CCommInterface& c, std::string&) { return c.DoCmdSTEPSetMotorDB(3, 5); },
         {0x03, 0x0F, 0x05}, {}, ""},
        {"SaveAllParameters", [](CCommInterface& c, std::string&) { return c.DRV_SaveAllParameters(3); },
         {0x03, 0x10}, {}, ""},
        {"GetROMParameter",
         [](CCommInterface& c, std::string& u) {
             std::int32_t v = 0;
             // FE FF FF FF, read as a signed 32-bit value, gives -2.
             auto r = c.DRV_GetROMParameter(3, 7, v);
             u = std::to_string(v);
             return r;
         },
         {0x03, 0x11, 0x07}, {0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
        {"SetParameter negative",
         [](CCommInterface& c, std::string&) { return c.DRV_SetParameter(3, 40, -134217727); },
         {0x03, 0x12, 0x28, 0x01, 0x00, 0x00, 0xF8}, {}, ""},
        {"SetParameter 0xAA byte", [](CCommInterface& c, std::string&) { return c.DRV_SetParameter(2, 3, 170); },
         {0x02, 0x12, 0x03, 0xAA, 0x00, 0x00, 0x00}, {}, ""},
        {"GetParameter",
         [](CCommInterface& c, std::string& u) {
             std::int32_t v = 0;
             // Parameter 255 fills the single parameter byte; 78 56 34 12 unpacks to 0x12345678 =
             // 305419896.
             auto r = c.DRV_GetParameter(3, 255, v);
             u = std::to_string(v);
             return r;
         },
         {0x03, 0x13, 0xFF}, {0x78, 0x56, 0x34, 0x12}, "305419896"},
        {"SetIOOutput", [](CCommInterface& c, std::string&) { return c.DRV_SetIOOutput(3, 0x00000101, 0x80000000); },
         {0x03, 0x20, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, {}, ""},
        {"SetIOInput", [](CCommInterface& c, std::string&) { return c.DRV_SetIOInput(3, 0x00202000, 0x1); },
         {0x03, 0x21, 0x00, 0x20, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00}, {}, ""},
        {"GetIOInput",
         [](CCommInterface& c, std::string& u) {
             std::uint32_t v = 0;
             auto r = c.DRV_GetIOInput(3, v);
             u = Hex32(v);
             return r;
         },
         {0x03, 0x22}, {0x01, 0x20, 0x20, 0x00}, "0x00202001"},
        {"GetIOOutput",
         [](CCommInterface& c, std::string& u) {
             std::uint32_t v = 0;
             auto r = c.DRV_GetIOOutput(3, v);
             u = Hex32(v);
             return r;
         },
         {0x03, 0x23}, {0x00, 0x00, 0x80, 0x00}, "0x00800000"},
        {"SetIOAssignMap level 5 goes as 1",
         [](CCommInterface& c, std::string&) { return c.DRV_SetIOAssignMap(3, 9, 0x00010000, 5); },
         {0x03, 0x24, 0x09, 0x00, 0x00, 0x01, 0x00, 0x01}, {}, ""},
        {"SetIOAssignMap unwired", [](CCommInterface& c, std::string&) { return c.DRV_SetIOAssignMap(3, 0, 0, 0); },
         {0x03, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {}, ""},
        {"GetIOAssignMap level 0x7F reads as 1",
         [](CCommInterface& c, std::string& u) {
             std::uint32_t mask = 0;
             // level starts at 9 so that its overwrite shows; the fifth answer byte, 0x7F, is
             // folded to 1.
             std::uint8_t level = 9;
             auto r = c.DRV_GetIOAssignMap(3, 4, mask, level);
             u = Hex32(mask) + " " + std::to_string(level);
             return r;
         },
         {0x03, 0x25, 0x04}, {0x04, 0x00, 0x00, 0x00, 0x7F}, "0x00000004 1"},
        {"GetIOAssignMap level 0",
         [](CCommInterface& c, std::string& u) {
             std::uint32_t mask = 0;
             std::uint8_t level = 9;
             // Item 30 goes as 0x1E, and a level byte of 0 stays 0.
             auto r = c.DRV_GetIOAssignMap(3, 30, mask, level);
             u = Hex32(mask) + " " + std::to_string(level);
             return r;
         },
         {0x03, 0x25, 0x1E}, {0x00, 0x00, 0x00, 0x80, 0x00}, "0x80000000 0"},
        {"IOAssignMapReadROM", [](CCommInterface& c, std::string&) { return c.DRV_IOAssignMapReadROM(3); },
         {0x03, 0x26}, {0x55}, ""},
        {"ServoEnable 7 goes as 1", [](CCommInterface& c, std::string&) { return c.DRV_ServoEnable(3, 7); },
         {0x03, 0x2A, 0x01}, {}, ""},
        {"ServoEnable off", [](CCommInterface& c, std::string&) { return c.DRV_ServoEnable(3, 0); },
         {0x03, 0x2A, 0x00}, {}, ""},
        {"ServoAlarmReset", [](CCommInterface& c, std::string&) { return c.DRV_ServoAlarmReset(3); }, {0x03, 0x2B},
         {}, ""},
        {"StepAlarmReset -1 goes as 1", [](CCommInterface& c, std::string&) { return c.DRV_StepAlarmReset(3, -1); },
         {0x03, 0x2C, 0x01}, {}, ""},
        {"MoveStop", [](CCommInterface& c, std::string&) { return c.DRV_MoveStop(3, false); }, {0x03, 0x31}, {}, ""},
        {"EmergencyStop", [](CCommInterface& c, std::string&) { return c.DRV_EmergencyStop(3, false); },
         {0x03, 0x32}, {}, ""},
        {"MoveOriginSingleAxis", [](CCommInterface& c, std::string&) { return c.DRV_MoveOriginSingleAxis(3, false); },
         {0x03, 0x33}, {}, ""},
        {"MoveSingleAxisAbsPos",
         [](CCommInterface& c, std::string&) { return c.DRV_MoveSingleAxisAbsPos(3, -1000, 50000, false); },
         {0x03, 0x34, 0x18, 0xFC, 0xFF, 0xFF, 0x50, 0xC3, 0x00, 0x00}, {}, ""},
        {"MoveSingleAxisIncPos",
         [](CCommInterface& c, std::string&) { return c.DRV_MoveSingleAxisIncPos(3, 0x7FFFFFFF, 1, false); },
         {0x03, 0x35, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00}, {}, ""},
        {"MoveToLimit plus", [](CCommInterface& c, std::string&) { return c.DRV_MoveToLimit(3, 2000, 9, false); },
         {0x03, 0x36, 0xD0, 0x07, 0x00, 0x00, 0x01}, {}, ""},
        {"MoveToLimit minus", [](CCommInterface& c, std::string&) { return c.DRV_MoveToLimit(3, 2000, 0, false); },
         {0x03, 0x36, 0xD0, 0x07, 0x00, 0x00, 0x00}, {}, ""},
        {"MoveVelocity minus", [](CCommInterface& c, std::string&) { return c.DRV_MoveVelocity(3, 300, 0); },
         {0x03, 0x37, 0x2C, 0x01, 0x00, 0x00, 0x00}, {}, ""},
        {"MoveVelocity plus", [](CCommInterface& c, std::string&) { return c.DRV_MoveVelocity(3, 300, 2); },
         {0x03, 0x37, 0x2C, 0x01, 0x00, 0x00, 0x01}, {}, ""},
        {"GetAxisStatus",
         [](CCommInterface& c, std::string& u) {
             std::uint32_t v = 0;
             auto r = c.DRV_GetAxisStatus(3, v);
             u = Hex32(v);
             return r;
         },
         {0x03, 0x40}, {0x00, 0x00, 0x04, 0x08}, "0x08040000"},
        {"GetFullStatus",
         [](CCommInterface& c, std::string& u) {
             // The 32 answer bytes unpack as the input, output and axis status words, then command
             // position, actual position, position error and velocity, each signed and lowest byte
             // first. Then comes a 16-bit running item, where 07 01 gives 263. For example, FB FF
             // FF FF is -5 and B0 04 00 00 is 1200.
             CCommInterface::XFullStatus s;
             auto r = c.DoCmdGetFullStatus(3, s);
             std::ostringstream o;
             o << Hex32(s.inputStatus) << " " << Hex32(s.outputStatus) << " " << Hex32(s.axisStatus) << " "
               << s.commandPos << " " << s.actualPos << " " << s.posError << " " << s.actualVel << " "
               << s.runningItem;
             u = o.str();
             return r;
         },
         {0x03, 0x43},
         {0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xFB, 0xFF, 0xFF, 0xFF,
          0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xB0, 0x04, 0x00, 0x00, 0x07, 0x01, 0xEE, 0xEE},
         "0x00000003 0x00000100 0x08000000 -5 -4 -1 1200 263"},
        {"SetCommandPos", [](CCommInterface& c, std::string&) { return c.DRV_SetCommandPos(3, -1); },
         {0x03, 0x50, 0xFF, 0xFF, 0xFF, 0xFF}, {}, ""},
        {"CheckAlive", [](CCommInterface& c, std::string&) { return c.DoCmdCheckAlive(3, 100); }, {0x03, 0x51},
         {1, 2, 3, 4}, ""},
        {"SetActualPos", [](CCommInterface& c, std::string&) { return c.DRV_SetActualPos(3, 0x01020304); },
         {0x03, 0x52, 0x04, 0x03, 0x02, 0x01}, {}, ""},
        {"ClearPosition", [](CCommInterface& c, std::string&) { return c.DRV_ClearPosition(3); }, {0x03, 0x56}, {},
         ""},
        {"PosTableReadItem",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t record[64];
             // Item 0x0102 goes as 02 01. The 64-byte record holds 0xAA, so the answer must come
             // back through unstuffing to match.
             auto r = c.DRV_PosTableReadItem(3, 0x0102, record);
             u = Hex(record, 64);
             return r;
         },
         {0x03, 0x60, 0x02, 0x01}, kRecord, Hex(kRecord.data(), 64)},
        {"PosTableWriteItem", [](CCommInterface& c, std::string&) { return c.DRV_PosTableWriteItem(3, 511, kRecord.data()); },
         Join({0x03, 0x61, 0xFF, 0x01}, kRecord), {0x01}, ""},
        {"PosTableReadROM", [](CCommInterface& c, std::string&) { return c.DRV_PosTableReadROM(3); }, {0x03, 0x62},
         {0x00}, ""},
        {"PosTableWriteROM", [](CCommInterface& c, std::string&) { return c.DRV_PosTableWriteROM(3); },
         {0x03, 0x63}, {0x00}, ""},
        {"PosTableRunItem", [](CCommInterface& c, std::string&) { return c.DRV_PosTableRunItem(3, 300); },
         {0x03, 0x64, 0x2C, 0x01}, {}, ""},
        {"PosTableIsData",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t bitmap[32];
             auto r = c.DoCmdPosTableIsData(3, bitmap);
             u = Hex(bitmap, 32);
             return r;
         },
         {0x03, 0x65}, kBitmap32, Hex(kBitmap32.data(), 32)},
        {"PosTableRunOneItem next 2 goes as 1",
         [](CCommInterface& c, std::string&) { return c.DRV_PosTableRunOneItem(3, 2, 0x0203); },
         {0x03, 0x68, 0x01, 0x03, 0x02}, {}, ""},
        {"PosTableRunOneItem no next",
         [](CCommInterface& c, std::string&) { return c.DRV_PosTableRunOneItem(3, 0, 5); },
         {0x03, 0x68, 0x00, 0x05, 0x00}, {}, ""},
        {"PosTableStepState",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t s = 0;
             auto r = c.DoCmdPosTableStepState(3, s);
             u = std::to_string(s);
             return r;
         },
         {0x03, 0x69}, {0x01}, "1"},
        {"PosTableIsDataEx block 2",
         [](CCommInterface& c, std::string& u) {
             std::uint8_t bitmap[8];
             // Block 2 covers items 128 to 191. Bit 0 of the first byte marks 128 and the top bit
             // of the last byte marks 191, which gives "128 191 ".
             const std::uint32_t block = 2;
             auto r = c.DoCmdPosTableIsDataEx(3, block, bitmap);
             for (std::uint32_t j = 0; j < 64; ++j)
                 if (IsItemMarked(bitmap, sizeof bitmap, j))
                     u += std::to_string(64 * block + j) + " ";
             return r;
         },
         {0x03, 0x6C, 0x02, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, "128 191 "},
    };
}

class CatalogueWire : public CatalogueFixture {};

// Runs every case in order on the one connection, counting requests from the number seen before
// each call.
TEST_F(CatalogueWire, EveryOperationSendsItsRequestAndUnpacksItsAnswer)
{
    // The responder may read answer while the test body is replacing it, so both sides lock m.
    std::mutex m;
    Bytes answer;
    drive.AnswerWith([&](const Bytes& request) {
        std::lock_guard lock(m);
        return Response(request[0], request[1], 0, answer);
    });
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(m);
            answer = c.answer;
        }
        // Taken before the call, since earlier cases' requests stay in the peer's record.
        const std::size_t before = peer.RequestCount();
        std::string unpacked;
        EXPECT_EQ(c.call(comm, unpacked), 0);
        auto requests = peer.Requests();
        // One exchange, one attempt: the answer had exactly the expected length.
        ASSERT_EQ(requests.size(), before + 1);
        const Bytes& body = requests.back();
        // CRC-16/Modbus over a body with its own CRC appended comes out as zero, which shows the
        // request carried a valid CRC.
        EXPECT_EQ(Crc16Modbus(body.data(), body.size()), 0);
        // Compared after the two CRC bytes are dropped, so the expected requests list only slave,
        // frame type and data.
        EXPECT_EQ(RequestWithoutCrc(body), c.request);
        EXPECT_EQ(unpacked, c.unpacked);
    }
}

// An answer that fails our CRC check is asked for again only by the commands
// whose repetition does no harm; a command that changes the drive is sent once.
TEST_F(CatalogueWire, CorruptedAnswerIsAskedAgainOnlyByHarmlessCommands)
{
    // The frame types allowed to ask three times; the other types in the cases are sent once.
    const std::uint8_t harmless[] = {0x01, 0x05, 0x06, 0x07, 0x0B, 0x0D, 0x0E, 0x11, 0x13, 0x22, 0x23,
                                     0x25, 0x26, 0x40, 0x43, 0x51, 0x60, 0x62, 0x65, 0x69, 0x6C};
    std::mutex m;
    Bytes answer;
    drive.AnswerWith([&](const Bytes& request) {
        std::lock_guard lock(m);
        Bytes body = {request[0], request[1], 0};
        body.insert(body.end(), answer.begin(), answer.end());
        // XOR with 0x0101 flips one bit in each CRC byte, so every answer fails the check while
        // its length stays right.
        const std::uint16_t crc = Crc16Modbus(body.data(), body.size()) ^ 0x0101;
        body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        body.push_back(static_cast<std::uint8_t>(crc >> 8));
        return StuffFrame(body);
    });
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(m);
            answer = c.answer;
        }
        // The second request byte is the frame type, which decides whether the call may ask again.
        const std::uint8_t type = c.request[1];
        const bool again = std::find(std::begin(harmless), std::end(harmless), type) != std::end(harmless);
        const std::size_t before = peer.RequestCount();
        std::string ignored;
        const std::uint8_t code = c.call(comm, ignored);
        // A table write reads its missing result byte as a table error.
        const std::uint8_t expected =
            type == 0x61 ? std::uint8_t{DMM_POSTABLE_ERROR} : std::uint8_t{DMC_CRCFAILED_ERROR};
        EXPECT_EQ(code, expected);
        // Three requests for a harmless command, one for any other.
        EXPECT_EQ(peer.RequestCount() - before, again ? 3u : 1u);
    }
}

// One data byte more or less than the command expects is not accepted; the
// exchange ends as a receive error after its retries.
TEST_F(CatalogueWire, AnswerOfTheWrongLengthIsRejected)
{
    struct LengthCase {
        const char* name;
        Call call;
        Bytes answer;
    };
    // Each answer is one byte off from the length its command accepts: 3 for 4, 33 for 32, 4 for
    // 5, 246 for 247, and 9 for 8.
    const LengthCase cases[] = {
        {"GetParameter short",
         [](CCommInterface& c, std::string&) {
             std::int32_t v = 0;
             return c.DRV_GetParameter(1, 1, v);
         },
         {1, 2, 3}},
        {"GetFullStatus long",
         [](CCommInterface& c, std::string&) {
             CCommInterface::XFullStatus s;
             return c.DoCmdGetFullStatus(1, s);
         },
         Bytes(33, 0)},
        {"GetIOAssignMap short",
         [](CCommInterface& c, std::string&) {
             std::uint32_t m = 0;
             std::uint8_t l = 0;
             return c.DRV_GetIOAssignMap(1, 1, m, l);
         },
         {1, 0, 0, 0}},
        {"STEPVersion of 246 bytes",
         [](CCommInterface& c, std::string&) {
             char text[256];
             return c.DoCmdSTEPVersion(1, text, sizeof text);
         },
         Bytes(246, 'x')},
        {"PosTableIsDataEx long",
         [](CCommInterface& c, std::string&) {
             std::uint8_t b[8];
             return c.DoCmdPosTableIsDataEx(1, 0, b);
         },
         Bytes(9, 0)},
    };
    // A new responder replaces the fixture's earlier one; it answers every request with the
    // current case's data.
    std::mutex m;
    Bytes answer;
    drive.AnswerWith([&](const Bytes& request) {
        std::lock_guard lock(m);
        return Response(request[0], request[1], 0, answer);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(m);
            answer = c.answer;
        }
        std::string ignored;
        // Each call ends with the receive error once its attempts are spent.
        EXPECT_EQ(c.call(comm, ignored), DMC_RECVPACKET_ERROR);
    }
}

// A drive's refusal leaves single values as they were.
TEST_F(CatalogueWire, RefusedCommandLeavesOutputsUntouched)
{
    // The refusal carries a full four-byte value, so only the status byte keeps it from being
    // unpacked.
    drive.AnswerAll(DMP_DATAERROR, {0x11, 0x22, 0x33, 0x44});
    std::int32_t param = -77;
    // param keeps -77, so a refused ROM parameter is not written.
    EXPECT_EQ(comm.DRV_GetROMParameter(1, 1, param), DMP_DATAERROR);
    EXPECT_EQ(param, -77);
    // Five bytes, the length GetIOAssignMap unpacks, sent with the refusal status.
    drive.AnswerAll(DMP_DATAERROR, {0x11, 0x22, 0x33, 0x44, 0x55});
    std::uint32_t mask = 0xDEAD;
    std::uint8_t level = 7;
    EXPECT_EQ(comm.DRV_GetIOAssignMap(1, 1, mask, level), DMP_DATAERROR);
    EXPECT_EQ(mask, 0xDEADu);
    EXPECT_EQ(level, 7);

    // 32 bytes, the full status length, sent with a run-failure status.
    drive.AnswerAll(DMP_RUNFAIL, Bytes(32, 0x5A));
    CCommInterface::XFullStatus status;
    status.actualPos = 123;
    EXPECT_EQ(comm.DoCmdGetFullStatus(1, status), DMP_RUNFAIL);
    // actualPos keeps 123, so the refused answer is not unpacked into it.
    EXPECT_EQ(status.actualPos, 123);
}

} // namespace
