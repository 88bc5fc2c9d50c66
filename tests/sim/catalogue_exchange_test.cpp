// Every command of the catalogue, sent by the master's own catalogue through
// the pseudo-terminal to the simulated drives.
#include "SimLineFixture.h"

#include "protocol/FrameTypes.h"
#include "sim/SimPosTable.h"

#include <cstring>
#include <functional>

namespace tavo::sim {
namespace {

using test::CSimOnLine;

// One drive of each simulated model sits at its own slave, numbered from 0 in the order
// AllSimModels gives. Each drive must answer the identification commands with its model's own
// data.
TEST(SimCatalogueExchange, EveryModelIdentifiesItself)
{
    std::vector<test::DriveAt> drives;
    std::uint8_t slave = 0;
    for (const auto& m : AllSimModels())
        drives.push_back({slave++, m.code});
    CSimOnLine sim(drives);
    ASSERT_TRUE(sim.opened);
    // Reset so the second loop walks the slaves in the same order the first loop filled them.
    slave = 0;
    for (const auto& m : AllSimModels()) {
        SCOPED_TRACE(m.name);
        const std::uint8_t s = slave++;
        EXPECT_EQ(sim.comm.DoCmdCheckAlive(s, 50), 0);
        std::uint8_t number = 0, type = 0xFF;
        char text[256];
        ASSERT_EQ(sim.comm.DoCmdGetBoardInfo(s, number, text, sizeof text), 0);
        EXPECT_EQ(number, m.code);
        EXPECT_STREQ(text, m.infoText);
        // The board info must carry a version in "(V…)" form.
        EXPECT_NE(std::strstr(text, "(V"), nullptr);
        ASSERT_EQ(sim.comm.DoCmdGetFirmwareType(s, type), 0);
        EXPECT_EQ(type, 0);
        ASSERT_EQ(sim.comm.DoCmdGetMotorInfo(s, number, text, sizeof text), 0);
        EXPECT_EQ(number, m.motorNo);
        EXPECT_STREQ(text, m.motorText);
        std::uint16_t resolution = 0;
        ASSERT_EQ(sim.comm.DoCmdGetBaseResolution(s, resolution), 0);
        EXPECT_EQ(resolution, m.baseResolution);

        char version[256];
        std::uint8_t block[kMotorDBSize];
        std::uint16_t current = 0;
        // A step drive answers the STEP commands and refuses DRV_ServoEnable with 0x80. That code
        // is listed as DMP_FRAMETYPEERROR, an unrecognized command.
        if (m.kind == DriveKind::Step) {
            ASSERT_EQ(sim.comm.DoCmdSTEPVersion(s, version, sizeof version), 0);
            EXPECT_EQ(std::string(version).rfind("Tavo-STEP Bipolar Version ", 0), 0u) << version;
            EXPECT_EQ(sim.comm.DoCmdSTEPSetCurrent(s, 1234), 0);
            ASSERT_EQ(sim.comm.DoCmdSTEPGetCurrent(s, 0, current), 0);
            EXPECT_EQ(current, 1234);
            // Index 9 is refused with 0x81 (DMP_DATAERROR), and current keeps the value read
            // before.
            EXPECT_EQ(sim.comm.DoCmdSTEPGetCurrent(s, 9, current), 0x81);
            EXPECT_EQ(sim.comm.DoCmdSTEPSetMotorDB(s, 3), 0);
            ASSERT_EQ(sim.comm.DoCmdSTEPGetMotorDB(s, block), 0);
            // The motor DB block holds the motor number first and then the DB number just set.
            EXPECT_EQ(block[0], m.motorNo);
            EXPECT_EQ(block[1], 3);
            EXPECT_EQ(sim.comm.DRV_ServoEnable(s, 1), 0x80);
            EXPECT_EQ(sim.comm.DRV_StepAlarmReset(s, 1), 0);
            std::uint32_t status = 0;
            ASSERT_EQ(sim.comm.DRV_GetAxisStatus(s, status), 0);
            // Bit 21 of the axis status stays set while the step alarm reset is held with 1.
            // Passing 0 releases it again.
            EXPECT_NE(status & (1u << 21), 0u) << "alarm reset held";
            EXPECT_EQ(sim.comm.DRV_StepAlarmReset(s, 0), 0);
        } else {
            // Non-step drives refuse every STEP-only command with 0x80 but accept the servo
            // commands.
            EXPECT_EQ(sim.comm.DoCmdSTEPVersion(s, version, sizeof version), 0x80);
            EXPECT_EQ(sim.comm.DoCmdSTEPGetMotorDB(s, block), 0x80);
            EXPECT_EQ(sim.comm.DRV_StepAlarmReset(s, 1), 0x80);
            EXPECT_EQ(sim.comm.DRV_ServoEnable(s, 1), 0);
            EXPECT_EQ(sim.comm.DRV_ServoAlarmReset(s), 0);
        }
    }
    // No drive sits at slave 12, so the master times out with 6, DMC_TIMEOUT_ERROR.
    EXPECT_EQ(sim.comm.DoCmdCheckAlive(12, 50), 6) << "no drive at slave 12";
}

TEST(SimCatalogueExchange, ParametersInRamAndRom)
{
    // One drive of model 30 at slave 3.
    CSimOnLine sim({{3, 30}});
    std::int32_t value = 0, rom = 0;
    ASSERT_EQ(sim.comm.DRV_GetParameter(3, 1, value), 0);
    ASSERT_EQ(sim.comm.DRV_GetROMParameter(3, 1, rom), 0);
    EXPECT_EQ(value, rom) << "both start from the shipped default";
    sim.Drive(3, [&](CSimDrive& d) { EXPECT_EQ(value, d.Params().Default(1)); });

    // The change is made in RAM only. ROM still holds the default until DRV_SaveAllParameters
    // copies RAM over it.
    ASSERT_EQ(sim.comm.DRV_SetParameter(3, 1, value + 7), 0);
    ASSERT_EQ(sim.comm.DRV_GetParameter(3, 1, value), 0);
    ASSERT_EQ(sim.comm.DRV_GetROMParameter(3, 1, rom), 0);
    EXPECT_EQ(value, rom + 7);
    ASSERT_EQ(sim.comm.DRV_SaveAllParameters(3), 0);
    ASSERT_EQ(sim.comm.DRV_GetROMParameter(3, 1, rom), 0);
    EXPECT_EQ(rom, value);

    std::int32_t untouched = 4242;
    // -1 is below the parameter's minimum, and parameter 250 does not exist. Both give 0x81, and
    // the read leaves its output untouched.
    EXPECT_EQ(sim.comm.DRV_SetParameter(3, 1, -1), 0x81) << "below the minimum";
    EXPECT_EQ(sim.comm.DRV_GetParameter(3, 250, untouched), 0x81);
    EXPECT_EQ(untouched, 4242) << "no value on failure";
}

TEST(SimCatalogueExchange, InputsOutputsAndTheirAssignment)
{
    CSimOnLine sim({{1, 1}});
    // These are output bits 15 and 17.
    const std::uint32_t userOut0 = 1u << 15, user2 = 1u << 17;
    // The second argument sets bits and the third clears them. After these two calls only bit 15
    // remains.
    ASSERT_EQ(sim.comm.DRV_SetIOOutput(1, userOut0 | user2, 0), 0);
    ASSERT_EQ(sim.comm.DRV_SetIOOutput(1, 0, user2), 0);
    std::uint32_t word = 0;
    ASSERT_EQ(sim.comm.DRV_GetIOOutput(1, word), 0);
    EXPECT_EQ(word & (userOut0 | user2), userOut0);

    const std::uint32_t pause = 1u << 18; // input logic 19
    // The input is forced through the same set/clear pair, so it reads back in the plain input
    // word.
    ASSERT_EQ(sim.comm.DRV_SetIOInput(1, pause, 0), 0);
    ASSERT_EQ(sim.comm.DRV_GetIOInput(1, word), 0);
    EXPECT_NE(word & pause, 0u);
    CCommInterface::XFullStatus full;
    ASSERT_EQ(sim.comm.DoCmdGetFullStatus(1, full), 0);
    // The full status must carry the same input word as DRV_GetIOInput.
    EXPECT_EQ(full.inputStatus, word);

    // Map: fixed pins carry logics 1..3 and output logic 1 with the shipped levels.
    std::uint32_t mask = 0;
    std::uint8_t level = 9;
    // Pins 0 to 2 are fixed, and each one's mask is a single bit equal to its pin number.
    for (std::uint8_t pin = 0; pin < 3; ++pin) {
        ASSERT_EQ(sim.comm.DRV_GetIOAssignMap(1, pin, mask, level), 0);
        EXPECT_EQ(mask, 1u << pin);
    }
    // Pin 12 is an output pin carrying output logic 1 at level 0.
    ASSERT_EQ(sim.comm.DRV_GetIOAssignMap(1, 12, mask, level), 0);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(level, 0);

    // Any level given is stored as 1, as the read-back shows.
    ASSERT_EQ(sim.comm.DRV_SetIOAssignMap(1, 7, 1u << 19, 5), 0) << "level 5 goes as 1";
    ASSERT_EQ(sim.comm.DRV_GetIOAssignMap(1, 7, mask, level), 0);
    EXPECT_EQ(mask, 1u << 19);
    EXPECT_EQ(level, 1);
    // Reloading from ROM discards the RAM change to pin 7.
    ASSERT_EQ(sim.comm.DRV_IOAssignMapReadROM(1), 0);
    ASSERT_EQ(sim.comm.DRV_GetIOAssignMap(1, 7, mask, level), 0);
    EXPECT_NE(mask, 1u << 19) << "back to the ROM map";
    // Fixed pins cannot be reassigned, and pin 22 does not exist. Both give 0x81.
    EXPECT_EQ(sim.comm.DRV_SetIOAssignMap(1, 0, 1u << 6, 0), 0x81) << "fixed pin";
    EXPECT_EQ(sim.comm.DRV_GetIOAssignMap(1, 22, mask, level), 0x81) << "no pin 22";
}

TEST(SimCatalogueExchange, MotionCommandsAndPositions)
{
    CSimOnLine sim({{2, 50}});
    // Any move with the servo off is refused with 0x85 (DMP_RUNFAIL).
    EXPECT_EQ(sim.comm.DRV_MoveSingleAxisAbsPos(2, 1000, 5000, false), 0x85) << "servo off";
    ASSERT_EQ(sim.comm.DRV_ServoEnable(2, 1), 0);
    std::uint32_t status = 0;
    ASSERT_EQ(sim.comm.DRV_GetAxisStatus(2, status), 0);
    EXPECT_NE(status & (1u << 20), 0u);
    EXPECT_NE(status & kAxisInPosition, 0u);

    struct Step {
        const char* what;
        std::function<std::uint8_t()> send;
        // The code expected when the same command is sent again before the move ends.
        std::uint8_t again; // the same command while it runs
    };
    CCommInterface& c = sim.comm;
    // The velocity move expects 0 on a repeat because a new jog takes over the running one, while
    // each other move refuses a second start.
    const std::vector<Step> moves = {
        {"abs", [&] { return c.DRV_MoveSingleAxisAbsPos(2, 3000, 20000, false); }, 0x85},
        {"inc", [&] { return c.DRV_MoveSingleAxisIncPos(2, -500, 20000, false); }, 0x85},
        {"limit", [&] { return c.DRV_MoveToLimit(2, 50000, 1, false); }, 0x85},
        {"velocity", [&] { return c.DRV_MoveVelocity(2, 8000, 0); }, 0}, // a new jog takes over
        {"origin", [&] { return c.DRV_MoveOriginSingleAxis(2, false); }, 0x85},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        ASSERT_EQ(m.send(), 0);
        // On the manual clock, 20 ms puts the axis inside its ramp, so it must report motioning.
        sim.AdvanceMs(20);
        ASSERT_EQ(c.DRV_GetAxisStatus(2, status), 0);
        EXPECT_NE(status & kAxisMotioning, 0u);
        EXPECT_EQ(m.send(), m.again);
        ASSERT_EQ(c.DRV_MoveStop(2, false), 0);
        // Advancing 5000 ms lets every move brake to a stop after DRV_MoveStop.
        sim.AdvanceMs(5000);
        ASSERT_EQ(c.DRV_GetAxisStatus(2, status), 0);
        EXPECT_EQ(status & kAxisMotioning, 0u);
    }
    ASSERT_EQ(c.DRV_MoveVelocity(2, 8000, 1), 0);
    sim.AdvanceMs(30);
    // Checked without advancing the clock: an emergency stop ends motion within the same exchange.
    ASSERT_EQ(c.DRV_EmergencyStop(2, false), 0);
    ASSERT_EQ(c.DRV_GetAxisStatus(2, status), 0);
    EXPECT_EQ(status & kAxisMotioning, 0u) << "an emergency stop stands at once";
    EXPECT_NE(status & (1u << 16), 0u);

    ASSERT_EQ(c.DRV_SetCommandPos(2, 777), 0);
    ASSERT_EQ(c.DRV_SetActualPos(2, -55), 0);
    CCommInterface::XFullStatus full;
    ASSERT_EQ(c.DoCmdGetFullStatus(2, full), 0);
    EXPECT_EQ(full.commandPos, 777);
    EXPECT_EQ(full.actualPos, -55);
    // DRV_ClearPosition zeroes both the command and actual positions set just before.
    ASSERT_EQ(c.DRV_ClearPosition(2), 0);
    ASSERT_EQ(c.DoCmdGetFullStatus(2, full), 0);
    EXPECT_EQ(full.commandPos, 0);
    EXPECT_EQ(full.actualPos, 0);
}

TEST(SimCatalogueExchange, PositionTableItemsOccupancyAndRom)
{
    // Drive 2 is built without the block occupancy command.
    SimDriveOptions noBlocks;
    noBlocks.noIsDataEx = true;
    CSimOnLine sim({{1, 3}, {2, 30, noBlocks}});
    SimPosItem it;
    it.command = 3;
    it.position = -1000;
    it.lowSpeed = 100;
    it.highSpeed = 5000;
    auto record = it.ToRecord();
    // Items 0, 5, 300 and 511 are written. Item 512 lies beyond the table and gives 9
    // (DMM_POSTABLE_ERROR).
    for (std::uint16_t item : {0, 5, 300, 511})
        ASSERT_EQ(sim.comm.DRV_PosTableWriteItem(1, item, record.data()), 0) << item;
    EXPECT_EQ(sim.comm.DRV_PosTableWriteItem(1, 512, record.data()), 9) << "beyond the table";
    PosRecord back{};
    ASSERT_EQ(sim.comm.DRV_PosTableReadItem(1, 300, back.data()), 0);
    EXPECT_EQ(back, record);

    std::uint8_t bitmap[kPosTableIsDataSize];
    ASSERT_EQ(sim.comm.DoCmdPosTableIsData(1, bitmap), 0);
    EXPECT_TRUE(IsItemMarked(bitmap, sizeof bitmap, 0));
    EXPECT_TRUE(IsItemMarked(bitmap, sizeof bitmap, 5));
    EXPECT_FALSE(IsItemMarked(bitmap, sizeof bitmap, 6));
    std::uint8_t block[kPosTableIsDataExSize];
    // Each block covers 64 items, so block 7 starts at item 448. Item 511 is bit 7 of byte
    // (511-448)/8 = 7, which gives 0x80.
    ASSERT_EQ(sim.comm.DoCmdPosTableIsDataEx(1, 7, block), 0);
    EXPECT_EQ(block[7], 0x80) << "item 511";
    ASSERT_EQ(sim.comm.DoCmdPosTableIsDataEx(1, 4, block), 0);
    // Block 4 starts at item 256. Item 300 is bit 300%8 = 4 of byte (300-256)/8 = 5.
    EXPECT_EQ(block[(300 - 256) / 8], 1u << (300 % 8));
    // Block 8 would start at item 512, past the end of the table.
    EXPECT_EQ(sim.comm.DoCmdPosTableIsDataEx(1, 8, block), 0x81) << "block past the table";
    EXPECT_EQ(sim.comm.DoCmdPosTableIsDataEx(2, 0, block), 0x80) << "drive without the block command";

    // RAM and ROM: reading the ROM back drops what was never written to it.
    ASSERT_EQ(sim.comm.DRV_PosTableWriteROM(1), 0);
    // Item 6 is written only after the ROM snapshot, so reading ROM back unmarks it while item 5
    // stays.
    ASSERT_EQ(sim.comm.DRV_PosTableWriteItem(1, 6, record.data()), 0);
    ASSERT_EQ(sim.comm.DRV_PosTableReadROM(1), 0);
    ASSERT_EQ(sim.comm.DoCmdPosTableIsData(1, bitmap), 0);
    EXPECT_FALSE(IsItemMarked(bitmap, sizeof bitmap, 6));
    EXPECT_TRUE(IsItemMarked(bitmap, sizeof bitmap, 5));

    // Running needs the servo on; a single step reports its state.
    EXPECT_EQ(sim.comm.DRV_PosTableRunItem(1, 0), 0x85);
    ASSERT_EQ(sim.comm.DRV_ServoEnable(1, 1), 0);
    // Right after the start the table is not stopped. 10000 ms later on the manual clock it is.
    ASSERT_EQ(sim.comm.DRV_PosTableRunOneItem(1, 0, 0), 0);
    std::uint32_t status = 0;
    ASSERT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_EQ(status & kAxisPTStopped, 0u);
    sim.AdvanceMs(10000);
    ASSERT_EQ(sim.comm.DRV_GetAxisStatus(1, status), 0);
    EXPECT_NE(status & kAxisPTStopped, 0u);
    std::uint8_t state = 0xFF;
    ASSERT_EQ(sim.comm.DoCmdPosTableStepState(1, state), 0);
    EXPECT_EQ(state, 1) << "item 0 jumps nowhere";
    // A second start while item 5 runs is refused with 0x85. Item 600 is out of range and gives
    // 0x81.
    ASSERT_EQ(sim.comm.DRV_PosTableRunItem(1, 5), 0);
    EXPECT_EQ(sim.comm.DRV_PosTableRunItem(1, 5), 0x85) << "already running";
    EXPECT_EQ(sim.comm.DRV_PosTableRunItem(1, 600), 0x81);
}

TEST(SimCatalogueExchange, DrivesThatReportWhatTheScanRefuses)
{
    // Each option makes one drive report something different from its built model: a refused
    // firmware type, an old info text, or another model number and firmware type.
    SimDriveOptions noType;
    noType.refuseFirmwareType = true;
    SimDriveOptions oldFirmware;
    oldFirmware.infoText = "Tavo-SERVO Vima-Q-ST (V8.0.0)";
    SimDriveOptions otherModel;
    otherModel.reportedModel = 2;
    otherModel.firmwareType = 1;
    CSimOnLine sim({{1, 1, noType}, {2, 1, oldFirmware}, {3, 1, otherModel}});
    std::uint8_t type = 0, number = 0;
    char text[256];
    // The refusal comes back as 0x80, as for any unknown command.
    EXPECT_EQ(sim.comm.DoCmdGetFirmwareType(1, type), 0x80);
    ASSERT_EQ(sim.comm.DoCmdGetBoardInfo(2, number, text, sizeof text), 0);
    // The info text is passed through verbatim.
    EXPECT_STREQ(text, "Tavo-SERVO Vima-Q-ST (V8.0.0)");
    ASSERT_EQ(sim.comm.DoCmdGetBoardInfo(3, number, text, sizeof text), 0);
    // The drive was built as model 1 but reports model 2 and firmware type 1.
    EXPECT_EQ(number, 2);
    ASSERT_EQ(sim.comm.DoCmdGetFirmwareType(3, type), 0);
    EXPECT_EQ(type, 1);
}

TEST(SimCatalogueExchange, WaitsEndWhenTheDriveStops)
{
    // manualClock stays unset here, so the drives move in real time and the waiting calls really
    // block.
    SimLineConfig realTime; // follows the clock of the machine
    SimDriveOptions on;
    on.servoOnAtStart = true;
    CSimOnLine sim({{1, 31, on}}, realTime);
    sim.Drive(1, [](CSimDrive& d) {
        // Short 20 ms ramps and a fast origin search keep this real-time test brief.
        d.SetParameter(3, 20);
        d.SetParameter(4, 20);
        d.SetParameter(19, 20);
        d.SetParameter(18, 50000);
    });
    // With the last argument true, the call returns only after the move ends. The drive is then
    // already still at 3000.
    ASSERT_EQ(sim.comm.DRV_MoveSingleAxisAbsPos(1, 3000, 30000, true), 0);
    sim.Drive(1, [](CSimDrive& d) {
        EXPECT_EQ(d.AxisStatus() & axis::Motioning, 0u);
        EXPECT_EQ(d.Status().commandPos, 3000);
    });
    // The origin return is also waited out: it has finished and reports success.
    ASSERT_EQ(sim.comm.DRV_MoveOriginSingleAxis(1, true), 0);
    sim.Drive(1, [](CSimDrive& d) {
        EXPECT_EQ(d.AxisStatus() & axis::OrgReturning, 0u);
        EXPECT_NE(d.AxisStatus() & axis::OrgRetOk, 0u);
    });
    // The axis is already stopped, so WaitMotionEnd returns 0 at once.
    EXPECT_EQ(sim.comm.WaitMotionEnd(1, true), 0) << "in position";
}

} // namespace
} // namespace tavo::sim
