// What the transport does with a request whose answer is lost, damaged or
// late, as the simulated drive sees it.
#include "SimLineFixture.h"

#include "protocol/FrameTypes.h"
#include "protocol/ReturnCodes.h"

#include <functional>

namespace tavo::sim {
namespace {

using test::CSimOnLine;

// One catalogue entry pairs a frame type with the master call that sends it and with how many
// requests reach the drive when every answer is lost. That count is 1 for a request the drive may
// have acted on and 3 for a read, which the transport repeats.
struct Operation {
    std::uint8_t frameType;
    unsigned sends; // requests that reach the drive when every answer is lost
    std::function<std::uint8_t(CCommInterface&)> call;
};

// Every operation of the catalogue on slave 1: a request the drive may have
// acted on reaches it once, a read three times.
std::vector<Operation> Catalogue()
{
    namespace ft = frametype;
    // The lambdas capture nothing, so the buffers they pass must have static storage. Every entry
    // shares these buffers, and their contents are never checked.
    static std::uint8_t record[kPosTableItemSize] = {};
    static std::uint8_t block[kMotorDBSize] = {};
    static std::uint8_t bitmap[kPosTableIsDataSize] = {};
    static std::uint8_t bitmapEx[kPosTableIsDataExSize] = {};
    static char text[64] = {};
    static std::int32_t i32 = 0;
    static std::uint32_t u32 = 0;
    static std::uint16_t u16 = 0;
    static std::uint8_t u8 = 0;
    return {
        {ft::GetBoardInfo, 3, [](CCommInterface& c) { return c.DoCmdGetBoardInfo(1, u8, text, sizeof text); }},
        {ft::GetMotorInfo, 3, [](CCommInterface& c) { return c.DoCmdGetMotorInfo(1, u8, text, sizeof text); }},
        {ft::GetBaseResolution, 3, [](CCommInterface& c) { return c.DoCmdGetBaseResolution(1, u16); }},
        {ft::GetFirmwareType, 3, [](CCommInterface& c) { return c.DoCmdGetFirmwareType(1, u8); }},
        {ft::STEPGetCurrent, 3, [](CCommInterface& c) { return c.DoCmdSTEPGetCurrent(1, 0, u16); }},
        {ft::STEPSetCurrent, 1, [](CCommInterface& c) { return c.DoCmdSTEPSetCurrent(1, 10); }},
        {ft::STEPVersion, 3, [](CCommInterface& c) { return c.DoCmdSTEPVersion(1, text, sizeof text); }},
        {ft::STEPGetMotorDB, 3, [](CCommInterface& c) { return c.DoCmdSTEPGetMotorDB(1, block); }},
        {ft::STEPSetMotorDB, 1, [](CCommInterface& c) { return c.DoCmdSTEPSetMotorDB(1, 0); }},
        {ft::SaveAllParameters, 1, [](CCommInterface& c) { return c.DRV_SaveAllParameters(1); }},
        {ft::GetROMParameter, 3, [](CCommInterface& c) { return c.DRV_GetROMParameter(1, 3, i32); }},
        {ft::SetParameter, 1, [](CCommInterface& c) { return c.DRV_SetParameter(1, 3, 120); }},
        {ft::GetParameter, 3, [](CCommInterface& c) { return c.DRV_GetParameter(1, 3, i32); }},
        {ft::SetIOOutput, 1, [](CCommInterface& c) { return c.DRV_SetIOOutput(1, 1, 0); }},
        {ft::SetIOInput, 1, [](CCommInterface& c) { return c.DRV_SetIOInput(1, 1, 0); }},
        {ft::GetIOInput, 3, [](CCommInterface& c) { return c.DRV_GetIOInput(1, u32); }},
        {ft::GetIOOutput, 3, [](CCommInterface& c) { return c.DRV_GetIOOutput(1, u32); }},
        {ft::SetIOAssignMap, 1, [](CCommInterface& c) { return c.DRV_SetIOAssignMap(1, 0, 1, 1); }},
        {ft::GetIOAssignMap, 3, [](CCommInterface& c) { return c.DRV_GetIOAssignMap(1, 0, u32, u8); }},
        {ft::IOAssignMapReadROM, 3, [](CCommInterface& c) { return c.DRV_IOAssignMapReadROM(1); }},
        {ft::ServoEnable, 1, [](CCommInterface& c) { return c.DRV_ServoEnable(1, 1); }},
        {ft::ServoAlarmReset, 1, [](CCommInterface& c) { return c.DRV_ServoAlarmReset(1); }},
        {ft::StepAlarmReset, 1, [](CCommInterface& c) { return c.DRV_StepAlarmReset(1, 1); }},
        {ft::MoveStop, 1, [](CCommInterface& c) { return c.DRV_MoveStop(1, false); }},
        {ft::EmergencyStop, 1, [](CCommInterface& c) { return c.DRV_EmergencyStop(1, false); }},
        {ft::MoveOriginSingleAxis, 1, [](CCommInterface& c) { return c.DRV_MoveOriginSingleAxis(1, false); }},
        {ft::MoveSingleAxisAbsPos, 1,
         [](CCommInterface& c) { return c.DRV_MoveSingleAxisAbsPos(1, 1000, 20000, false); }},
        {ft::MoveSingleAxisIncPos, 1,
         [](CCommInterface& c) { return c.DRV_MoveSingleAxisIncPos(1, 1000, 20000, false); }},
        {ft::MoveToLimit, 1, [](CCommInterface& c) { return c.DRV_MoveToLimit(1, 20000, 1, false); }},
        {ft::MoveVelocity, 1, [](CCommInterface& c) { return c.DRV_MoveVelocity(1, 20000, 1); }},
        {ft::GetAxisStatus, 3, [](CCommInterface& c) { return c.DRV_GetAxisStatus(1, u32); }},
        {ft::GetFullStatus, 3,
         [](CCommInterface& c) {
             // A fresh full-status record is made on each call, since only the return code matters
             // here.
             CCommInterface::XFullStatus s;
             return c.DoCmdGetFullStatus(1, s);
         }},
        {ft::SetCommandPos, 1, [](CCommInterface& c) { return c.DRV_SetCommandPos(1, 5); }},
        {ft::CheckAlive, 3, [](CCommInterface& c) { return c.DoCmdCheckAlive(1, 100); }},
        {ft::SetActualPos, 1, [](CCommInterface& c) { return c.DRV_SetActualPos(1, 5); }},
        {ft::ClearPosition, 1, [](CCommInterface& c) { return c.DRV_ClearPosition(1); }},
        {ft::PosTableReadItem, 3, [](CCommInterface& c) { return c.DRV_PosTableReadItem(1, 2, record); }},
        {ft::PosTableWriteItem, 1, [](CCommInterface& c) { return c.DRV_PosTableWriteItem(1, 2, record); }},
        {ft::PosTableReadROM, 3, [](CCommInterface& c) { return c.DRV_PosTableReadROM(1); }},
        {ft::PosTableWriteROM, 1, [](CCommInterface& c) { return c.DRV_PosTableWriteROM(1); }},
        {ft::PosTableRunItem, 1, [](CCommInterface& c) { return c.DRV_PosTableRunItem(1, 2); }},
        {ft::PosTableIsData, 3, [](CCommInterface& c) { return c.DoCmdPosTableIsData(1, bitmap); }},
        {ft::PosTableRunOneItem, 1, [](CCommInterface& c) { return c.DRV_PosTableRunOneItem(1, 1, 2); }},
        {ft::PosTableStepState, 3, [](CCommInterface& c) { return c.DoCmdPosTableStepState(1, u8); }},
        {ft::PosTableIsDataEx, 3, [](CCommInterface& c) { return c.DoCmdPosTableIsDataEx(1, 0, bitmapEx); }},
    };
}

TEST(ExchangeRules, ARequestTheDriveMayHaveActedOnIsSentOnceWhenItsAnswerIsLostOrDamaged)
{
    struct Fault {
        const char* what;
        double SimFaultConfig::*rate;
        std::uint8_t code;
    };
    // Each fault is named by a pointer to the SimFaultConfig rate it sets, along with the code the
    // master call must then return.
    const Fault faults[] = {{"lost", &SimFaultConfig::drop, DMC_TIMEOUT_ERROR},
                            {"damaged", &SimFaultConfig::corrupt, DMC_CRCFAILED_ERROR}};
    // A single sim is shared by every fault and every operation. Faults are reset after each
    // operation so that the next one starts on a sound line.
    CSimOnLine sim({{1, 1}});
    for (const Fault& fault : faults) {
        for (const Operation& op : Catalogue()) {
            SCOPED_TRACE(testing::Message() << fault.what << " answer to 0x" << std::hex << int(op.frameType));
            SimFaultConfig f;
            // Only the chosen rate is set to 1.0, and onlyFrameType limits it to this operation's
            // answers. The other operations, and the next loop pass, are untouched.
            f.*fault.rate = 1.0;
            f.onlyFrameType = op.frameType;
            sim.line.SetFaults(f);
            const unsigned before = sim.line.Counts().requests;
            const std::uint8_t code = op.call(sim.comm);
            // A failed exchange leaves a position-table write's result byte 0.
            const std::uint8_t expected =
                op.frameType == frametype::PosTableWriteItem ? std::uint8_t{DMM_POSTABLE_ERROR} : fault.code;
            EXPECT_EQ(code, expected);
            // The request counter is read before and after each call, so each operation is
            // measured on its own. With 3 retried reads the difference is 3, and with a one-shot
            // request it is 1.
            EXPECT_EQ(sim.line.Counts().requests - before, op.sends);
            sim.line.SetFaults({});
        }
    }
}

TEST(ExchangeRules, AMoveWhoseAnswerIsLostRunsOnce)
{
    SimDriveOptions servoOn;
    // The servo is on from the start, so the move is accepted rather than refused before it
    // reaches the axis.
    servoOn.servoOnAtStart = true;
    CSimOnLine sim({{1, 1, servoOn}});
    SimFaultConfig f;
    f.drop = 1.0;
    f.onlyFrameType = frametype::MoveSingleAxisIncPos;
    sim.line.SetFaults(f);
    EXPECT_EQ(sim.comm.DRV_MoveSingleAxisIncPos(1, 1000, 20000, false), DMC_TIMEOUT_ERROR);
    std::int32_t target = 0;
    sim.Drive(1, [&](CSimDrive& d) { target = d.MotionTarget(); });
    // The drive starts at 0. If the lost answer had led to the incremental move being sent again,
    // the target would be 2000 rather than 1000.
    EXPECT_EQ(target, 1000);
}

TEST(ExchangeRules, NoLateAnswerIsEverTakenForAnotherRequest)
{
    // Every parameter holds a value of its own, so an answer taken for the
    // wrong request shows. One or two reads meet late answers, then the line
    // is sound again and the reads go on.
    const std::uint8_t params[] = {1, 2, 3, 4, 6, 7};
    // Each parameter is set to 100 plus its number, so parameter 3 holds 103. A value borrowed
    // from another parameter can never pass the check.
    auto expected = [](std::uint8_t p) { return 100 + p; };
    for (int delayMs : {150, 250, 400, 1000}) {
        for (int lateReads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << delayMs << " ms late, " << lateReads << " reads");
            // Each delay and read count gets a new sim, so late answers from one case cannot reach
            // the next.
            CSimOnLine sim({{1, 30}});
            sim.Drive(1, [&](CSimDrive& d) {
                for (std::uint8_t p : params)
                    ASSERT_EQ(d.SetParameter(p, expected(p)), 0);
            });
            SimFaultConfig f;
            f.delayMs = delayMs;
            f.onlyFrameType = frametype::GetParameter;
            sim.line.SetFaults(f);
            // A read that succeeds must carry its own parameter's value, and a read that fails
            // must be a time-out. The lambda returns whether an answer came, so it can be counted.
            auto read = [&](std::uint8_t p) {
                std::int32_t value = -1;
                const std::uint8_t code = sim.comm.DRV_GetParameter(1, p, value);
                if (code == 0)
                    EXPECT_EQ(value, expected(p)) << "parameter " << int(p);
                else
                    EXPECT_EQ(code, DMC_TIMEOUT_ERROR);
                return code == 0;
            };
            int i = 0;
            for (; i < lateReads; ++i)
                read(params[i % std::size(params)]);
            sim.line.SetFaults({});
            // Until the drive has caught up a read may fail; it never gives another's value.
            int answered = 0;
            // The rounds are capped at 40, so a line that never recovers fails the final check
            // instead of looping for ever.
            for (int round = 0; round < 40 && answered < 4; ++round, ++i)
                answered += read(params[i % std::size(params)]);
            EXPECT_EQ(answered, 4) << "the line serves again";
        }
    }
}

} // namespace
} // namespace tavo::sim
