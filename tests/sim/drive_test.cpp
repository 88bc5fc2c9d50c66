/*
 * Exercises the simulated drive directly, with no line in between, each test building a
 * CDriveOnClock whose clock is moved on by Step. The constructor's number picks the drive; 20 is a
 * STEP drive that has no servo to switch on. The tests cover which refusal code each servo or move
 * request gets, how level parameters and pin levels update each other, what the assignment map
 * accepts, how inputs and outputs follow the motion and the master, how RAM parameters stay apart
 * from ROM until saved, and when the motion start hook fires.
 */
#include "SimFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavo::sim {
namespace {

using test::CDriveOnClock;

TEST(SimDrive, ServoDrivesRefuseWithTheDrivesOwnCodes)
{
    CDriveOnClock servo(1);
    // Before the servo is on, a move is refused as a run failure. Zero speed is refused as a data
    // error only once the servo is on, and a second move while the first still runs is refused
    // again.
    EXPECT_EQ(servo.drive.MoveAbs(1000, 5000), status::RunFail) << "servo off";
    EXPECT_EQ(servo.drive.ServoEnable(true), status::Ok);
    EXPECT_EQ(servo.drive.MoveAbs(1000, 0), status::DataError) << "no speed";
    EXPECT_EQ(servo.drive.MoveAbs(1000, 5000), status::Ok);
    EXPECT_EQ(servo.drive.MoveAbs(2000, 5000), status::RunFail) << "already moving";

    CDriveOnClock alarmed(3);
    // A raised alarm blocks the servo and shows in the error bits of the axis status. Only after
    // ServoAlarmReset does ServoEnable succeed.
    alarmed.drive.RaiseAlarm();
    EXPECT_EQ(alarmed.drive.ServoEnable(true), status::ServoOnAlarm);
    EXPECT_NE(alarmed.drive.AxisStatus() & axis::ErrorAll, 0u);
    EXPECT_EQ(alarmed.drive.ServoAlarmReset(), status::Ok);
    EXPECT_EQ(alarmed.drive.ServoEnable(true), status::Ok);

    CDriveOnClock stopped(30);
    stopped.drive.EmergencyStop();
    EXPECT_EQ(stopped.drive.ServoEnable(true), status::ServoOnEmergency);

    CDriveOnClock external(50);
    // Input pin 3 carries "Stop" by default; "Servo On" wired there makes the input own the servo.
    ASSERT_EQ(external.drive.SetIoMap(3, LogicMask(18), 1), status::Ok);
    // Once an input pin carries Servo On, the servo belongs to that pin. ServoEnable is refused
    // with its own code, and asserting the pin switches the servo on.
    EXPECT_EQ(external.drive.ServoEnable(true), status::ServoOnExternal);
    external.drive.AssertInputPin(3, true);
    EXPECT_TRUE(external.drive.IsServoOn());

    CDriveOnClock step(20);
    EXPECT_EQ(step.drive.MoveAbs(1000, 5000), status::Ok) << "a STEP drive has no servo to switch on";
}

TEST(SimDrive, LevelParametersAndTheirPinsFollowEachOther)
{
    CDriveOnClock d(1);
    auto& map = d.drive.IoMap();
    // Limit sensor level (16) is the level of both limit pins.
    ASSERT_EQ(d.drive.SetParameter(16, 1), status::Ok);
    // One parameter write moves the level of both limit pins, 0 and 1.
    EXPECT_EQ(map.Get(0)->level, 1);
    EXPECT_EQ(map.Get(1)->level, 1);
    // Setting one limit pin's level sets the parameter and the other pin.
    ASSERT_EQ(d.drive.SetIoMap(1, LogicMask(2), 0), status::Ok);
    EXPECT_EQ(d.drive.Params().Get(16), 0);
    EXPECT_EQ(map.Get(0)->level, 0);
    // Origin sensor pin and parameter 24.
    ASSERT_EQ(d.drive.SetIoMap(2, LogicMask(3), 1), status::Ok);
    EXPECT_EQ(d.drive.Params().Get(24), 1);
    // "Alarm" output (logic 3, on output pin 2 = wire index 12+2) and parameter 9.
    auto alarmPin = map.IndexOfOutputLogic(3);
    ASSERT_TRUE(alarmPin);
    ASSERT_EQ(d.drive.SetParameter(9, 1), status::Ok);
    // Parameter 9 is the level of the output pin that carries Alarm, so writing it shows on that
    // pin.
    EXPECT_EQ(map.Get(*alarmPin)->level, 1);
}

TEST(SimDrive, AssignmentMapRefusesWhatNoPinCanCarry)
{
    CDriveOnClock d(1); // 12 inputs, 10 outputs
    struct Case {
        std::uint32_t index;
        std::uint32_t mask;
        std::uint8_t expected;
    };
    // Wire indices 0 to 11 are inputs and 12 to 21 are outputs, so 22 is past the end. A mask
    // holds at most one logic. Pins 0 and 12 keep their logic and take only a new level. The cases
    // run in order on one drive, so pin 5 is wired and then unwired again.
    const Case cases[] = {
        {5, LogicMask(14), status::Ok},
        {5, 0, status::Ok},                          // unwire
        {5, LogicMask(14) | LogicMask(15), status::DataError}, // two logics
        {0, LogicMask(4), status::DataError},        // fixed pin keeps "Limit +"
        {0, LogicMask(1), status::Ok},               // its level may change
        {12, LogicMask(2), status::DataError},       // first output is fixed too
        {13, LogicMask(24), status::Ok},             // last output logic
        {13, 1u << 24, status::DataError},           // beyond the 24 output logics
        {22, LogicMask(3), status::DataError},       // no such pin
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.drive.SetIoMap(c.index, c.mask, 0), c.expected) << "index " << c.index << " mask " << c.mask;
}

TEST(SimDrive, InputsActOnTheirRisingEdge)
{
    CDriveOnClock d(1);
    d.drive.ServoEnable(true);
    ASSERT_EQ(d.drive.MoveAbs(100000, 10000), status::Ok);
    // The clock has run 300 steps into a 100000-count move, so the axis must still be moving when
    // Stop arrives.
    d.Step(300);
    ASSERT_NE(d.drive.AxisStatus() & axis::Motioning, 0u);
    // Pin 3 carries "Stop" from the factory.
    d.drive.AssertInputPin(3, true);
    EXPECT_NE(d.drive.InputWord() & LogicMask(14), 0u);
    d.Step(150);
    // After 150 more steps the axis has halted, and its command position is short of 100000. The
    // Stop input ended the move early rather than letting it run to its target.
    EXPECT_EQ(d.drive.AxisStatus() & axis::Motioning, 0u);
    EXPECT_LT(d.drive.Status().commandPos, 100000);

    // E-Stop from the master's virtual inputs blocks moves until released.
    d.drive.SetVirtualInputs(LogicMask(22), 0);
    EXPECT_EQ(d.drive.MoveAbs(0, 10000), status::RunFail);
    d.drive.SetVirtualInputs(0, LogicMask(22));
    // Both the E-Stop bit and the Stop pin are released before the next move is expected to be
    // accepted.
    d.drive.AssertInputPin(3, false);
    EXPECT_EQ(d.drive.MoveAbs(0, 10000), status::Ok);
}

TEST(SimDrive, OutputsFollowTheMotionAndUserOutputsTheMaster)
{
    CDriveOnClock d(1);
    d.drive.ServoEnable(true);
    const auto inPos = LogicMask(2), moving = LogicMask(4), userOut0 = LogicMask(16);
    // At rest with the servo on, in-position is set and moving is clear. Ten steps into a move the
    // two bits swap.
    EXPECT_EQ(d.drive.OutputWord() & (inPos | moving), inPos);
    d.drive.MoveInc(5000, 10000);
    d.Step(10);
    EXPECT_EQ(d.drive.OutputWord() & (inPos | moving), moving);
    // SetUserOutputs sets the first mask and clears the second. The user output bit appears, but
    // the in-position bit in the same mask is ignored while the axis moves.
    d.drive.SetUserOutputs(userOut0 | inPos, 0);
    EXPECT_NE(d.drive.OutputWord() & userOut0, 0u);
    EXPECT_EQ(d.drive.OutputWord() & inPos, 0u) << "the drive owns in-position";
    d.drive.SetUserOutputs(0, userOut0);
    EXPECT_EQ(d.drive.OutputWord() & userOut0, 0u);
}

TEST(SimDrive, RamAndRomStayApartUntilSaved)
{
    CDriveOnClock d(40);
    auto& p = d.drive.Params();
    std::int32_t romBefore = p.GetRom(6);
    // SetParameter writes only RAM, so the ROM value read back stays what it was until
    // SaveAllToRom.
    ASSERT_EQ(d.drive.SetParameter(6, romBefore + 111), status::Ok);
    EXPECT_EQ(p.GetRom(6), romBefore);
    // Values below the parameter's minimum, and parameter numbers that do not exist, are refused
    // without a change.
    EXPECT_EQ(d.drive.SetParameter(6, -5), status::DataError) << "below the shipped minimum";
    EXPECT_EQ(d.drive.SetParameter(200, 0), status::DataError) << "no such parameter";
    ASSERT_EQ(d.drive.SetIoMap(5, LogicMask(19), 1), status::Ok);
    // SaveAllToRom also stores the assignment map. ReloadIoMapFromRom then restores pin 5 to logic
    // 19 at level 1, undoing the later write of logic 20.
    d.drive.SaveAllToRom();
    EXPECT_EQ(p.GetRom(6), romBefore + 111);
    ASSERT_EQ(d.drive.SetIoMap(5, LogicMask(20), 0), status::Ok);
    d.drive.ReloadIoMapFromRom();
    EXPECT_EQ(d.drive.IoMap().Get(5)->mask, LogicMask(19));
    EXPECT_EQ(d.drive.IoMap().Get(5)->level, 1);
}

TEST(SimDrive, TheMotionStartHookSeesEachMotionThatGoesSomewhereOnceAsPlanned)
{
    CDriveOnClock d(20); // STEP: no servo to switch on
    std::vector<CSimAxis::MotionStart> seen;
    d.drive.SetOnMotionStart([&](const CSimAxis::MotionStart& m) { seen.push_back(m); });
    d.Step(10);
    // To where it stands: no motion.
    d.drive.MoveAbs(0, 5000);
    d.Step(10);
    EXPECT_TRUE(seen.empty());

    const double now = d.clock.NowS();
    ASSERT_EQ(d.drive.MoveAbs(1000, 5000), status::Ok);
    // The hook runs inside MoveAbs itself, so the record exists as soon as the call returns. Its
    // start is the clock time at the call and its end equals MotionEndS.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, 1000);
    EXPECT_DOUBLE_EQ(seen[0].start, now);
    EXPECT_DOUBLE_EQ(seen[0].end, d.drive.MotionEndS());
    // Stopped part-way and run out: the stop starts nothing.
    d.Step(50);
    // A stop that runs the axis out to rest does not count as a new motion start.
    ASSERT_EQ(d.drive.MoveStop(), status::Ok);
    d.Step(1000);
    ASSERT_EQ(seen.size(), 1u);

    const std::int32_t here = d.drive.Status().commandPos;
    ASSERT_EQ(d.drive.MoveInc(-300, 5000), status::Ok);
    ASSERT_EQ(seen.size(), 2u);
    // An incremental move's target is reckoned from the command position. From here it is here -
    // 300.
    EXPECT_EQ(seen[1].target, here - 300);
    EXPECT_GT(seen[1].end, seen[1].start);

    d.Step(1000);
    // An empty callable removes the hook, so later moves add no record.
    d.drive.SetOnMotionStart({});
    ASSERT_EQ(d.drive.MoveInc(100, 5000), status::Ok);
    EXPECT_EQ(seen.size(), 2u) << "heard after it was taken away";
}

} // namespace
} // namespace tavo::sim
