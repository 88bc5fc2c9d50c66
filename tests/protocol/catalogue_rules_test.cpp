// The special rules of the catalogue: information texts, position table
// result bytes, motion waits, quiet commands and time-outs.
#include "CatalogueFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

using namespace tavo;
using namespace tavo::test;

namespace {

// Each case gets its own COM number and line.
unsigned NextCom()
{
    // Numbering starts at 20, clear of the 9 the shared fixture uses. Each call hands out the next
    // number, so no two drives in this program ever open the same line.
    static unsigned com = 20;
    return com++;
}

// Appends b to the copy a and returns it. For example, Join({30}, Text("AB")) gives {30, 'A',
// 'B'}: a number byte followed by its text.
Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The raw characters of s, with no terminator, as a drive puts text on the wire.
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Counts the requests whose frame type byte, at index 1 after the slave byte, equals type. A
// request shorter than two bytes is skipped rather than read out of range.
std::size_t CountFrameType(const std::vector<Bytes>& requests, std::uint8_t type)
{
    std::size_t n = 0;
    for (const auto& r : requests)
        n += r.size() > 1 && r[1] == type;
    return n;
}

// Counts overlapping matches too, because after each hit the search resumes one character further
// on: "aaa" holds "aa" twice.
std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// ---------------------------------------------------------------------------

TEST(CatalogueInfo, InformationAnswersOfEveryLength)
{
    // One information call: which command to use, the buffer size passed to it, the data the drive
    // answers with, and the code, number and text expected back.
    struct InfoCase {
        const char* name;
        bool motor;
        std::uint32_t bufferSize;
        Bytes answer;
        std::uint8_t code;
        int number; // -1: left untouched
        std::string text;
    };
    const std::string letters = "ABCDEFGHIJKL";
    // The cases trace the limits. A 10-byte answer is a number byte plus 9 characters. An empty
    // answer and a 300-byte answer both end as receive errors. Text is cut to the buffer with no
    // room kept for a terminator, so 12 letters into 8 bytes give "ABCDEFGH", and 249 characters
    // keep only 248.
    const InfoCase cases[] = {
        {"10 data bytes: number and 9 characters", false, 256, Join({30}, Text("ABCDEFGHI")), 0, 30, "ABCDEFGHI"},
        {"number only", false, 256, {10}, 0, 10, ""},
        {"no data at all", false, 256, {}, DMC_RECVPACKET_ERROR, -1, ""},
        {"300 data bytes overflow the receiver", false, 256, Bytes(300, 'Z'), DMC_RECVPACKET_ERROR, -1, ""},
        {"text cut to a small buffer fills it", false, 8, Join({5}, Text(letters)), 0, 5, "ABCDEFGH"},
        {"248 characters fill a 256-byte buffer", false, 256, Join({1}, Bytes(248, 'q')), 0, 1,
         std::string(248, 'q')},
        {"longer text cut to 248", false, 256, Join({1}, Bytes(249, 'q')), 0, 1, std::string(248, 'q')},
        {"motor information alike", true, 16, Join({44}, Text("MT-60 long motor name")), 0, 44, "MT-60 long motor"},
        {"a 248-byte motor text fills a 248-byte buffer whole", true, 248, Join({7}, Bytes(248, 'm')), 0, 7,
         std::string(248, 'm')},
        {"a 247-byte text in a 248-byte buffer stays terminated", true, 248, Join({7}, Bytes(247, 'm')), 0, 7,
         std::string(247, 'm')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a drive on a line number not used before in this program.
        CDriveOnPty drive(NextCom());
        ASSERT_TRUE(drive.opened);
        drive.AnswerAll(0, c.answer);
        // Guard bytes after the buffer show that nothing is written past it.
        std::vector<char> memory(c.bufferSize + 4, 'x');
        // 0xEE is a marker: a case whose number is -1 expects it unchanged, which shows that a
        // rejected answer writes no number.
        std::uint8_t number = 0xEE;
        // Both variants are asked for slave 2 with the same buffer size, so the motor cases and
        // the board cases follow the same length rules.
        std::uint8_t code = c.motor ? drive.comm.DoCmdGetMotorInfo(2, number, memory.data(), c.bufferSize)
                                    : drive.comm.DoCmdGetBoardInfo(2, number, memory.data(), c.bufferSize);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(number, c.number < 0 ? 0xEE : c.number);
        // Read as a bounded text: one that fills the buffer has no terminator.
        EXPECT_EQ(std::string(memory.data(), strnlen(memory.data(), c.bufferSize)), c.text);
        // The four guard bytes must still read xxxx whatever the answer length. For example, a
        // 248-character motor text into a 248-byte buffer stops exactly at its end.
        EXPECT_EQ(std::string(memory.end() - 4, memory.end()), "xxxx");
        // Only the 300-byte case goes past 256. Exactly one request proves that an overflowing
        // answer is not asked for again.
        if (c.answer.size() > 256) {
            EXPECT_EQ(drive.peer.RequestCount(), 1u); // an overflow is not asked again
        }
    }
}

// The STEP version answer must be exactly as long as the buffer. Ten bytes into a 10-byte buffer
// keep 9 characters and a terminator, and 11 bytes are refused.
TEST(CatalogueInfo, STEPVersionExpectsTheBufferSizeAndStaysTerminated)
{
    CDriveOnPty drive(NextCom());
    ASSERT_TRUE(drive.opened);
    drive.AnswerAll(0, Text("0123456789"));
    // 14 bytes: the 10 handed to the call plus 4 guard bytes that must stay 'x'.
    char memory[14];
    std::memset(memory, 'x', sizeof memory);
    EXPECT_EQ(drive.comm.DoCmdSTEPVersion(1, memory, 10), 0);
    // The tenth answer byte gives way to the terminator, so the text stops at index 9.
    EXPECT_STREQ(memory, "012345678");
    EXPECT_EQ(std::string(memory + 10, 4), "xxxx");
    // Eleven bytes break the exact length.
    drive.AnswerAll(0, Text("0123456789A"));
    EXPECT_EQ(drive.comm.DoCmdSTEPVersion(1, memory, 10), DMC_RECVPACKET_ERROR);
    // After the refused answer the buffer reads as empty text, so "012345678" from the earlier
    // call does not survive a failed one.
    EXPECT_STREQ(memory, "");
}

// ---------------------------------------------------------------------------

enum class TableOp { WriteItem, ReadROM, WriteROM };

// Table commands fold their result byte into the returned code, and its meaning differs by
// command: WriteItem succeeds on 1, while ReadROM and WriteROM succeed on 0.
TEST(CataloguePosTable, ResultByteRules)
{
    struct ResultCase {
        const char* name;
        TableOp op;
        std::optional<std::uint8_t> status; // none: the drive stays silent
        Bytes data;
        bool closed;
        std::uint8_t code;
    };
    // WriteItem turns a zero result, a refusal without data, a time-out and a closed port into
    // DMM_POSTABLE_ERROR, but passes on a refusal that carries data. ReadROM reports a time-out, a
    // refusal and a closed port as themselves. WriteROM turns a failure without data into a
    // receive error.
    const ResultCase cases[] = {
        {"write item accepted", TableOp::WriteItem, 0, {1}, false, 0},
        {"write item result 0", TableOp::WriteItem, 0, {0}, false, DMM_POSTABLE_ERROR},
        {"write item refused with a result", TableOp::WriteItem, DMP_DATAERROR, {1}, false, DMP_DATAERROR},
        {"write item refused without data", TableOp::WriteItem, DMP_FRAMETYPEERROR, {}, false, DMM_POSTABLE_ERROR},
        {"write item timed out", TableOp::WriteItem, std::nullopt, {}, false, DMM_POSTABLE_ERROR},
        {"write item on a closed port", TableOp::WriteItem, 0, {1}, true, DMM_POSTABLE_ERROR},
        {"read ROM result 1", TableOp::ReadROM, 0, {1}, false, DMM_POSTABLE_ERROR},
        {"read ROM result 0", TableOp::ReadROM, 0, {0}, false, 0},
        {"read ROM timed out", TableOp::ReadROM, std::nullopt, {}, false, DMC_TIMEOUT_ERROR},
        {"read ROM unknown to the drive", TableOp::ReadROM, DMP_FRAMETYPEERROR, {}, false, DMP_FRAMETYPEERROR},
        {"read ROM on a closed port", TableOp::ReadROM, 0, {0}, true, DMC_DISCONNECTED},
        {"write ROM result 2", TableOp::WriteROM, 0, {2}, false, DMM_POSTABLE_ERROR},
        {"write ROM result 0", TableOp::WriteROM, 0, {0}, false, 0},
        {"write ROM failure without data", TableOp::WriteROM, DMP_RUNFAIL, {}, false, DMC_RECVPACKET_ERROR},
        {"write ROM on a closed port", TableOp::WriteROM, 0, {0}, true, DMC_DISCONNECTED},
    };
    // A 64-byte record of 0x11, used only by WriteItem.
    const Bytes record(64, 0x11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDriveOnPty drive(NextCom());
        ASSERT_TRUE(drive.opened);
        // With no status, no responder is set, so the drive stays silent and the call waits out
        // its time-out.
        if (c.status)
            drive.AnswerAll(*c.status, c.data);
        // The peer is already set to answer when the port closes, so a request count of zero shows
        // that the call itself refused to send.
        if (c.closed)
            drive.comm.ClosePort();
        // 0xFF is not an expected code in any case, so a call that never assigned code fails the
        // check.
        std::uint8_t code = 0xFF;
        switch (c.op) {
        case TableOp::WriteItem: code = drive.comm.DRV_PosTableWriteItem(1, 3, record.data()); break;
        case TableOp::ReadROM: code = drive.comm.DRV_PosTableReadROM(1); break;
        case TableOp::WriteROM: code = drive.comm.DRV_PosTableWriteROM(1); break;
        }
        EXPECT_EQ(code, c.code);
        if (c.closed) {
            EXPECT_EQ(drive.peer.RequestCount(), 0u);
        }
    }
}

// ---------------------------------------------------------------------------

constexpr std::uint32_t M = kAxisMotioning;
// Short names for the axis status bits that the scripted polls combine. For example, M | P is in
// position while still moving.
constexpr std::uint32_t P = kAxisInPosition;
constexpr std::uint32_t O = kAxisOrgReturning;

// One answer to a status poll (frame type 0x40): the 32-bit axis status and the status byte sent
// with it.
struct Poll {
    std::uint32_t status;
    std::uint8_t code = 0; // the drive's status byte for this poll
};

// A move asked to wait sends its command once, then polls the axis status until the motion has
// ended. The cases show which bits end which wait and which failures stop it early.
TEST(CatalogueWait, WaitsPollTheAxisStatusUntilTheMotionEnds)
{
    using Call = std::function<std::uint8_t(CCommInterface&)>;
    struct WaitCase {
        const char* name;
        Call call;
        std::uint8_t moveStatus;
        std::vector<Poll> polls; // the last one repeats
        std::uint8_t code;
        // pollCount counts the 0x40 requests; moveCount counts all other requests.
        std::size_t pollCount;
        std::size_t moveCount;
    };
    // "in-position mode" answers M, 0, 0, P and ends on the fourth poll, since that wait needs the
    // in-position bit with no motion; M | P does not count. The origin wait needs both the motion
    // and origin bits clear: M, O, O | P, 0 ends on poll 4. Slave 16 is refused by the wait after
    // the move has already gone out.
    const WaitCase cases[] = {
        {"abs move waits while motioning", [](CCommInterface& c) { return c.DRV_MoveSingleAxisAbsPos(3, 100, 10, true); },
         0, {{M}, {M}, {0}}, 0, 3, 1},
        {"normal mode ignores in-position", [](CCommInterface& c) { return c.DRV_MoveSingleAxisAbsPos(3, 1, 1, true); },
         0, {{0}}, 0, 1, 1},
        {"motion wait ignores origin returning", [](CCommInterface& c) { return c.DRV_MoveSingleAxisIncPos(3, 1, 1, true); },
         0, {{O}}, 0, 1, 1},
        {"inc move", [](CCommInterface& c) { return c.DRV_MoveSingleAxisIncPos(3, -5, 10, true); }, 0, {{M}, {0}}, 0,
         2, 1},
        {"move stop", [](CCommInterface& c) { return c.DRV_MoveStop(3, true); }, 0, {{M}, {0}}, 0, 2, 1},
        {"emergency stop", [](CCommInterface& c) { return c.DRV_EmergencyStop(3, true); }, 0, {{M}, {0}}, 0, 2, 1},
        {"move to limit", [](CCommInterface& c) { return c.DRV_MoveToLimit(3, 10, 1, true); }, 0, {{M}, {M}, {0}}, 0,
         3, 1},
        {"in-position mode waits for the bit", [](CCommInterface& c) { return c.WaitMotionEnd(3, true); }, 0,
         {{M}, {0}, {0}, {P}}, 0, 4, 0},
        {"in position while still moving does not count", [](CCommInterface& c) { return c.WaitMotionEnd(3, true); },
         0, {{M | P}, {P}}, 0, 2, 0},
        {"origin waits for both bits", [](CCommInterface& c) { return c.DRV_MoveOriginSingleAxis(3, true); }, 0,
         {{M}, {O}, {O | P}, {0}}, 0, 4, 1},
        {"origin already done", [](CCommInterface& c) { return c.DRV_MoveOriginSingleAxis(3, true); }, 0, {{0}}, 0,
         1, 1},
        {"a failed poll ends the wait", [](CCommInterface& c) { return c.DRV_MoveSingleAxisAbsPos(3, 1, 1, true); },
         0, {{M}, {M, DMP_RUNFAIL}}, DMP_RUNFAIL, 2, 1},
        {"refused move does not wait", [](CCommInterface& c) { return c.DRV_MoveSingleAxisAbsPos(3, 1, 1, true); },
         DMP_DATAERROR, {{M}}, DMP_DATAERROR, 0, 1},
        {"no wait asked", [](CCommInterface& c) { return c.DRV_MoveSingleAxisAbsPos(3, 1, 1, false); }, 0, {{M}}, 0,
         0, 1},
        {"slave 16: move sent, wait refused", [](CCommInterface& c) { return c.DRV_MoveSingleAxisAbsPos(16, 1, 1, true); },
         0, {{0}}, DMM_INVALID_SLAVE_NUM, 0, 1},
        {"origin wait on slave 16", [](CCommInterface& c) { return c.WaitOriginEnd(16); }, 0, {{0}},
         DMM_INVALID_SLAVE_NUM, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDriveOnPty drive(NextCom());
        ASSERT_TRUE(drive.opened);
        // Shared through a pointer so that every copy of the responder counts into one counter.
        auto polls = std::make_shared<std::size_t>(0);
        const std::vector<Poll> script = c.polls;
        const std::uint8_t moveStatus = c.moveStatus;
        drive.AnswerWith([polls, script, moveStatus](const Bytes& request) {
            // Any frame other than a status poll is the move or stop command itself, answered with
            // moveStatus and no data.
            if (request[1] != 0x40)
                return Response(request[0], request[1], moveStatus);
            // Past the end of the script the last poll repeats. The index is min(polls, size - 1),
            // so the script {M, 0} answers M, 0, 0, and so on.
            const Poll& p = script[std::min(*polls, script.size() - 1)];
            ++*polls;
            // The status word goes lowest byte first: 0x08040000 is sent as 00 00 04 08.
            Bytes word = {static_cast<std::uint8_t>(p.status), static_cast<std::uint8_t>(p.status >> 8),
                          static_cast<std::uint8_t>(p.status >> 16), static_cast<std::uint8_t>(p.status >> 24)};
            return Response(request[0], request[1], p.code, word);
        });
        EXPECT_EQ(c.call(drive.comm), c.code);
        auto requests = drive.peer.Requests();
        EXPECT_EQ(CountFrameType(requests, 0x40), c.pollCount);
        // Whatever is not a poll must be the single move command, or none for a plain wait.
        EXPECT_EQ(requests.size() - CountFrameType(requests, 0x40), c.moveCount);
        // Stops the scripted peer answering before this case's drive is destroyed.
        drive.peer.Stop();
    }
}

// ---------------------------------------------------------------------------

using Call = std::function<std::uint8_t(CCommInterface&)>;

// With no responder every call times out. Firmware type and check alive must leave no timeout line
// in the serial log, while axis status and board info leave three each.
TEST(CatalogueTiming, QuietCommandsLeaveNoTimeoutLines)
{
    struct QuietCase {
        const char* name;
        Call call;
        bool quiet;
    };
    const QuietCase cases[] = {
        {"firmware type", [](CCommInterface& c) { std::uint8_t t; return c.DoCmdGetFirmwareType(1, t); }, true},
        {"check alive", [](CCommInterface& c) { return c.DoCmdCheckAlive(1, 50); }, true},
        {"axis status", [](CCommInterface& c) { std::uint32_t s; return c.DRV_GetAxisStatus(1, s); }, false},
        {"board info", [](CCommInterface& c) { std::uint8_t m; char t[32]; return c.DoCmdGetBoardInfo(1, m, t, 32); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDriveOnPty drive(NextCom());
        ASSERT_TRUE(drive.opened);
        EXPECT_EQ(c.call(drive.comm), DMC_TIMEOUT_ERROR);
        // The log is read from the file named for the fixed clock time, so all of a case's lines
        // are in one file.
        EXPECT_EQ(Occurrences(drive.Log(), "Recv Timeout [Nothing received]"), c.quiet ? 0u : 3u);
    }
}

// A drive that answers late: a command whose time-out is longer than the delay
// takes the answer on its first attempt; a shorter one has timed out first.
TEST(CatalogueTiming, EachCommandWaitsItsOwnTimeOut)
{
    // type is the frame type the late answer carries, delayMs holds that answer back, and timesOut
    // says whether a Recv Timeout line must appear.
    struct DelayCase {
        const char* name;
        std::uint8_t type;
        Call call;
        int delayMs;
        bool timesOut;
        Bytes answer;
    };
    // 250 ms is within the time-out of the first group. Clear position waits beyond 900 ms, table
    // to ROM beyond 1700 ms, and check alive takes its 700 ms from the caller. Set parameter, full
    // status and table item have timed out before a 300 ms answer arrives.
    const DelayCase cases[] = {
        {"save all parameters", 0x10, [](CCommInterface& c) { return c.DRV_SaveAllParameters(1); }, 250, false, {}},
        {"ROM parameter", 0x11, [](CCommInterface& c) { std::int32_t v; return c.DRV_GetROMParameter(1, 0, v); }, 250, false,
         {0, 0, 0, 0}},
        {"I/O map from ROM", 0x26, [](CCommInterface& c) { return c.DRV_IOAssignMapReadROM(1); }, 250, false, {0}},
        {"servo enable", 0x2A, [](CCommInterface& c) { return c.DRV_ServoEnable(1, 1); }, 250, false, {}},
        {"motor block", 0x0E, [](CCommInterface& c) { std::uint8_t b[64]; return c.DoCmdSTEPGetMotorDB(1, b); }, 250, false,
         Bytes(64, 1)},
        {"set motor block", 0x0F, [](CCommInterface& c) { return c.DoCmdSTEPSetMotorDB(1, 1); }, 250, false, {}},
        {"table from ROM", 0x62, [](CCommInterface& c) { return c.DRV_PosTableReadROM(1); }, 250, false, {0}},
        {"clear position", 0x56, [](CCommInterface& c) { return c.DRV_ClearPosition(1); }, 900, false, {}},
        {"table to ROM", 0x63, [](CCommInterface& c) { return c.DRV_PosTableWriteROM(1); }, 1700, false, {0}},
        {"check alive with the caller's time-out", 0x51, [](CCommInterface& c) { return c.DoCmdCheckAlive(1, 700); }, 300,
         false, {0, 0, 0, 0}},
        {"set parameter", 0x12, [](CCommInterface& c) { return c.DRV_SetParameter(1, 1, 1); }, 300, true, {}},
        {"full status", 0x43, [](CCommInterface& c) { CCommInterface::XFullStatus s; return c.DoCmdGetFullStatus(1, s); },
         300, true, Bytes(32, 0)},
        {"table item", 0x60, [](CCommInterface& c) { std::uint8_t r[64]; return c.DRV_PosTableReadItem(1, 0, r); }, 300,
         true, Bytes(64, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDriveOnPty drive(NextCom());
        ASSERT_TRUE(drive.opened);
        // Only this one delayed reply is queued, and no fallback is set, so a later attempt finds
        // nothing to answer it.
        PeerReply late(Response(1, c.type, 0, c.answer));
        late.delayMs = c.delayMs;
        drive.peer.Push(late);
        const std::uint8_t code = c.call(drive.comm);
        // Any timeout line counts, even if a later attempt caught the late answer.
        const bool timedOut = drive.Log().find("Recv Timeout") != std::string::npos;
        EXPECT_EQ(timedOut, c.timesOut);
        // The code is checked only for the commands that must take the answer on their first
        // attempt.
        if (!c.timesOut) {
            EXPECT_EQ(code, 0);
        }
    }
}

} // namespace
